#include "model/safe_operating_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rerorev {
namespace {

// A datasheet's curve: 10 A up to 10 V, a power law down to 1 A at 100 V, 0.5 A at 400 V.
const SafeOperatingArea kArea{"soa.csv", {10, 100, 400}, {10, 1, 0.5}};

TEST(SafeOperatingArea, LimitFollowsTheLogLogLines) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double voltage;
    double limit;
  };
  const Case cases[] = {
      {10, 10},
      {100, 1},
      {400, 0.5},  // at the points, exactly
      {5, 10},
      {0, 10},
      {-50, 10},  // below the first voltage: its current
      {400.001, 0},
      {1e9, 0},  // above the last: nothing is safe
      // Half-way between two points in log v: half-way in log i.
      {std::sqrt(10.0) * 10, std::sqrt(10.0)},
      {200, std::sqrt(0.5)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(soa_current_limit(kArea, c.voltage), c.limit, 1e-12 * c.limit) << c.voltage;
  }
  EXPECT_EQ(soa_current_limit(kArea, 100), 1.0);
  EXPECT_TRUE(std::isnan(soa_current_limit(kArea, nan)));
  EXPECT_EQ(soa_current_limit(SafeOperatingArea{}, 1), 0.0);
  // Only a forward current above the limit is outside.
  EXPECT_TRUE(outside_soa(kArea, 100, 1.01));
  EXPECT_FALSE(outside_soa(kArea, 100, 1.0));
  EXPECT_FALSE(outside_soa(kArea, 500, -3));
  EXPECT_TRUE(outside_soa(kArea, 500, 1e-9));
  EXPECT_FALSE(outside_soa(kArea, nan, 5));
  EXPECT_FALSE(outside_soa(kArea, 100, nan));
  EXPECT_TRUE(outside_soa(kArea, 100, std::numeric_limits<double>::infinity()));
}

// Rows outside the window are not looked at; the first row outside the area and the
// one furthest over its limit are named; the high side's voltage is vdhi - vm.
TEST(SafeOperatingArea, CheckCountsTheRowsOfTheWindow) {
  Waveforms w;
  w.time = {0, 1, 2, 3, 4, 5, 6};
  w.vm = {400, 400, 100, 100, 0, 399, 400};
  w.vdhi = {400, 400, 400, 400, 400, 400, 400};
  w.id1 = {9, 0.6, 1.5, 3, 10, -4, 0.4};
  w.id2 = {0, 0, 0.2, 0.2, 0.2, 0.6, 0};
  const SoaViolation low = check_soa(kArea, low_side_power(w), {1, 6});
  // 0.6 A at 400 V, 1.5 A and 3 A at 100 V; row 0 lies before the window.
  EXPECT_EQ(low.rows, 3u);
  EXPECT_EQ(low.time_s, 1);
  EXPECT_EQ(low.voltage_v, 400);
  EXPECT_EQ(low.current_a, 0.6);
  EXPECT_EQ(low.limit_a, 0.5);
  EXPECT_EQ(low.worst_time_s, 3);
  EXPECT_EQ(low.worst_current_a, 3);
  EXPECT_EQ(low.worst_limit_a, 1);
  const SoaViolation high = check_soa(kArea, high_side_power(w), {0, 6});
  EXPECT_EQ(high.rows, 0u);  // 0.6 A at 1 V is inside
  // Unordered time: every row is visited.
  w.time = {6, 0, 5, 1, 4, 2, 3};
  EXPECT_EQ(check_soa(kArea, low_side_power(w), {2, 6}).rows, 2u);  // rows 0 and 2
}

}  // namespace
}  // namespace rerorev
