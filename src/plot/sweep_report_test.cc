// The sweep page's x axis and its stacked charts, on hand-made points: which x each
// choice gives, and bands that add up to the whole (the e2e sweep tests and the browser
// check show the page itself).
#include "plot/sweep_report.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace rerorev
