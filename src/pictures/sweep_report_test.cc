// The sweep page's x axis and its stacked charts, on hand-made points: which x each
// choice gives, and bands that add up to the whole (the e2e sweep tests and the browser
// check show the page itself).
#include "pictures/sweep_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace rerorev {
namespace {

SweepPoint point(const char* name, double rload, double load_w, double input_w) {
  SweepPoint p;
  p.name = name;
  p.ok = true;
  p.values = {std::to_string(rload)};
  p.numbers = {rload};
  p.load_power_w = load_w;
  p.input_power_w = input_w;
  return p;
}

SweepReportInput three_loads() {
  SweepReportInput in;
  in.parameter_names = {"rload"};
  in.points = {point("a", 4, 576, 600), point("b", 6, 384, 400), point("c", 8, 288, 300)};
  SweepPoint failed;
  failed.name = "gone";
  in.points.push_back(failed);  // no x: only the successful results have one
  return in;
}

TEST(SweepReport, TheXAxisEachChoiceGives) {
  const struct {
    const char* name;
    std::vector<double> x;
    const char* axis;
  } cases[] = {
      {"", {576, 384, 288}, "load power (W)"},
      {"load_power_w", {576, 384, 288}, "load power (W)"},
      {"input_power_w", {600, 400, 300}, "input power (W)"},
      {"rload", {4, 6, 8}, "rload"},
  };
  for (const auto& c : cases) {
    SweepReportInput in = three_loads();
    in.axis = sweep_axis(c.name);
    SweepX x;
    std::string error;
    ASSERT_TRUE(sweep_x(in, &x, &error)) << c.name << error;
    EXPECT_EQ(x.x, c.x) << c.name;
    EXPECT_EQ(x.name, c.axis) << c.name;
  }
  // Without loads the first numeric parameter stands in; an unknown name is a message.
  SweepReportInput no_load = three_loads();
  for (SweepPoint& p : no_load.points) p.load_power_w = 0;
  SweepX x;
  std::string error;
  ASSERT_TRUE(sweep_x(no_load, &x, &error));
  EXPECT_EQ(x.name, "rload");
  no_load.axis = sweep_axis("vin");
  EXPECT_FALSE(sweep_x(no_load, &x, &error));
  EXPECT_EQ(error,
            "--sweep-x vin: no such parameter (load_power_w, input_power_w or one of the "
            "sweep's)");
}

TEST(SweepReport, BudgetBandsStackToTheLoss) {
  SweepReportInput in = three_loads();
  for (SweepPoint& p : in.points) {
    p.switch_conduction_w = 10;
    p.switching_w = 5;
    p.rest_w = 1;
  }
  const std::string page = render_sweep_report(in);
  // Each band's points are titled with the part's own value, not the running sum.
  EXPECT_NE(page.find("<title>a: rest (magnetics, rectifier, wiring) 1.000 W</title>"),
            std::string::npos);
  const std::size_t budget = page.find("aria-label=\"Power budget\"");
  ASSERT_NE(budget, std::string::npos);
  const std::size_t end = page.find("</svg>", budget);
  std::size_t bands = 0;
  for (std::size_t at = page.find("<polygon", budget); at < end; at = page.find("<polygon", at + 1))
    ++bands;
  EXPECT_EQ(bands, 3u);
  // Without the bus current the efficiency says why it has no points.
  EXPECT_NE(page.find("Not measured: the tables hold no bus current (ibus)."), std::string::npos);
}

// One result with the parameter `vin`.
SweepPoint vin_point(const std::string& name, double vin, double loss) {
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
      {"a double's whole range",
       {vin_point("a", -big, 1), vin_point("b", 0, 2), vin_point("c", big, 3)}},
      {"figures past the range", {vin_point("a", 1, -big), vin_point("b", 2, big)}},
      {"one value", {vin_point("a", 5, 1), vin_point("b", 5, 1)}},
      {"tiny and huge", {vin_point("a", 1e-300, 1), vin_point("b", 1e300, 1)}},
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
  input.points = {vin_point("runs/" + name + ".raw", 1, 1)};
  const std::string page = render_sweep_report(input);
  EXPECT_NE(page.find("td.name { word-break: break-all;"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"name\">runs/" + name), std::string::npos);
}

}  // namespace
}  // namespace rerorev
