#include "plot/sweep_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace rerorev {
namespace {

// One result with the parameter `vin`.
SweepPoint point(const std::string& name, double vin, double loss) {
  SweepPoint p;
  p.name = name;
  p.values = {std::to_string(vin)};
  p.numbers = {vin};
  p.ok = true;
  p.low_side_loss_w = loss;
  p.high_side_loss_w = loss;
  p.load_power_w = 100;
  p.switching_loss_percent = 2 * loss;
  return p;
}

// Every point of every chart lies inside the chart's frame, whatever the parameters and
// the figures span: up to a double's whole range, or one value.
TEST(SweepReport, PointsStayInsideTheirFrames) {
  const double big = 1.7e308;
  const struct {
    const char* what;
    std::vector<SweepPoint> points;
  } cases[] = {
      {"a double's whole range", {point("a", -big, 1), point("b", 0, 2), point("c", big, 3)}},
      {"figures past the range", {point("a", 1, -big), point("b", 2, big)}},
      {"one value", {point("a", 5, 1), point("b", 5, 1)}},
      {"tiny and huge", {point("a", 1e-300, 1), point("b", 1e300, 1)}},
  };
  const std::regex circle(R"re(<circle cx="([^"]+)" cy="([^"]+)")re");
  for (const auto& c : cases) {
    SweepReportInput input;
    input.parameter_names = {"vin"};
    input.points = c.points;
    const std::string page = render_sweep_report(input);
    int circles = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), circle);
         it != std::sregex_iterator(); ++it) {
      const double x = std::stod((*it)[1]);
      const double y = std::stod((*it)[2]);
      // The frame of the 440 by 250 chart: from 64 to 428 across, from 28 to 210 down.
      EXPECT_TRUE(std::isfinite(x) && x >= 64 && x <= 428) << c.what << " x " << x;
      EXPECT_TRUE(std::isfinite(y) && y >= 28 && y <= 210) << c.what << " y " << y;
      ++circles;
    }
    EXPECT_GT(circles, 0) << c.what;
  }
}

// A long table name breaks inside its cell rather than pushing the table past the page.
TEST(SweepReport, LongNamesBreakInTheirCells) {
  SweepReportInput input;
  input.parameter_names = {"vin"};
  const std::string name(80, 'x');
  input.points = {point("runs/" + name + ".raw", 1, 1)};
  const std::string page = render_sweep_report(input);
  EXPECT_NE(page.find("td.name { word-break: break-all;"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"name\">runs/" + name), std::string::npos);
}

}  // namespace
}  // namespace rerorev
