#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/synthetic_bridge.h"
#include "pictures/canvas.h"
#include "pictures/svg_check_test.h"
#include "pictures/switch_charts.h"

namespace rerorev {
namespace {

using svg_check::attribute_of;
using svg_check::expect_drawable;
using svg_check::number_of;

constexpr double kStep = 1e-9;

// The low side through one cycle, a row per nanosecond: off at 400 V, the turn-on
// (rows 10 to 20 for a zero-voltage one, 20 to 30 for a hard one), conduction at 0 V up to
// 3 A and down to 1 A, then a soft turn-off (rows 40 to 50) and off again.
Waveforms one_cycle(bool hard) {
  std::vector<std::pair<double, double>> rows(10, {400.0, 0.0});  // (v, i)
  if (hard) {
    for (int k = 0; k < 10; ++k) rows.emplace_back(400, 0.3 * k);  // the current first
    for (int k = 0; k <= 10; ++k) rows.emplace_back(400 - 40 * k, 3);
  } else {
    for (int k = 0; k <= 10; ++k) rows.emplace_back(400 - 40 * k, -2);  // the node swings
    for (int k = 1; k <= 10; ++k) rows.emplace_back(0, -2 + 0.5 * k);
  }
  for (int k = 1; k <= 9; ++k) rows.emplace_back(0, 3 - 2.0 / 9 * k);
  for (int k = 0; k <= 10; ++k) rows.emplace_back(40 * k, 1 - 0.1 * k);
  for (int k = 0; k < 9; ++k) rows.emplace_back(400, 0);
  Waveforms w;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    w.time.push_back(static_cast<double>(r) * kStep);
    w.vm.push_back(rows[r].first);
    w.id1.push_back(rows[r].second);
  }
  w.vdhi.assign(rows.size(), 400);
  w.id2.assign(rows.size(), 0);
  w.vload.assign(rows.size(), 48);
  w.iload.assign(rows.size(), 8);
  return w;
}

std::string_view group(std::string_view svg, std::string_view id) {
  const std::size_t at = svg.find("<g id=\"" + std::string(id) + "\">");
  if (at == std::string_view::npos) return {};
  return svg.substr(at, svg.find("</g>", at) - at);
}

// The points of the path drawn in `colour` within a group.
std::vector<std::pair<double, double>> path_points(std::string_view part, const char* colour) {
  std::vector<std::pair<double, double>> points;
  const std::size_t at = part.find("stroke=\"" + std::string(colour) + "\"");
  if (at == std::string_view::npos) return points;
  const std::size_t d = part.find(" d=\"", at) + 4;
  std::string_view text = part.substr(d, part.find('"', d) - d);
  std::vector<double> numbers;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == 'M' || text[i] == ' ') {
      ++i;
      continue;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (ec != std::errc()) break;
    numbers.push_back(v);
    i = static_cast<std::size_t>(end - text.data());
  }
  for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
    points.emplace_back(numbers[k], numbers[k + 1]);
  return points;
}

ChartRequest request_for(bool hard, const SafeOperatingArea* soa) {
  ChartRequest r;
  r.from = 0;
  r.to = 59 * kStep;
  r.low_side.spans = {{0, hard ? 21e-9 : 11e-9, Phase::kOff},
                      {hard ? 21e-9 : 11e-9, hard ? 29e-9 : 19e-9, Phase::kTurnOn},
                      {41e-9, 49e-9, Phase::kTurnOff}};
  r.high_side.measured = false;
  r.soa = soa;
  return r;
}

// Where the turn-on lies: a zero-voltage one crosses below the current axis (the current
// is still negative) and the current then rises along it at zero volts; a hard one
// sweeps across the first quadrant at its full current. A tight limit is drawn, and the
// rows of the hard edge outside it are counted and marked.
TEST(Trajectory, TurnOnPathShowsHowHardTheEdgeIs) {
  // 10 A up to 10 V, 1 A at 400 V.
  const SafeOperatingArea soa{"data/soa.csv", {10, 400}, {10, 1}};
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard" : "zero-voltage");
    const Chart chart = render_trajectory(one_cycle(hard), request_for(hard, &soa));
    expect_drawable(chart);
    const std::string_view low = group(chart.svg, "traj-low");
    ASSERT_FALSE(low.empty());
    const double x0 = number_of(attribute_of(low, "traj-low-zero-voltage", "x1"));
    const double y0 = number_of(attribute_of(low, "traj-low-zero-current", "y1"));
    const double width = number_of(attribute_of(low, "traj-low-frame", "width"));
    const auto on = path_points(low, phase_colour(Phase::kTurnOn));
    const auto off = path_points(low, phase_colour(Phase::kTurnOff));
    const auto path = path_points(low, "#a8a8a8");
    ASSERT_GE(on.size(), 2u);
    ASSERT_GE(off.size(), 2u);
    bool across = false;       // a turn-on point at high voltage and a large current
    bool below = true;         // every turn-on point at a negative current
    bool up_the_axis = false;  // the path at zero volts and a large current
    for (auto [x, y] : on) {
      across = across || (x - x0 > width / 2 && y0 - y > 100);
      below = below && y > y0;
    }
    for (auto [x, y] : path) up_the_axis = up_the_axis || (std::fabs(x - x0) < 1 && y0 - y > 100);
    EXPECT_EQ(across, hard);
    EXPECT_EQ(below, !hard);
    EXPECT_TRUE(up_the_axis);
    // The turn-off stays near the axes: its current falls from 1 A as the voltage rises.
    for (auto [x, y] : off) EXPECT_LT(y0 - y, 120);

    EXPECT_NE(chart.svg.find("SOA limit (soa.csv)"), std::string::npos);
    EXPECT_NE(chart.svg.find("stroke-dasharray=\"7 4\""), std::string::npos);
    // Rows 14 to 19 (1.2 to 2.7 A at 400 V) and 20 to 28 (3 A from 400 V down to 80 V).
    EXPECT_EQ(
        chart.svg.find("15 rows of the plotted span lie outside the limit") != std::string::npos,
        hard);
    EXPECT_EQ(chart.svg.find("id=\"traj-low-outside\"") != std::string::npos, hard);
    EXPECT_NE(group(chart.svg, "traj-high").find("not measured"), std::string_view::npos);
  }
}

