/*
 * Builds chart requests in memory, renders them with render_energy_per_cycle and checks the SVG as
 * text: the words a panel shows, how many paths and dots it holds, and where their points lie. The
 * helpers make evenly spaced cycles and cut one switch's group out of the document, so that a
 * check on one panel cannot be met by the other. Between them the cases cover a handful of marked
 * cycles, panels that show words in place of lines, a capture long enough to be reduced to pixel
 * columns, and random extreme input, for which only expect_drawable is asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/svg_check_test.h"
#include "pictures/switch_charts.h"

namespace rerorev {
namespace {

using svg_check::expect_drawable;
using svg_check::path_numbers;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping occurrences count separately.
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// The part of the chart that draws one switch ("epc-low-side").
std::string_view panel(std::string_view svg, std::string_view id) {
  // The slice ends at the first closing group tag, so a group nested inside a panel would cut it
  // short. The result is a view into `svg`, and the chart must outlive it.
  const std::size_t at = svg.find("<g id=\"" + std::string(id) + "\"");
  if (at == std::string_view::npos) return {};
  return svg.substr(at, svg.find("</g>", at) - at);
}

// `cycles` cycles of `period` from `start`, each with these energies by phase.
SwitchChartData cycles_of(double start, double period,
                          const std::vector<std::array<double, kPhaseCount>>& energies) {
  SwitchChartData d;
  for (std::size_t i = 0; i < energies.size(); ++i) {
    d.cycle_start_s.push_back(start + static_cast<double>(i) * period);
    d.cycle_energy_j.push_back(energies[i]);
  }
  // The last cycle ends where a further one would start: three cycles of 10 µs from 10 µs end at
  // 40 µs.
  d.last_cycle_end_s = start + static_cast<double>(energies.size()) * period;
  return d;
}

TEST(EnergyPerCycle, FewCyclesAreMarkedAndTheirSpreadWritten) {
  ChartRequest request;
  // Only the fifth phase varies, giving totals of 1.132, 1.135 and 1.138 µJ. The spread is 0.006 /
  // 1.135, which is written as 0.5 %.
  request.low_side = cycles_of(10e-6, 10e-6,
                               {{0.1e-6, 0.8e-6, 0.05e-6, 0.15e-6, 0.032e-6},
                                {0.1e-6, 0.8e-6, 0.05e-6, 0.15e-6, 0.035e-6},
                                {0.1e-6, 0.8e-6, 0.05e-6, 0.15e-6, 0.038e-6}});
  request.high_side.measured = false;
  const Chart chart = render_energy_per_cycle(request);
  expect_drawable(chart);
  const std::string_view low = panel(chart.svg, "epc-low-side");
  const std::string_view high = panel(chart.svg, "epc-high-side");
  EXPECT_TRUE(contains(chart.svg, ">Energy per cycle</text>"));
  EXPECT_TRUE(contains(low,
                       ">total 1.132 \xC2\xB5J to 1.138 \xC2\xB5J per cycle over 3 cycles "
                       "(spread 0.5 % of the mean)</text>"));
  EXPECT_TRUE(contains(high, ">not measured</text>"));
  EXPECT_EQ(count(high, "<path"), 0u);
  for (const char* entry : {">turn-on<", ">reverse conduction<", ">off<", ">total<"}) {
    EXPECT_TRUE(contains(chart.svg, entry)) << entry;
  }
  // Six lines and their dots, each dot at its cycle's start: the axis runs from the first
  // start to the last cycle's end, so the three stand at 0, 1/3 and 2/3 of the frame.
  EXPECT_EQ(count(low, "<path"), 12u);
  // Three dots on each of six lines. The time axis starts at the first cycle, so the envelope adds
  // no interpolated edge point that would get a dot too.
  EXPECT_EQ(count(low, "h0"), 18u);
  // The first round-capped path in the panel is the total's, since draw_panel draws that line
  // before the phases.
  const std::size_t dots = low.find("stroke-linecap=\"round\"");
  ASSERT_NE(dots, std::string_view::npos);
  const std::vector<double> xy = path_numbers(low.substr(dots, low.find("/>", dots) - dots));
  ASSERT_GE(xy.size(), 9u);  // x, y and the h0 of each
  EXPECT_NEAR(xy[3] - xy[0], xy[6] - xy[3], 0.15);
  // One period of 10 µs on a 30 µs axis across the 888-pixel frame is 296 pixels.
  EXPECT_NEAR(xy[3] - xy[0], 888.0 / 3, 0.15);
  EXPECT_TRUE(contains(chart.svg,
                       "start of the cycle (\xC2\xB5s), 10.0000 \xC2\xB5s to "
                       "40.0000 \xC2\xB5s"));
}

TEST(EnergyPerCycle, PanelsWithoutCyclesSayWhy) {
  SwitchChartData not_measured;
  not_measured.measured = false;
  const SwitchChartData no_cycle;
  SwitchChartData lost_times = cycles_of(0, 1e-5, {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}});
  // The energies stay, so the panel has cycles and gets past the "no complete switching cycle"
  // branch. The last end must be lost as well: one finite time would be widened into a usable
  // axis. Both switches take this data in the case below because they share the axis.
  std::fill(lost_times.cycle_start_s.begin(), lost_times.cycle_start_s.end(), std::nan(""));
  lost_times.last_cycle_end_s = std::nan("");
  const SwitchChartData drawn = cycles_of(0, 1e-5, {{1e-6, 2e-6, 0, 1e-6, 0}});
  const struct {
    const char* name;
    SwitchChartData low;
    SwitchChartData high;
    const char* low_words;  // null: drawn
    const char* high_words;
  } cases[] = {
      {"not measured", not_measured, drawn, ">not measured<", nullptr},
      {"no cycle", drawn, no_cycle, nullptr, ">no complete switching cycle<"},
      {"neither", no_cycle, not_measured, ">no complete switching cycle<", ">not measured<"},
      {"start times lost", lost_times, lost_times, "start times are not finite<",
       "start times are not finite<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRequest request;
    request.low_side = c.low;
    request.high_side = c.high;
    const Chart chart = render_energy_per_cycle(request);
    expect_drawable(chart);
    for (const auto& [id, words] :
         {std::pair{"epc-low-side", c.low_words}, std::pair{"epc-high-side", c.high_words}}) {
      const std::string_view part = panel(chart.svg, id);
      if (words != nullptr) {
        EXPECT_TRUE(contains(part, words)) << id;
        EXPECT_FALSE(contains(part, "<path")) << id;
      } else {
        EXPECT_TRUE(contains(part, ">total 4.000 \xC2\xB5J per cycle over 1 cycle</text>")) << id;
      }
    }
  }
}

// A long capture: a million cycles per switch reduce to the frame's pixel columns, and
// one odd cycle among them still shows as a peak of its total.
TEST(EnergyPerCycle, AMillionCyclesStayBoundedAndKeepAnOddCycle) {
  constexpr std::size_t kCycles = 1000000;
  std::mt19937_64 random(5);
  std::vector<std::array<double, kPhaseCount>> energies(kCycles);
  for (auto& e : energies) {
    // The noise is added to one phase and taken from another, so the totals stay at 1.02 µJ but
    // for rounding, and only the odd cycle lifts them.
    const double noise = static_cast<double>(random() % 1000) * 1e-12;
    e = {0.1e-6 + noise, 0.8e-6, -0.05e-6, 0.15e-6 - noise, 0.02e-6};
  }
  energies[654321][1] = 2e-6;  // one odd cycle: 2.22 µJ against 1.02 µJ
  ChartRequest request;
  request.low_side = cycles_of(0, 4.35e-6, energies);
  request.high_side = cycles_of(2.2e-6, 4.35e-6, energies);
  const Chart chart = render_energy_per_cycle(request);
  expect_drawable(chart);
  // The size follows the pixel columns, not the cycles: two panels of six lines with at most two
  // points in each of 888 columns, 21312 points at most.
  EXPECT_LT(chart.svg.size(), 300000u);
  EXPECT_EQ(count(chart.svg, "stroke-linecap=\"round\""), 0u);  // too many for dots
  const std::string_view low = panel(chart.svg, "epc-low-side");
  EXPECT_TRUE(contains(low, "to 2.220 \xC2\xB5J per cycle over 1000000 cycles"));
  // The total's line: the first path of the panel. Its highest point (the least row) lies
  // far above the bulk of its points.
  const std::size_t at = low.find("<path");
  ASSERT_NE(at, std::string_view::npos);
  const std::vector<double> xy = path_numbers(low.substr(at, low.find("/>", at) - at));
  std::vector<double> rows;
  // Coordinates alternate x, y, so the odd positions are the rows.
  for (std::size_t k = 1; k < xy.size(); k += 2) rows.push_back(xy[k]);
  ASSERT_GT(rows.size(), 800u);
  std::sort(rows.begin(), rows.end());
  // Pixel rows grow downwards, so the front is the peak and the median stands for the bulk. With
  // the axis padded around -0.05 to 2.22 µJ, the 1.2 µJ between them is about 51 of the frame's
  // 112 pixels.
  EXPECT_GT(rows[rows.size() / 2] - rows.front(), 30);
}

TEST(EnergyPerCycle, HostileValuesStayOnTheCanvas) {
  const double inf = std::numeric_limits<double>::infinity();
  const double max = std::numeric_limits<double>::max();
  const double extremes[] = {
      std::nan(""), inf, -inf, max,    -max,
      1e308,        0.0, -0.0, 1e-300, std::numeric_limits<double>::denorm_min()};
  std::mt19937_64 random(91);
  // One value in five is an extreme; the others are whole multiples of `scale` from -1000 to 1000.
  const auto pick = [&](double scale) {
    if (random() % 5 == 0) return extremes[random() % std::size(extremes)];
    return (static_cast<double>(random() % 2001) - 1000) * scale;
  };
  for (int n = 0; n < 150; ++n) {
    ChartRequest request;
    for (SwitchChartData* d : {&request.low_side, &request.high_side}) {
      d->measured = random() % 8 != 0;
      // A third of the draws give 0 to 3 cycles; the rest reach 2999, past both the 150-cycle
      // limit for dots and the 1776 rows above which the envelope works by columns.
      const std::size_t cycles = random() % 3 == 0 ? random() % 4 : random() % 3000;
      const bool ordered = random() % 2 == 0;
      for (std::size_t i = 0; i < cycles; ++i) {
        // Picked starts are out of order and may not be finite, which leads to the envelope's
        // unordered path.
        d->cycle_start_s.push_back(ordered ? static_cast<double>(i) * 1e-5 : pick(1e-6));
        std::array<double, kPhaseCount> e;
        for (double& v : e) v = pick(1e-9);
        d->cycle_energy_j.push_back(e);
      }
      // Leaves one more start than energies; cycle_count must then use the shorter length.
      if (random() % 4 == 0 && !d->cycle_energy_j.empty()) d->cycle_energy_j.pop_back();
      d->last_cycle_end_s = pick(1e-3);
    }
    SCOPED_TRACE(n);
    expect_drawable(render_energy_per_cycle(request));
  }
}

}  // namespace
}  // namespace rerorev
