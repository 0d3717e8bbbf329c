#include "pictures/ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace rerorev {
namespace {

std::vector<std::string> labels(const AxisTicks& axis) {
  std::vector<std::string> out;
  for (const Tick& t : axis.ticks) out.push_back(t.label);
  return out;
}

TEST(Ticks, StepsPrefixesAndExactLabels) {
  const struct {
    double lo, hi;
    int max_ticks;
    int step_mantissa, step_exponent, prefix;
    std::vector<std::string> labels;
  } cases[] = {
      {0, 10, 5, 2, 0, 0, {"0", "2", "4", "6", "8", "10"}},
      {0, 10, 10, 1, 0, 0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {-1, 1, 2, 1, 0, 0, {"-1", "0", "1"}},
      // The example's two cycles: 2 µs steps on a µs axis.
      {179.99e-6,
       199.99e-6,
       10,
       2,
       -6,
       -6,
       {"180", "182", "184", "186", "188", "190", "192", "194", "196", "198"}},
      // Tenths print as tenths, never as 0.30000000000000004.
      {0.1, 0.7, 6, 1, -1, -3, {"100", "200", "300", "400", "500", "600", "700"}},
      {0, 0.9, 3, 5, -1, -3, {"0", "500"}},
      {0, 2000, 4, 5, 2, 3, {"0", "0.5", "1", "1.5", "2"}},
      {-0.31, 0.31, 4, 2, -1, -3, {"-200", "0", "200"}},
      {47.95, 48.05, 4, 5, -2, 0, {"47.95", "48", "48.05"}},
      {-2e-3, 3.5e-3, 5, 2, -3, -3, {"-2", "0", "2"}},
      {4e5, 1.2e6, 4, 2, 5, 6, {"0.4", "0.6", "0.8", "1", "1.2"}},
  };
  for (const auto& c : cases) {
    const AxisTicks axis = make_ticks(c.lo, c.hi, c.max_ticks);
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    EXPECT_EQ(axis.step_mantissa, c.step_mantissa);
    EXPECT_EQ(axis.step_exponent, c.step_exponent);
    EXPECT_EQ(axis.prefix_exponent, c.prefix);
    EXPECT_EQ(labels(axis), c.labels);
  }
}

// Over many ranges: the step is 1, 2 or 5 times a power of ten, the ticks lie inside the
// range at whole multiples of the step, there are at most max_ticks intervals, and no
// smaller 1-2-5 step would have done.
TEST(Ticks, RandomRangesKeepTheRules) {
  std::mt19937_64 random(14);
  std::uniform_real_distribution<double> exponent(-15, 15);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int n = 0; n < 20000; ++n) {
    const double scale = std::pow(10.0, exponent(random));
    double lo = unit(random) * scale;
    double hi = lo + std::fabs(unit(random)) * scale + scale * 1e-9;
    const int max_ticks = 2 + n % 9;
    const AxisTicks axis = make_ticks(lo, hi, max_ticks);
    ASSERT_TRUE(axis.step_mantissa == 1 || axis.step_mantissa == 2 || axis.step_mantissa == 5);
    const double step = axis.step_mantissa * std::pow(10.0, axis.step_exponent);
    ASSERT_LE((hi - lo) / step, max_ticks * (1 + 1e-9)) << lo << " " << hi;
    const int smaller[] = {5, 1, 2};  // the 1-2-5 step just below this one
    const double below = smaller[axis.step_mantissa == 1   ? 0
                                 : axis.step_mantissa == 2 ? 1
                                                           : 2] *
                         std::pow(10.0, axis.step_exponent - (axis.step_mantissa == 1 ? 1 : 0));
    ASSERT_GT((hi - lo) / below, max_ticks * (1 - 1e-9)) << lo << " " << hi;
    ASSERT_LE(axis.ticks.size(), static_cast<std::size_t>(max_ticks) + 1);
    for (const Tick& t : axis.ticks) {
      ASSERT_GE(t.value, lo);
      ASSERT_LE(t.value, hi);
      const double multiple = t.value / step;
      ASSERT_NEAR(multiple, std::round(multiple), 1e-6);
    }
  }
}

TEST(Ticks, RangesWithoutAStep) {
  const double inf = std::numeric_limits<double>::infinity();
  for (auto [lo, hi] : {std::pair{1.0, 1.0}, {2.0, 1.0}, {std::nan(""), 1.0}, {0.0, inf}}) {
    EXPECT_TRUE(make_ticks(lo, hi, 5).ticks.empty()) << lo << " " << hi;
  }
  // The whole range of the doubles, and the narrowest one there is, still get ticks.
  const double max = std::numeric_limits<double>::max();
  const AxisTicks wide = make_ticks(-max, max, 4);
  ASSERT_FALSE(wide.ticks.empty());
  for (const Tick& t : wide.ticks) EXPECT_TRUE(std::isfinite(t.value));
  EXPECT_EQ(make_ticks(0, 5e-324, 4).ticks.size(), 2u);
  // A nanosecond span a million seconds from zero: more digits than a label holds, so the
  // ends alone are labelled.
  const AxisTicks far = make_ticks(1e6, 1e6 + 1e-9, 5);
  ASSERT_EQ(far.ticks.size(), 2u);
  EXPECT_EQ(far.ticks[0].value, 1e6);
}

}  // namespace
}  // namespace rerorev
