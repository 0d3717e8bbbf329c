/*
 * Checks that shortest_text yields text which std::from_chars turns back into the same double, and
 * pins the spelling of NaN and the infinities.
 */
#include "util/shortest.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace rerorev {
namespace {

TEST(ShortestText, ReadsBackToTheSameBits) {
  for (double v : {0.525467013074166, 0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -2.5,
                   -2.2250738585072014e-308, 0.0, -0.0, 1e21, 123456789012345680.0}) {
    const std::string text = shortest_text(v);
    // Starts at 1, which is not among the values, because from_chars leaves it untouched on a
    // refusal.
    double back = 1;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // -0.0 == 0.0 holds, so the sign needs its own check.
    EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    EXPECT_EQ(back, v) << text;
  }
  EXPECT_EQ(shortest_text(0.1), "0.1");
  EXPECT_EQ(shortest_text(-0.0), "-0");
  EXPECT_EQ(shortest_text(std::nan("")), "nan");
  EXPECT_EQ(shortest_text(-std::nan("")), "nan");
  EXPECT_EQ(shortest_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(shortest_text(-std::numeric_limits<double>::infinity()), "-inf");
}

}  // namespace
}  // namespace rerorev
