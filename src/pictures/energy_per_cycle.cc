#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/canvas.h"
#include "pictures/envelope.h"
#include "pictures/number_format.h"
#include "pictures/switch_charts.h"
#include "pictures/ticks.h"

namespace rerorev {
namespace {

// Layout in pixels: a sub-panel per switch, one under the other on one time axis; one
// pixel column of a frame is one column of each line's envelope.
constexpr double kHeight = 430;
constexpr double kMargin = 20;
constexpr double kLeft = 86;
constexpr double kWidth = 888;
constexpr double kFirstPanel = 44;     // the top of the first panel's heading
constexpr double kHeadingHeight = 48;  // its title and its note
constexpr double kFrameHeight = 112;
constexpr double kPanelGap = 12;
constexpr double kLegendLeft = 300;
// With at most this many cycles, every cycle's point is marked on its line.
constexpr std::size_t kMaxMarkedCycles = 150;

constexpr const char* kTotalColour = "#222222";
constexpr std::size_t kLines = kPhaseCount + 1;  // the phases, then the total

bool finite(double x) noexcept {
  return std::isfinite(x);
}

struct Side {
  const char* id;     // "epc-low-side"
  const char* title;  // the panel's
  const SwitchChartData* data;
};

std::size_t cycle_count(const SwitchChartData& d) noexcept {
  return std::min(d.cycle_start_s.size(), d.cycle_energy_j.size());
}

// A cycle's energy in one line: a phase's, or the sum of the five.
double line_value(const std::array<double, kPhaseCount>& cycle, std::size_t line) noexcept {
  if (line < kPhaseCount) return cycle[line];
  double sum = 0;
  for (double e : cycle) sum += e;
  return sum;
}

const char* line_colour(std::size_t line) noexcept {
  return line < kPhaseCount ? phase_colour(kPhases[line]) : kTotalColour;
}

// The note under a panel's title: the range of the cycles' totals and its spread against
// their mean.
std::string spread_note(const SwitchChartData& d) {
  const std::size_t n = cycle_count(d);
  std::size_t good = 0;
  double lo = 0;
  double hi = 0;
  double mean = 0;  // summed as parts of the mean, which cannot overflow
  for (std::size_t i = 0; i < n; ++i) {
    const double total = line_value(d.cycle_energy_j[i], kPhaseCount);
    if (!finite(total)) continue;
    lo = good == 0 ? total : std::min(lo, total);
    hi = good == 0 ? total : std::max(hi, total);
    ++good;
  }
  const std::string cycles = " over " + std::to_string(n) + (n == 1 ? " cycle" : " cycles");
  if (good == 0) return "no cycle's total is finite" + cycles;
  for (std::size_t i = 0; i < n; ++i) {
    const double total = line_value(d.cycle_energy_j[i], kPhaseCount);
    if (finite(total)) mean += total / static_cast<double>(good);
  }
  std::string note = "total " + format_si(lo, 4, "J");
  if (good > 1) note += " to " + format_si(hi, 4, "J");
  note += " per cycle" + cycles;
  if (good > 1 && mean != 0) {
    note +=
        " (spread " + format_percent((hi / 2 - lo / 2) / std::fabs(mean) * 200) + " of the mean)";
  }
  if (good < n) {
    note += "; " + std::to_string(n - good) + " not finite";
  }
  if (finite(d.steady_spread_percent)) {
    note += "; without the off state " + format_percent(d.steady_spread_percent);
  }
  return note;
}

// A line through an envelope's points as one path, broken where the envelope is, and,
// unless `dot` is null, a dot of that diameter at every point.
void draw_line(Svg& svg, const Envelope& envelope, const HorizontalScale& time,
               const ValueScale& scale, const char* colour, const char* width,
               const std::string& clip, const char* dot) {
  if (envelope.points.empty()) return;
  draw_envelope_line(svg, envelope, time, scale, colour, clip, width);
  std::string& out = svg.text();
  if (dot == nullptr) return;
  // Round caps on lines of no length: a dot per point, in one element.
  out += "<path fill=\"none\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"";
  out += dot;
  out += "\" stroke-linecap=\"round\" clip-path=\"url(#";
  out += clip;
  out += ")\" d=\"";
  for (const EnvelopePoint& p : envelope.points) {
    out += 'M';
    svg.number(time.x(p.time));
    out += ' ';
    svg.number(scale.y(p.value));
    out += "h0";
  }
  out += "\"/>\n";
}

void draw_words(Svg& svg, const Frame& f, std::string_view words) {
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"url(#epc-empty)\"");
  svg.label(f.x + f.width / 2, f.y + f.height / 2 + 5, words,
            "text-anchor=\"middle\" fill=\"#555555\" class=\"epc-words\"");
}

void draw_panel(Svg& svg, const Side& side, const Frame& f, const HorizontalScale* time,
                const AxisTicks& time_ticks, const std::string& clip) {
  const SwitchChartData& d = *side.data;
  svg.raw("<g id=\"");
  svg.raw(side.id);
  svg.raw("\">\n");
  svg.label(f.x, f.y - 30, side.title, "font-weight=\"bold\" font-size=\"15\"");
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"#ffffff\" stroke=\"none\"");
  const std::size_t n = cycle_count(d);
  if (!d.measured) {
    draw_words(svg, f, "not measured");
  } else if (n == 0) {
    draw_words(svg, f, "no complete switching cycle");
  } else if (time == nullptr) {
    draw_words(svg, f, "the cycles' start times are not finite");
  } else {
    svg.label(f.x, f.y - 10, spread_note(d), "fill=\"#555555\" class=\"epc-note\"");
    for (const Tick& tick : time_ticks.ticks) {
      const double x = time->x(tick.value);
      svg.line(x, f.y, x, f.bottom(), "stroke=\"#e3e3e3\" stroke-width=\"0.8\"");
    }
    // Each line's envelope over the frame's columns: every cycle when there are few, the
    // least and the greatest per column when there are more.
    const TimeAxis axis{d.cycle_start_s.data(), n, is_ordered(d.cycle_start_s.data(), n)};
    const int columns = static_cast<int>(f.width);
    std::array<Envelope, kLines> envelopes;
    std::vector<double> values(n);
    Range range;
    for (std::size_t line = 0; line < kLines; ++line) {
      for (std::size_t i = 0; i < n; ++i) values[i] = line_value(d.cycle_energy_j[i], line);
      RowQuantity quantity;
      quantity.a = values.data();
      envelopes[line] = make_envelope(axis, quantity, time->lo, time->hi, columns);
      if (envelopes[line].has_range()) {
        range.include(envelopes[line].min);
        range.include(envelopes[line].max);
      }
    }
    const Range r = axis_range(range, true);
    const ValueScale scale{r.lo, r.hi, f};
    draw_value_axis(svg, scale, make_ticks(r.lo, r.hi, 4), false, "J");
    // The total first and wide, so that a phase that makes up most of it (the conduction
    // of a switch that turns on at zero voltage) still shows on top of it.
    const bool dots = n <= kMaxMarkedCycles;
    draw_line(svg, envelopes[kPhaseCount], *time, scale, kTotalColour, "3.2", clip,
              dots ? "6.5" : nullptr);
    for (std::size_t line = 0; line < kPhaseCount; ++line) {
      draw_line(svg, envelopes[line], *time, scale, line_colour(line), "1.3", clip,
                dots ? "5" : nullptr);
    }
  }
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"none\" stroke=\"#666666\"");
  svg.raw("</g>\n");
}

}  // namespace

