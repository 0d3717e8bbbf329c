/*
 * Draws the junction temperatures of both switches as one SVG chart on a shared time and
 * temperature axis. A first pass over the sides gathers the longest period, the temperature range
 * and the limit; the scales are fixed from these before anything is drawn. Each side's samples are
 * then shifted to start at zero and reduced by make_envelope to the line that draw_envelope_line
 * puts in the frame. drawn() decides throughout whether a side takes part, so the note, the axes
 * and the lines agree.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pictures/canvas.h"
#include "pictures/envelope.h"
#include "pictures/number_format.h"
#include "pictures/switch_charts.h"
#include "pictures/ticks.h"

namespace rerorev {
namespace {

// Layout in pixels: one frame for both switches under the title, the legend and a note.
constexpr double kHeight = 300;
constexpr double kMargin = 20;
constexpr double kLeft = 86;
constexpr double kWidth = 888;
constexpr double kFrameTop = 76;
constexpr double kFrameHeight = 160;
constexpr double kLegendLeft = 300;
constexpr const char* kLimitColour = "#7f7f7f";

// Points into the caller's ChartRequest, which must outlive it.
struct Side {
  const char* name;  // "low side"
  const char* colour;
  const SwitchChartData* data;
};

// Two samples are the least that span a time, and equal lengths let the temperatures be indexed by
// the row of their time. The functions below rely on both.
bool drawn(const SwitchChartData& d) noexcept {
  return d.measured && d.junction_time_s.size() >= 2 &&
         d.junction_c.size() == d.junction_time_s.size();
}

// "low side 80.23 °C mean, 80.24 °C peak, ripple 9.210 mK"
std::string side_note(const Side& s) {
  const SwitchChartData& d = *s.data;
  if (!drawn(d)) return std::string(s.name) + " not computed";
  // drawn() has ruled out an empty vector, so both iterators can be dereferenced. Temperatures
  // from 80 to 89.9 °C give a ripple of 9.9 K.
  const auto [lo, hi] = std::minmax_element(d.junction_c.begin(), d.junction_c.end());
  return std::string(s.name) + " " + format_si(d.junction_mean_c, 4, "°C") + " mean, " +
         format_si(*hi, 4, "°C") + " peak, ripple " + format_si(*hi - *lo, 4, "K");
}

}  // namespace

bool has_junction_temperature(const ChartRequest& request) noexcept {
  return drawn(request.low_side) || drawn(request.high_side);
}

Chart render_junction_temperature(const ChartRequest& request) {
  Chart chart;
  chart.width = kCanvasWidth;
  chart.height = static_cast<int>(kHeight);
  const Side sides[] = {{"low side", kLowColour, &request.low_side},
                        {"high side", kHighColour, &request.high_side}};
  const Frame f{kLeft, kFrameTop, kWidth, kFrameHeight};

  // Both on the time from their own period's start: each period's temperatures repeat.
  double period = 0;
  Range range;
  // NaN stands for no limit known; the isfinite test in draw_limit depends on it.
  double limit = std::numeric_limits<double>::quiet_NaN();
  for (const Side& s : sides) {
    const SwitchChartData& d = *s.data;
    if (!drawn(d)) continue;
    const double length = d.junction_time_s.back() - d.junction_time_s.front();
    // The axis takes the longer of the two periods, so a switch with a shorter one ends before the
    // right edge.
    if (std::isfinite(length)) period = std::max(period, length);
    for (double t : d.junction_c) {
      if (std::isfinite(t)) range.include(t);
    }
    // The chart has a single limit line: when both sides are drawn and have a finite limit, the
    // high side's, visited last, is the one kept.
    if (std::isfinite(d.t_j_max_c)) limit = d.t_j_max_c;
  }
  // Keeps the time scale from having zero width when no side gave a usable length.
  if (!(period > 0)) period = 1;
  Range shown = axis_range(range, false);
  // The largest junction temperature, drawn where it lies within a tenth of the axis.
  const bool draw_limit =
      std::isfinite(limit) && range.valid() && limit <= shown.hi + 0.1 * (shown.hi - shown.lo);
  // With an axis from 80 to 90 the threshold is 90 + 0.1 * 10 = 91, so a limit of 91 is drawn and
  // one of 175 is not. The axis is then worked out again to take the limit in, which has to happen
  // before the scales are built from it.
  if (draw_limit) {
    range.include(limit);
    shown = axis_range(range, false);
  }
  const HorizontalScale time{0, period, f};
  const ValueScale scale{shown.lo, shown.hi, f};
  const AxisTicks time_ticks = make_ticks(0, period, 10);

  Svg svg;
  svg.open(chart.width, chart.height);
  // The id must match the one handed to draw_envelope_line below.
  svg.raw("<defs>\n<clipPath id=\"jt-clip\">");
  svg.rect(f.x, f.y, f.width, f.height, "");
  svg.raw("</clipPath>\n</defs>\n<g id=\"jt\">\n");
  svg.rect(0, 0, chart.width, chart.height, "fill=\"#ffffff\"");
  svg.label(kMargin, 30, kJunctionTitle,
            "font-weight=\"bold\" font-size=\"15\" id=\"jt-title\" class=\"chart-title\"");
  // legend_entry returns where the next entry begins, so the entries follow one another whatever
  // their widths.
  double lx = kLegendLeft;
  for (const Side& s : sides) lx = legend_entry(svg, lx, 30, s.name, s.colour, false);
  lx = legend_entry(svg, lx, 30, "mean (dashed)", "#444444", false);
  if (draw_limit) legend_entry(svg, lx, 30, "t_j_max", kLimitColour, false);
  svg.label(kMargin, 56, side_note(sides[0]) + "; " + side_note(sides[1]),
            "fill=\"#555555\" class=\"jt-note\"");
  // SVG paints in document order: background, grid, axis and limit come first, the curves over
  // them, and the frame's outline last so that no curve covers it.
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"#ffffff\" stroke=\"none\"");
  for (const Tick& tick : time_ticks.ticks) {
    const double x = time.x(tick.value);
    svg.line(x, f.y, x, f.bottom(), "stroke=\"#e3e3e3\" stroke-width=\"0.8\"");
  }
  draw_value_axis(svg, scale, make_ticks(shown.lo, shown.hi, 4), false, "°C");
  if (draw_limit) {
    const double y = scale.y(limit);
    svg.line(f.x, y, f.right(), y, "stroke=\"#7f7f7f\" stroke-width=\"1.5\" id=\"jt-limit\"");
  }
  for (const Side& s : sides) {
    const SwitchChartData& d = *s.data;
    if (!drawn(d)) continue;
    // Times from the side's own first sample: a period running from 105 to 115 µs becomes 0 to 10
    // µs and lies over the other switch's. The axis below points into this vector, so it has to
    // live until the envelope is made.
    std::vector<double> since(d.junction_time_s.size());
    for (std::size_t k = 0; k < since.size(); ++k) {
      since[k] = d.junction_time_s[k] - d.junction_time_s.front();
    }
    const TimeAxis axis{since.data(), since.size(), is_ordered(since.data(), since.size())};
    RowQuantity quantity;
    quantity.a = d.junction_c.data();
    // One column per pixel of the frame's width, 888, so a jump lasting a single sample still
    // shows.
    const Envelope e = make_envelope(axis, quantity, 0, period, static_cast<int>(f.width));
    draw_envelope_line(svg, e, time, scale, s.colour, "jt-clip", "1.8");
    if (std::isfinite(d.junction_mean_c)) {
      const double y = scale.y(d.junction_mean_c);
      svg.line(f.x, y, f.right(), y,
               (std::string("stroke=\"") + s.colour + "\" stroke-dasharray=\"6 4\"").c_str());
    }
  }
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"none\" stroke=\"#666666\"");
  for (const Tick& tick : time_ticks.ticks) {
    const double x = time.x(tick.value);
    svg.line(x, f.bottom(), x, f.bottom() + 4, "stroke=\"#444444\"");
    svg.label(x, f.bottom() + 18, tick.label, "text-anchor=\"middle\"");
  }
  svg.label(f.x + f.width / 2, f.bottom() + 40,
            "time from the first complete cycle's start (" +
                std::string(si_prefix(time_ticks.prefix_exponent)) +
                "s): the complete cycles repeated, in the periodic steady state",
            "text-anchor=\"middle\" id=\"jt-time-axis\"");
  svg.raw("</g>\n");
  svg.close();
  // Moves the finished text out, so svg must not be used after this.
  chart.svg = std::move(svg.text());
  return chart;
}

}  // namespace rerorev
