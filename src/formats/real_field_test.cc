#include "formats/real_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rerorev {
namespace {

// The one rule for a number in a CSV field, which the delimited reader, the raw files'
// ASCII values, the sweep file and the safe operating area's file all read by.
TEST(RealField, OneNumberInAField) {
  struct Case {
    const char* text;
    DecimalMark mark;
    bool number;
    double value = 0;  // with its sign (a zero's too)
  };
  const Case cases[] = {
      {"1.5", DecimalMark::kPoint, true, 1.5},
      {"+1.5", DecimalMark::kPoint, true, 1.5},
      {"-.5", DecimalMark::kPoint, true, -0.5},
      {"5.", DecimalMark::kPoint, true, 5.0},
      {"2.5E-3", DecimalMark::kPoint, true, 2.5e-3},
      {"1e999", DecimalMark::kPoint, true, INFINITY},  // beyond the range: the infinity
      {"-1e999", DecimalMark::kPoint, true, -INFINITY},
      {"1e-400", DecimalMark::kPoint, true, 0.0},  // below it: zero, with its sign
      {"-1e-400", DecimalMark::kPoint, true, -0.0},
      {"inf", DecimalMark::kPoint, true, INFINITY},
      {"-Infinity", DecimalMark::kPoint, true, -INFINITY},
      {"NaN", DecimalMark::kPoint, true, NAN},
      {"1,5", DecimalMark::kComma, true, 1.5},
      {"+1,5", DecimalMark::kEither, true, 1.5},
      {"1,5", DecimalMark::kPoint, false},
      {"1.5", DecimalMark::kComma, false},
      {"1,5.0", DecimalMark::kEither, false},
      {"1,5,0", DecimalMark::kComma, false},
      {"+-1", DecimalMark::kPoint, false},
      {"++1", DecimalMark::kPoint, false},
      {"+", DecimalMark::kPoint, false},
      {"", DecimalMark::kPoint, false},
      {" 1", DecimalMark::kPoint, false},
      {"1 ", DecimalMark::kPoint, false},
      {"1e", DecimalMark::kPoint, false},
      {"0x10", DecimalMark::kPoint, false},
      {"10k", DecimalMark::kPoint, false},
  };
  for (const Case& c : cases) {
    double value = -7.0;
    EXPECT_EQ(parse_real_field(c.text, c.mark, &value), c.number) << c.text;
    if (!c.number) continue;
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(value)) << c.text;
    } else {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
  }
  // A number of many digits is read whole, correctly rounded.
  double value = 0;
  EXPECT_TRUE(parse_real_field("0," + std::string(80, '3'), DecimalMark::kComma, &value));
  EXPECT_EQ(value, 1.0 / 3.0);
}

}  // namespace
}  // namespace rerorev