Chart render_energy_per_cycle(const ChartRequest& request) {
  Chart chart;
  chart.width = kCanvasWidth;
  chart.height = static_cast<int>(kHeight);
  const Side sides[] = {{"epc-low-side", "Low-side switch", &request.low_side},
                        {"epc-high-side", "High-side switch", &request.high_side}};

  // The time axis: from the first cycle's start to the last cycle's end over both switches.
  Range span;
  for (const Side& side : sides) {
    const SwitchChartData& d = *side.data;
    if (!d.measured) continue;
    const std::size_t n = cycle_count(d);
    for (std::size_t i = 0; i < n; ++i) {
      if (finite(d.cycle_start_s[i])) span.include(d.cycle_start_s[i]);
    }
    if (n > 0 && finite(d.last_cycle_end_s)) span.include(d.last_cycle_end_s);
  }
  if (span.valid() && !(span.hi > span.lo)) {
    // One cycle without its end: a span of its own size around it.
    const double half = span.lo != 0 ? std::fabs(span.lo) / 2 : 1e-6;
    span = {span.lo - half, span.hi + half};
  }
  // A span whose width is not a number of the doubles cannot be divided into columns.
  const bool have_time = span.valid() && finite(span.hi - span.lo) && span.hi > span.lo;

  Frame frames[2];
  for (std::size_t i = 0; i < 2; ++i) {
    const double top =
        kFirstPanel + static_cast<double>(i) * (kHeadingHeight + kFrameHeight + kPanelGap);
    frames[i] = {kLeft, top + kHeadingHeight, kWidth, kFrameHeight};
  }
  const HorizontalScale time{span.lo, span.hi, frames[0]};
  const AxisTicks time_ticks = have_time ? make_ticks(span.lo, span.hi, 10) : AxisTicks{};

  Svg svg;
  svg.open(chart.width, chart.height);
  svg.raw("<defs>\n");
  svg.raw(
      "<pattern id=\"epc-empty\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" "
      "stroke=\"#9a9a9a\" stroke-width=\"1\" stroke-opacity=\"0.5\"/></pattern>\n");
  for (std::size_t i = 0; i < 2; ++i) {
    svg.raw("<clipPath id=\"epc-clip-");
    svg.raw(std::to_string(i));
    svg.raw("\">");
    // A little wider than the frame: the dots of the first and the last cycle show whole.
    svg.rect(frames[i].x - 5, frames[i].y, frames[i].width + 10, frames[i].height, "");
    svg.raw("</clipPath>\n");
  }
  svg.raw("</defs>\n<g id=\"epc\">\n");
  svg.rect(0, 0, chart.width, chart.height, "fill=\"#ffffff\"");
  svg.label(kMargin, 30, kEnergyPerCycleTitle,
            "font-weight=\"bold\" font-size=\"15\" id=\"epc-title\" class=\"chart-title\"");
  double lx = kLegendLeft;
  for (std::size_t line = 0; line < kLines; ++line) {
    lx = legend_entry(svg, lx, 30, line < kPhaseCount ? phase_name(kPhases[line]) : "total",
                      line_colour(line), false);
  }

  for (std::size_t i = 0; i < 2; ++i) {
    HorizontalScale panel_time = time;
    panel_time.frame = frames[i];
    draw_panel(svg, sides[i], frames[i], have_time ? &panel_time : nullptr, time_ticks,
               "epc-clip-" + std::to_string(i));
  }

  // The shared time axis under the last panel.
  const Frame& last = frames[1];
  if (have_time) {
    HorizontalScale axis_time = time;
    axis_time.frame = last;
    for (const Tick& tick : time_ticks.ticks) {
      const double x = axis_time.x(tick.value);
      svg.line(x, last.bottom(), x, last.bottom() + 4, "stroke=\"#444444\"");
      svg.label(x, last.bottom() + 18, tick.label, "text-anchor=\"middle\"");
    }
    svg.label(last.x + last.width / 2, last.bottom() + 40,
              "start of the cycle (" + std::string(si_prefix(time_ticks.prefix_exponent)) + "s), " +
                  format_si(span.lo, 6, "s") + " to " + format_si(span.hi, 6, "s"),
              "text-anchor=\"middle\" id=\"epc-time-axis\"");
  }
  svg.raw("</g>\n");
  svg.close();
  chart.svg = std::move(svg.text());
  return chart;
}

}  // namespace rerorev
