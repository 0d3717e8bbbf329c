/*
 * Tests for the picture that render_loss_by_phase draws from a low-side and a high-side switch.
 * Most cases build their figures with switch_with, render a Chart, run expect_drawable on it and
 * then read attributes or text back out of the SVG by element id. The tests cover the geometry of
 * the stacked bars, the printed list, switches without figures, and extreme inputs. The geometry
 * test takes its scale from the drawing itself, so it holds for whatever axis range the chart
 * picks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pictures/svg_check_test.h"
#include "pictures/switch_charts.h"

namespace rerorev {
namespace {

using svg_check::attribute_of;
using svg_check::expect_drawable;
using svg_check::number_of;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A switch's figures as the breakdown gives them: the shares of the net total.
SwitchChartData switch_with(std::array<double, kPhaseCount> power) {
  // The total has to be zeroed before the sum because a default SwitchChartData holds NaN figures,
  // and NaN plus a number stays NaN.
  SwitchChartData d;
  d.power_w = power;
  d.total_w = 0;
  for (double p : power) d.total_w += p;
  // Shares need the finished total, hence the second loop. They are signed against the net: with
  // parts -0.3, 0.1 and -0.05 W the total is -0.25 W, so the first part gets 120 % and the second
  // -40 %. A total of zero would make them infinite or NaN.
  for (std::size_t k = 0; k < kPhaseCount; ++k) d.share_percent[k] = power[k] / d.total_w * 100;
  return d;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

struct Expected {
  const char* id;  // the segment's
  double from;     // on the power axis, W
  double to;
};

struct GeometryCase {
  const char* name;
  // Both arrays are in phase order: turn-on, conduction, reverse conduction, turn-off, off.
  // Reordering the phases means reordering these numbers too.
  std::array<double, kPhaseCount> low;
  std::array<double, kPhaseCount> high;
  std::vector<Expected> parts;  // the first sets the scale
};

// The stack's geometry: positive parts up from the zero line in the order of the phases,
// negative ones down from it, the total's mark at the net, one axis for both bars.
TEST(LossByPhase, BarsStackUpAndDownFromZeroOnOneAxis) {
  // Each part starts where the previous one of the same sign ended. On the first low side,
  // conduction ends at 0.4 W, reverse conduction adds 0.05 to reach 0.45, and turn-off adds 0.2 to
  // reach 0.65, while the -0.1 W of turn-on starts again from zero.
  const GeometryCase cases[] = {
      {"a part given back",
       {-0.1, 0.4, 0.05, 0.2, 0},
       {0, 0.2, 0, 0.1, 0.01},
       {{"lbp-low-side-conduction", 0, 0.4},
        {"lbp-low-side-reverse-conduction", 0.4, 0.45},
        {"lbp-low-side-turn-off", 0.45, 0.65},
        {"lbp-low-side-turn-on", 0, -0.1},
        {"lbp-high-side-conduction", 0, 0.2},
        {"lbp-high-side-turn-off", 0.2, 0.3},
        {"lbp-high-side-off", 0.3, 0.31}}},
      {"two parts given back, a net loss below zero",
       {-0.3, 0.1, 0, 0, -0.05},
       {2, 1, 0, 0, 0},
       {{"lbp-high-side-turn-on", 0, 2},
        {"lbp-high-side-conduction", 2, 3},
        {"lbp-low-side-conduction", 0, 0.1},
        {"lbp-low-side-turn-on", 0, -0.3},
        {"lbp-low-side-off", -0.3, -0.35}}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRequest request;
    request.low_side = switch_with(c.low);
    request.high_side = switch_with(c.high);
    const Chart chart = render_loss_by_phase(request);
    expect_drawable(chart);
    // All expected positions are measured from this line, so the test needs no knowledge of the
    // chart's margins.
    const double zero = number_of(attribute_of(chart.svg, "lbp-zero", "y1"));
    const auto top = [&](const char* id) { return number_of(attribute_of(chart.svg, id, "y")); };
    const auto height = [&](const char* id) {
      return number_of(attribute_of(chart.svg, id, "height"));
    };
    // The scale in pixels per watt comes from the first part, which must therefore be positive. A
    // long one is best, since any rounding of its height carries over into the expected position
    // of all the others.
    const double per_watt = height(c.parts[0].id) / (c.parts[0].to - c.parts[0].from);
    // With a scale near zero the 0.3 pixel tolerances below would accept almost any drawing, so
    // the case stops here.
    ASSERT_GT(per_watt, 1);
    for (const Expected& p : c.parts) {
      SCOPED_TRACE(p.id);
      // Rows grow downwards: a part's top edge is its larger end.
      EXPECT_NEAR(top(p.id), zero - std::max(p.from, p.to) * per_watt, 0.3);
      // Negative parts run from the zero line to a lower value, so their difference is negative
      // while a height is not.
      EXPECT_NEAR(height(p.id), std::fabs(p.to - p.from) * per_watt, 0.3);
      if (p.to < 0) {
        EXPECT_GE(top(p.id), zero - 0.05);  // below the zero line
      }
    }
    // The total's mark sits at the net, not at the end of the stack. The first low side reaches up
    // to 0.65 W but nets 0.55 W, and the second nets -0.25 W, which puts its mark below the zero
    // line.
    for (const auto& [side, d] : {std::pair{"lbp-low-side", &request.low_side},
                                  std::pair{"lbp-high-side", &request.high_side}}) {
      EXPECT_NEAR(number_of(attribute_of(chart.svg, std::string(side) + "-total", "y1")),
                  zero - d->total_w * per_watt, 0.3)
          << side;
    }
    // A part of zero has no segment.
    EXPECT_EQ(attribute_of(chart.svg, "lbp-high-side-reverse-conduction", "y"), "");
    // Both cases contain a negative part, so the note is expected in each.
    EXPECT_TRUE(contains(chart.svg, "id=\"lbp-negative-note\""));
    // Without the output capacitance the split is said to be the terminals'.
    EXPECT_TRUE(contains(chart.svg, ">Split at the terminals: turn-on and turn-off include"));
    // The flag is set on both switches and the chart rendered anew, because the earlier chart was
    // made from the request as it was before.
    request.low_side.channel = request.high_side.channel = true;
    EXPECT_TRUE(contains(render_loss_by_phase(request).svg,
                         "the energy stored in the output "
                         "capacitance is left out"));
  }
}

TEST(LossByPhase, ListGivesEveryPhaseItsPowerAndShare) {
  ChartRequest request;
  // A part far under a pixel: its bar segment vanishes, its line in the list does not.
  request.low_side = switch_with({2e-9, 0.4, 0.0125, 0.1128, -0.0003});
  request.high_side = switch_with({0.3, 0.2, 0, 0.0255, 0});
  const Chart chart = render_loss_by_phase(request);
  expect_drawable(chart);
  EXPECT_LT(number_of(attribute_of(chart.svg, "lbp-low-side-turn-on", "height")), 0.1);
  // The leading bracket pins the start of each text, so ">0 %" cannot be satisfied by the tail of
  // "40.0 %". The low side sums to 0.525000002 W, printed as 525.0 mW, and its 2 nW part is
  // 3.8e-07 % of that.
  for (const char* text :
       {">Loss by phase</text>", ">Low-side switch</text>", ">High-side switch</text>",
        ">2.000 nW</text>", ">3.8e-07 %</text>", ">400.0 mW</text>", ">76.2 %</text>",
        ">-300.0 \xC2\xB5W</text>", ">-0.057 %</text>", ">total 525.5 mW</text>",
        ">total 525.0 mW</text>", ">0 W</text>", ">0 %</text>"}) {
    EXPECT_TRUE(contains(chart.svg, text)) << text;
  }
}

TEST(LossByPhase, SwitchesWithoutFiguresSayWhy) {
  SwitchChartData not_measured;
  // The figures stay NaN as in no_cycle, so the flag alone has to select the message, and it must
  // win over the missing figures.
  not_measured.measured = false;
  const SwitchChartData no_cycle;  // every figure NaN
  const SwitchChartData drawn = switch_with({0.01, 0.4, 0.02, 0.1, 0.001});
  const struct {
    const char* name;
    SwitchChartData low;
    SwitchChartData high;
    std::vector<const char*> words;
    bool axis;
  } cases[] = {
      {"high side not measured", drawn, not_measured, {">not measured<"}, true},
      {"no complete cycle on the low side",
       no_cycle,
       drawn,
       {">no complete switching cycle<"},
       true},
      {"neither",
       not_measured,
       no_cycle,
       {">not measured<", ">no complete switching cycle<"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRequest request;
    request.low_side = c.low;
    request.high_side = c.high;
    const Chart chart = render_loss_by_phase(request);
    expect_drawable(chart);
    for (const char* words : c.words) EXPECT_TRUE(contains(chart.svg, words)) << words;
    // One switch with figures is enough for an axis; with none there is no zero line.
    EXPECT_EQ(contains(chart.svg, "id=\"lbp-zero\""), c.axis);
    EXPECT_FALSE(contains(chart.svg, "NaN"));
    // Picks a side that has no figures and so must have no segment: the high side when the low one
    // has figures, otherwise the low side.
    const char* missing = c.low.measured && !std::isnan(c.low.total_w) ? "lbp-high-side-conduction"
                                                                       : "lbp-low-side-conduction";
    EXPECT_EQ(attribute_of(chart.svg, missing, "y"), "");
  }
}

// Values that are not finite or near the doubles' limits still give a chart on its canvas.
TEST(LossByPhase, HostileValuesStayOnTheCanvas) {
  const double inf = std::numeric_limits<double>::infinity();
  const double max = std::numeric_limits<double>::max();
  const double extremes[] = {kNaN,
                             inf,
                             -inf,
                             max,
                             -max,
                             1e308,
                             -1e308,
                             0.0,
                             -0.0,
                             1e-300,
                             std::numeric_limits<double>::denorm_min()};
  // The fixed seed gives the same 200 requests on each run, so a failing round number can be
  // reproduced. Adding or removing a draw changes the requests that follow.
  std::mt19937_64 random(77);
  for (int n = 0; n < 200; ++n) {
    ChartRequest request;
    for (SwitchChartData* d : {&request.low_side, &request.high_side}) {
      d->measured = random() % 8 != 0;
      for (std::size_t k = 0; k < kPhaseCount; ++k) {
        // About a third of the powers are extremes and the rest are whole milliwatts from -1 W to
        // 1 W, so huge and ordinary parts meet in one stack. Two values near the limit can
        // overflow to infinity when added.
        d->power_w[k] = random() % 3 == 0 ? extremes[random() % std::size(extremes)]
                                          : (static_cast<double>(random() % 2001) - 1000) * 1e-3;
        d->share_percent[k] = extremes[random() % std::size(extremes)];
      }
      // Total and shares are drawn independently of the powers, so the chart cannot rely on the
      // figures agreeing with each other.
      d->total_w = extremes[random() % std::size(extremes)];
    }
    SCOPED_TRACE(n);
    expect_drawable(render_loss_by_phase(request));
  }
}

}  // namespace
}  // namespace rerorev
