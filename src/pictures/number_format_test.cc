/*
 * Checks the number formatters against literal expected strings, mostly in tables of value and
 * text. The rows concentrate on the places where behaviour switches: rounding that carries into
 * the next prefix, ties, signed zero, values that are not finite and the ends of the prefix range.
 * Each table loop streams its input into the failure message, which identifies the row.
 */
#include "pictures/number_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace rerorev {
namespace {

// Besides both ends of the table this checks the two ways to get no prefix: 4 is not a multiple of
// three, while 27 and -27 are multiples but out of range.
TEST(NumberFormat, SiPrefixes) {
  EXPECT_EQ(si_prefix(-24), "y");
  EXPECT_EQ(si_prefix(-6), "\xC2\xB5");
  EXPECT_EQ(si_prefix(-3), "m");
  EXPECT_EQ(si_prefix(0), "");
  EXPECT_EQ(si_prefix(3), "k");
  EXPECT_EQ(si_prefix(24), "Y");
  EXPECT_EQ(si_prefix(4), "");
  EXPECT_EQ(si_prefix(27), "");
  EXPECT_EQ(si_prefix(-27), "");
}

// The tie rows show rounding to the even digit: 0.125 lies halfway between 0.12 and 0.13 and goes
// to 0.12, 0.375 goes up to 0.38. Digits lost to rounding are filled with zeros, so 0.15 at one
// digit reads "100 mW".
TEST(NumberFormat, EngineeringNotation) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int digits;
    const char* unit;
    const char* expected;
  } cases[] = {
      {0.525467013074166, 6, "W", "525.467 mW"},
      {383.999554459585, 6, "W", "384.000 W"},
      {1234, 2, "V", "1.2 kV"},
      {-0.0015, 3, "A", "-1.50 mA"},
      {1e-5, 3, "s", "10.0 \xC2\xB5s"},
      {1.9999e-4, 6, "s", "199.990 \xC2\xB5s"},
      // The prefix follows the rounded value: 999.9996 at six digits is 1 kV.
      {999.9996, 6, "V", "1.00000 kV"},
      {0.00099999, 2, "A", "1.0 mA"},
      // Correct rounding of the binary value: 0.15 is 0.1499999..., 0.125 a tie to even.
      {0.15, 1, "W", "100 mW"},
      {0.125, 2, "W", "120 mW"},
      {0.375, 2, "W", "380 mW"},
      {0, 6, "W", "0 W"},
      {-0.0, 6, "W", "0 W"},
      // Past the largest and smallest prefixes the digits take an exponent, never a run of
      // zeros; up to the largest prefix's thousand the prefix still serves.
      {1e30, 3, "W", "1.00e+30 W"},
      {-6.4e272, 4, "J", "-6.400e+272 J"},
      {999.9e24, 4, "W", "999.9 YW"},
      {1.5e-27, 2, "s", "1.5e-27 s"},
      {std::nan(""), 6, "W", "NaN W"},
      {inf, 6, "W", "inf W"},
      {-inf, 6, "W", "-inf W"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_si(c.value, c.digits, c.unit), c.expected) << c.value;
  }
  // The smallest subnormal.
  EXPECT_EQ(format_si(5e-324, 1, "s"), "5e-324 s");
}

TEST(NumberFormat, SignificantDigitsWithoutPrefix) {
  EXPECT_EQ(format_significant(0.270780254530479, 6), "0.270780");
  EXPECT_EQ(format_significant(384, 3), "384");
  EXPECT_EQ(format_significant(123456, 2), "120000");
  EXPECT_EQ(format_significant(-0.5, 1), "-0.5");
  // Zero keeps its significant digits here, whereas format_si prints a bare "0".
  EXPECT_EQ(format_significant(0, 3), "0.00");
  EXPECT_EQ(format_significant(1.5e-9, 6), "1.50000e-09");
  EXPECT_EQ(format_significant(2.5e20, 3), "2.50e+20");
  EXPECT_EQ(format_significant(std::nan(""), 3), "NaN");
}

// The limit of a tenth is tested on the value before rounding, so 0.09996 takes the two-digit form
// and reads "0.10 %". 0.15 reads "0.1 %" because the nearest double lies slightly below it.
TEST(NumberFormat, PercentagesKeepSmallSharesReadable) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {40.0719, "40.1 %"}, {-0.34, "-0.3 %"},     {100, "100.0 %"},        {0.15, "0.1 %"},
      {0.0123, "0.012 %"}, {-0.05, "-0.050 %"},   {0.09996, "0.10 %"},     {0, "0 %"},
      {-0.0, "0 %"},       {2.5e-9, "2.5e-09 %"}, {1.5e20, "1.500e+20 %"}, {std::nan(""), "NaN %"},
      {-inf, "-inf %"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_percent(c.value), c.expected) << c.value;
}

// The last row is the one mantissa whose magnitude, 2^63, does not fit a signed 64-bit integer.
TEST(NumberFormat, ScaledIntegersAreExactDecimals) {
  const struct {
    std::int64_t mantissa;
    int exponent;
    const char* expected;
  } cases[] = {
      {15, -1, "1.5"},    {-2, 2, "-200"},
      {5, -3, "0.005"},   {20, -1, "2"},
      {180, 0, "180"},    {0, 5, "0"},
      {-25, -2, "-0.25"}, {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_scaled_integer(c.mantissa, c.exponent), c.expected)
        << c.mantissa << "e" << c.exponent;
  }
}

// 1.25 is an exact tie and goes to the even digit, giving "1.2". The huge values come out as the
// clamping limits.
TEST(NumberFormat, CoordinatesAreShortAndNeverNegativeZero) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {12.34, "12.3"}, {1.25, "1.2"},        {-0.04, "0.0"},         {-3.06, "-3.1"},
      {0, "0.0"},      {1e300, "1000000.0"}, {-1e300, "-1000000.0"}, {std::nan(""), "0.0"},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, since append_coordinate adds to what is already there.
    std::string out;
    append_coordinate(out, c.value);
    EXPECT_EQ(out, c.expected) << c.value;
  }
}

}  // namespace
}  // namespace rerorev
