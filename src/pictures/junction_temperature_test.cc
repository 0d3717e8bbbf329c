#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/svg_check_test.h"
#include "pictures/switch_charts.h"

namespace rerorev {
namespace {

// A switch's period of 10 µs: a jump at the turn-on, a slow fall, from 80 to 90 °C.
SwitchChartData side(double start_s, double t_j_max_c) {
  SwitchChartData d;
  for (int k = 0; k <= 100; ++k) {
    d.junction_time_s.push_back(start_s + k * 1e-7);
    d.junction_c.push_back(k == 0 ? 80.0 : 80.0 + 10.0 * (1.0 - k / 100.0));
  }
  d.junction_mean_c = 85.0;
  d.t_j_max_c = t_j_max_c;
  return d;
}

TEST(JunctionTemperature, DrawsEachSwitchOnThePeriodsTime) {
  ChartRequest request;
  EXPECT_FALSE(has_junction_temperature(request));
  request.low_side = side(100e-6, 175.0);
  request.high_side = side(105e-6, 175.0);  // its own period: drawn from 0 too
  ASSERT_TRUE(has_junction_temperature(request));
  const Chart chart = render_junction_temperature(request);
  svg_check::expect_drawable(chart);
  EXPECT_NE(chart.svg.find("low side 85.00 \xC2\xB0"
                           "C mean, 89.90 \xC2\xB0"
                           "C peak, ripple "
                           "9.900 K; high side 85.00"),
            std::string::npos)
      << chart.svg;
  // 175 °C lies far above the axis: no limit drawn.
  EXPECT_EQ(chart.svg.find("id=\"jt-limit\""), std::string::npos);
  // Near it, it is.
  request.high_side = side(105e-6, 91.0);
  EXPECT_NE(render_junction_temperature(request).svg.find("id=\"jt-limit\""), std::string::npos);
}

TEST(JunctionTemperature, SwitchWithoutATemperatureIsSaid) {
  ChartRequest request;
  request.high_side = side(0, 175.0);
  request.low_side.measured = false;
  const Chart chart = render_junction_temperature(request);
  svg_check::expect_drawable(chart);
  EXPECT_NE(chart.svg.find("low side not computed; high side 85.00"), std::string::npos);
}

}  // namespace
}  // namespace rerorev
