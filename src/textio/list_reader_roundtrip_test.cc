// A 64-bit real written with 17 significant digits reads back as the very same double, in
// every exponent form the reader takes and wherever it stands in a row.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "textio/list_reader.h"
#include "textio/test_file.h"

namespace rerorev {
namespace {

// Random finite bit patterns over the whole range, and the values where conversions go
// wrong: zeros, subnormals, the ends of the range, powers of ten and their neighbours.
std::vector<double> sample_values() {
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                0.1,
                                1.0 / 3.0,
                                9007199254740993.0};
  for (int e = -320; e <= 308; ++e) {
    double p = std::pow(10.0, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0),
                                 std::nextafter(p, std::numeric_limits<double>::infinity())});
  }
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  while (values.size() < 12000) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    double x = std::bit_cast<double>(state);
    if (std::isfinite(x)) values.push_back(x);
  }
  return values;
}

// "d.dddddddddddddddde[+-]xx" with the exponent letter replaced, or dropped so that the
// exponent's sign starts it.
std::string seventeen_digits(double x, const std::string& letter) {
  char text[40];
  char* end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 16).ptr;
  std::string s(text, end);
  s.replace(s.find('e'), 1, letter);
  return s;
}

TEST(ListReaderRoundtrip, SeventeenSignificantDigitsGiveTheSameDouble) {
  const std::vector<double> values = sample_values();
  for (const char* letter : {"e", "E", "D", "d", "Q", "q", ""}) {
    // Seven values to a row, blank separated, as in a table.
    std::string content;
    for (std::size_t i = 0; i < values.size(); ++i) {
      content += seventeen_digits(values[i], letter) + (i % 7 == 6 ? "\n" : " ");
    }
    TestFile file(content);
    std::vector<double> read(values.size(), -777.0);
    ListReader reader(TestFile::kUnit, false);
    reader.begin();
    for (double& item : read) reader.transfer(item);
    reader.finish();
    int wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (std::bit_cast<std::uint64_t>(read[i]) != std::bit_cast<std::uint64_t>(values[i]) &&
          ++wrong <= 5) {
        ADD_FAILURE() << "exponent letter '" << letter
                      << "': " << seventeen_digits(values[i], letter) << " read as " << read[i];
      }
    }
    EXPECT_EQ(wrong, 0) << "exponent letter '" << letter << "'";
  }
}

}  // namespace
}  // namespace rerorev
