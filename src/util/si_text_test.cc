/*
 * Checks that the prefix is chosen after rounding to three digits, and that figures quoted
 * together are scaled by one shared exponent.
 */
#include "util/si_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rerorev {
namespace {

TEST(SiText, PrefixFromTheRoundedMagnitude) {
  const struct {
    double value;
    int exponent;
  } cases[] = {
      {2.61e-6, -6},  {-2.61e-6, -6}, {999.7e-9, -6},  // rounds up to 1.00 µ
      {999.4e-9, -9}, {1e-3, -3},     {0.5, -3},
      {164.0, 0},     {1e-20, -15},  // below the smallest prefix: femto
      {5e12, 9},      {0.0, 0},       {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(si_exponent(c.value), c.exponent) << c.value;
}

TEST(SiText, FiguresShareTheLargestOnesPrefix) {
  // This is -6; 6.1e-7 by its own exponent, -9, would read 610 nJ.
  const int e = si_exponent(2.61e-6);
  EXPECT_EQ(si_text(6.1e-7, e, "J"), "0.61 \xC2\xB5J");
  EXPECT_EQ(si_text(2.6149e-6, e, "J"), "2.61 \xC2\xB5J");
  EXPECT_EQ(si_text(-1.2251e-6, e, "J"), "-1.23 \xC2\xB5J");
  // 9.997e-7 rounds to 1.00e-06, hence -6; scaled to 0.9997 it prints as 1, without trailing
  // zeros.
  EXPECT_EQ(si_text(999.7e-9, si_exponent(999.7e-9), "J"), "1 \xC2\xB5J");
  EXPECT_EQ(si_text(0.0, e, "J"), "0 \xC2\xB5J");
  EXPECT_EQ(si_text(48.0, 0, "V"), "48 V");
  EXPECT_EQ(si_text(std::numeric_limits<double>::infinity(), 0, "J"), "inf J");
}

}  // namespace
}  // namespace rerorev
