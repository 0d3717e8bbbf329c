#include "textio/output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace rerorev {
namespace {

std::string real(double x) {
  auto f = format_real64(x);
  return std::string(f.data(), f.size());
}

std::string field(int leading, const std::string& text, int trailing) {
  return std::string(static_cast<std::size_t>(leading), ' ') + text +
         std::string(static_cast<std::size_t>(trailing), ' ');
}

struct RealCase {
  double value;
  int leading;
  const char* text;
  int trailing;
};

TEST(OutputFormatReal64, WorkedExamples) {
  const RealCase cases[] = {
      {1.5, 3, "1.50000000000000", 5},
      {-0.5, 1, "-0.500000000000000", 5},
      {0.01234, 2, "1.234000000000000E-002", 0},
      {123456.789, 3, "123456.789000000", 5},
      {-2.5e-7, 1, "-2.500000000000000E-007", 0},
      {0.0, 2, "0.000000000000000E+000", 0},
      {-0.0, 2, "0.000000000000000E+000", 0},
      {100, 3, "100.000000000000", 5},
      {999999999999998.5, 3, "999999999999998.", 5},
      {999999999999999.5, 2, "1000000000000000.", 5},
      {-999999999999999.5, 1, "-1000000000000000.", 5},
      {1e15, 2, "1.000000000000000E+015", 0},
      {1234567890123457.5, 2, "1.234567890123458E+015", 0},
      {9.999999999999998, 2, "10.00000000000000", 5},
      {0.0999999999999999, 2, "0.100000000000000", 5},
      {0.0999999999999994, 2, "9.999999999999939E-002", 0},
      {std::numeric_limits<double>::denorm_min(), 2, "4.940656458412465E-324", 0},
      {std::numeric_limits<double>::max(), 2, "1.797693134862316E+308", 0},
      {-std::numeric_limits<double>::max(), 1, "-1.797693134862316E+308", 0},
      {0.1, 2, "0.100000000000000", 5},
      {0.5, 2, "0.500000000000000", 5},
      {2.5, 3, "2.50000000000000", 5},
      {1e100, 2, "1.000000000000000E+100", 0},
      {std::numeric_limits<double>::quiet_NaN(), 21, "NaN", 0},
      {-std::numeric_limits<double>::quiet_NaN(), 21, "NaN", 0},
      {std::numeric_limits<double>::infinity(), 16, "Infinity", 0},
      {-std::numeric_limits<double>::infinity(), 15, "-Infinity", 0},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(real(c.value), field(c.leading, c.text, c.trailing)) << c.text;
  }
}

TEST(OutputFormatInt32, RightJustifiedInTwelve) {
  auto text = [](std::int32_t n) {
    auto f = format_int32(n);
    return std::string(f.data(), f.size());
  };
  EXPECT_EQ(text(0), "           0");
  EXPECT_EQ(text(991), "         991");
  EXPECT_EQ(text(-2147483647 - 1), " -2147483648");
  EXPECT_EQ(text(2147483647), "  2147483647");
}

std::string statement(std::initializer_list<OutputItem> items) {
  std::string out;
  ListWriter writer(&out);
  writer.write(items);
  return out;
}

TEST(OutputListWriter, LineLayout) {
  // A text line starts with one blank; a blank of the text's own is kept.
  EXPECT_EQ(statement({"-->>"}), " -->>\r\n");
  EXPECT_EQ(statement({"  Please enter again to close the program"}),
            "   Please enter again to close the program\r\n");
  EXPECT_EQ(statement({"trailing "}), " trailing \r\n");
  // An empty text, and no item at all, give a line of one blank.
  EXPECT_EQ(statement({""}), " \r\n");
  EXPECT_EQ(statement({}), " \r\n");
  // Texts are joined directly; a number follows a text directly; a text after a number
  // gets one blank.
  EXPECT_EQ(statement({"ab", "cd"}), " abcd\r\n");
  EXPECT_EQ(statement({"call src=", std::int32_t{991}}), " call src=         991\r\n");
  EXPECT_EQ(statement({std::int32_t{7}, "x"}), "           7 x\r\n");
  std::string result = statement({"Average power loss for low side (W)=", 1.5});
  EXPECT_EQ(result.size(), 61u + 2u);
  EXPECT_EQ(result, " Average power loss for low side (W)=   1.50000000000000     \r\n");
}

TEST(OutputListWriter, Wrapping) {
  // A number that does not fit starts a new line with its own field.
  std::string label(60, 'a');
  EXPECT_EQ(statement({label, 2.5}), " " + label + "\r\n   2.50000000000000     \r\n");
  // A text that does not fit after earlier items starts a new line with one blank.
  EXPECT_EQ(statement({std::string(70, 'a'), std::string(20, 'b')}),
            " " + std::string(70, 'a') + "\r\n " + std::string(20, 'b') + "\r\n");
  // A text longer than 79 characters fills the line and continues on the next.
  EXPECT_EQ(statement({std::string(80, 'c')}), " " + std::string(79, 'c') + "\r\n c\r\n");
  EXPECT_EQ(statement({std::string(200, 'd')}), " " + std::string(79, 'd') + "\r\n " +
                                                    std::string(79, 'd') + "\r\n " +
                                                    std::string(42, 'd') + "\r\n");
  // Exactly 79 characters fit after the line-start blank.
  EXPECT_EQ(statement({std::string(79, 'e')}), " " + std::string(79, 'e') + "\r\n");
  // Three reals fit on a line (72 characters); the fourth wraps.
  EXPECT_EQ(statement({1.0, 1.0, 1.0, 1.0}),
            "   1.00000000000000        1.00000000000000        1.00000000000000     \r\n"
            "   1.00000000000000     \r\n");
}

}  // namespace
}  // namespace rerorev