// A plotted span of two million rows: the last cycles that fit are drawn, and the note
// says so; the picture stays small.
TEST(Trajectory, HugeSpanDrawsTheLastCyclesThatFit) {
  synthetic::HalfBridge b = synthetic::quiet({});
  b.dead_time = 0.2e-6;
  const Waveforms w = synthetic::half_bridge(b, 2000000);  // 20 ms, 2000 cycles
  ChartRequest r;
  r.from = 0;
  r.to = w.time.back();
  for (int k = 0; k < 2000; ++k) {
    const double t = k * 10e-6;
    r.low_side.spans.push_back({t + 5e-6, t + 5.2e-6, Phase::kTurnOn});
    r.low_side.spans.push_back({t + 10e-6, t + 10.2e-6, Phase::kTurnOff});
    r.high_side.spans.push_back({t, t + 0.2e-6, Phase::kTurnOn});
    r.high_side.spans.push_back({t + 5e-6, t + 5.2e-6, Phase::kTurnOff});
  }
  const Chart chart = render_trajectory(w, r);
  expect_drawable(chart);
  EXPECT_LT(chart.svg.size(), 700000u);
  for (const char* side : {"traj-low", "traj-high"}) {
    const std::string_view part = group(chart.svg, side);
    EXPECT_GT(path_points(part, phase_colour(Phase::kTurnOn)).size(), 10u) << side;
  }
  EXPECT_NE(chart.svg.find("cycles are drawn, from"), std::string::npos);
}

// Hostile tables, phases and limits: the chart stays a drawable document on its canvas,
// whether the time is in order or not.
TEST(Trajectory, HostileValuesStayOnTheCanvas) {
  // A span that starts inside a turn-on, just after a row of a huge voltage: the edge's
  // point resampled at the span's start would lie far off the frame.
  {
    Waveforms w = one_cycle(true);
    w.vm[21] = 1e300;
    ChartRequest request = request_for(true, nullptr);
    request.from = 21.5e-9;
    expect_drawable(render_trajectory(w, request));
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double max = std::numeric_limits<double>::max();
  const double extremes[] = {
      std::nan(""), inf, -inf, max,    -max,
      1e308,        0.0, -0.0, 1e-300, std::numeric_limits<double>::denorm_min()};
  std::mt19937_64 random(4242);
  const auto pick = [&](double scale) {
    if (random() % 5 == 0) return extremes[random() % std::size(extremes)];
    return (static_cast<double>(random() % 2001) - 1000) * scale;
  };
  for (int n = 0; n < 150; ++n) {
    Waveforms w;
    const std::size_t rows = random() % 3 == 0 ? random() % 4 : random() % 3000;
    const bool ordered = random() % 2 == 0;
    for (std::size_t i = 0; i < rows; ++i) {
      w.time.push_back(ordered ? static_cast<double>(i) * 1e-9 : pick(1e-9));
      for (std::vector<double>* c : {&w.vm, &w.vdhi, &w.id1, &w.id2, &w.vload, &w.iload}) {
        c->push_back(pick(1));
      }
    }
    if (random() % 6 == 0 && rows > 0) w.id2.resize(rows / 2);
    ChartRequest request;
    // Often a span that starts between two rows, so that its edges are resampled there.
    request.from = random() % 4 == 0   ? pick(1e-9)
                   : random() % 2 == 0 ? (static_cast<double>(random() % (rows + 1)) + 0.5) * 1e-9
                                       : 0;
    request.to = random() % 4 == 0 ? pick(1e-9) : static_cast<double>(rows) * 1e-9;
    for (SwitchChartData* d : {&request.low_side, &request.high_side}) {
      d->measured = random() % 8 != 0;
      for (int k = 0; k < 40; ++k) {
        const double start = ordered ? static_cast<double>(random() % 3000) * 1e-9 : pick(1e-9);
        d->spans.push_back({start, start + pick(1e-10), static_cast<Phase>(k % 5)});
      }
    }
    SafeOperatingArea soa{"\xFF</soa&\x01>.csv", {}, {}};
    const std::size_t points = random() % 5;
    for (std::size_t k = 0; k < points; ++k) {
      soa.voltage_v.push_back(random() % 2 == 0 ? static_cast<double>(k + 1) * 100 : pick(1));
      soa.current_a.push_back(pick(0.01));
    }
    if (random() % 3 != 0) request.soa = &soa;
    SCOPED_TRACE(n);
    expect_drawable(render_trajectory(w, request));
  }
}

}  // namespace
}  // namespace rerorev
