#include "formats/plain_number.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/real_field.h"
#include "formats/text_probe.h"

namespace rerorev {
namespace {

TEST(PlainNumber, WhereItEnds) {
  struct Case {
    const char* text;
    std::size_t end;
  };
  constexpr std::size_t kNone = std::string_view::npos;
  const Case cases[] = {
      {"0", 1},
      {"-1.5e-3", 7},
      {"+.5", 3},
      {"5.", 2},
      {"1E+300", 6},
      {"12345678901234567", 17},
      {"1.5e", kNone},
      {"1.5e+", kNone},
      {".", kNone},
      {"-", kNone},
      {"", kNone},
      {"e5", kNone},
      {"1.5d3", 3},
      {"12345678:", 8},
      {"1234567/", 7},
      {"1..2", 2},
      {"0.000000000000000e+00\t", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plain_number_end(c.text, 0), c.end);
  }
}

// What the probes take without converting must be what the readers take: a number of
// delimited text (decimal point or either mark), and seven of them a row the console
// run's list rules read, whether the probe's quick path takes the row or the general
// scanner does (the row spread over two lines).
TEST(PlainNumber, EveryReaderTakesIt) {
  std::mt19937_64 random(20270103);
  const std::string alphabet = "0123456789+-.eE";
  int plain = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string word;
    const std::size_t length = 1 + random() % 24;
    for (std::size_t k = 0; k < length; ++k) word += alphabet[random() % alphabet.size()];
    if (plain_number_end(word, 0) != word.size()) continue;
    ++plain;
    SCOPED_TRACE(word);
    double value = 0;
    EXPECT_TRUE(parse_real_field(word, DecimalMark::kEither, &value));
    EXPECT_TRUE(parse_real_field(word, DecimalMark::kPoint, &value));
    const std::string one_line = "h\n1 2 3 4 5 6 " + word + "\n";
    const std::string two_lines = "h\n1 2 3\n4 5 6 " + word + "\n";
    EXPECT_TRUE(probe_console_table(one_line, false).reads);
    EXPECT_TRUE(probe_console_table(two_lines, false).reads);
  }
  EXPECT_GT(plain, 1000);  // the alphabet gives plain numbers often enough to tell
}

}  // namespace
}  // namespace rerorev
