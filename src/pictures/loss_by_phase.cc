#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/canvas.h"
#include "pictures/escape.h"
#include "pictures/number_format.h"
#include "pictures/switch_charts.h"
#include "pictures/ticks.h"

namespace rerorev {
namespace {

// Layout in pixels: one frame holds both bars on a shared power axis; each switch has half
// of it, its bar at the left and the list of its phases beside it.
constexpr double kHeight = 390;
constexpr double kMargin = 20;
constexpr Frame kFrame{86, 80, 888, 250};
constexpr double kBarGap = 20;  // from the slot's left edge to the bar
constexpr double kBarWidth = 48;
constexpr double kListGap = 16;  // from the bar to the list
constexpr double kListWidth = 352;
constexpr double kRowHeight = 24;
// Columns of the list from its left edge: the swatch, the phase's name, the power's and
// the share's right edges.
constexpr double kSwatchColumn = 10;
constexpr double kNameColumn = 30;
constexpr double kPowerColumn = 256;
constexpr double kShareColumn = 342;

constexpr const char* kTotalColour = "#222222";

struct Side {
  const char* id;    // "lbp-low-side"
  const char* name;  // as the list heads it
  const SwitchChartData* data;
};

// What a switch's bar can show.
enum class Content { kNotMeasured, kNoCycle, kBar };

Content content_of(const SwitchChartData& d) {
  if (!d.measured) return Content::kNotMeasured;
  const bool any =
      std::any_of(d.power_w.begin(), d.power_w.end(), [](double p) { return !std::isnan(p); });
  return any ? Content::kBar : Content::kNoCycle;
}

// A segment of a bar: a phase's part from `from` to `to` on the power axis (either may be
// infinite when the stack overflows; drawn to the frame's edge then).
struct Segment {
  Phase phase;
  double from;
  double to;
};

// The stack of a bar: the positive parts up from zero and the negative parts down from
// it, each in the order of the phases; parts that are not finite are left out.
std::vector<Segment> stack_of(const SwitchChartData& d) {
  std::vector<Segment> out;
  double up = 0;
  double down = 0;
  for (Phase phase : kPhases) {
    const double p = d.power_w[static_cast<std::size_t>(phase)];
    if (!std::isfinite(p) || p == 0) continue;
    double& base = p > 0 ? up : down;
    out.push_back({phase, base, base + p});
    base += p;
  }
  return out;
}

std::string id_part(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), ' ', '-');
  return out;
}

// A pixel row for a value: in the frame, with the infinities at its edges.
double row_of(const ValueScale& scale, double v) {
  const Frame& f = scale.frame;
  if (std::isnan(v)) return f.bottom();
  return std::clamp(scale.y(v), f.y, f.bottom());
}

// A diamond centred at (cx, cy): the total's mark on the bar and in the list.
void draw_diamond(Svg& svg, double cx, double cy, double half, std::string_view style) {
  svg.raw("<path ");
  svg.raw(style);
  svg.raw(" d=\"M");
  svg.number(cx);
  svg.raw(" ");
  svg.number(cy - half);
  svg.raw(" L");
  svg.number(cx + half);
  svg.raw(" ");
  svg.number(cy);
  svg.raw(" L");
  svg.number(cx);
  svg.raw(" ");
  svg.number(cy + half);
  svg.raw(" L");
  svg.number(cx - half);
  svg.raw(" ");
  svg.number(cy);
  svg.raw(" Z\"/>\n");
}

void draw_bar(Svg& svg, const Side& side, const ValueScale& scale, double x) {
  const SwitchChartData& d = *side.data;
  for (const Segment& s : stack_of(d)) {
    const double y0 = row_of(scale, std::max(s.from, s.to));
    const double y1 = row_of(scale, std::min(s.from, s.to));
    const auto k = static_cast<std::size_t>(s.phase);
    svg.raw("<g><title>");
    append_escaped(svg.text(), std::string(phase_name(s.phase)) + " " +
                                   format_si(d.power_w[k], 4, "W") + " (" +
                                   format_percent(d.share_percent[k]) + ")");
    svg.raw("</title>");
    std::string style = "id=\"";
    style += side.id;
    style += '-';
    style += id_part(phase_name(s.phase));
    style += "\" fill=\"";
    style += phase_colour(s.phase);
    style += '"';
    svg.rect(x, y0, kBarWidth, y1 - y0, style);
    // A part that gives energy back is striped as well, so that it reads as negative
    // in grey print too.
    if (s.to < s.from) {
      svg.rect(x, y0, kBarWidth, y1 - y0,
               "fill=\"url(#lbp-given-back)\" stroke=\"#222222\" stroke-width=\"0.6\"");
    }
    svg.raw("</g>\n");
  }
  if (std::isfinite(d.total_w)) {
    const double y = row_of(scale, d.total_w);
    std::string style = "id=\"";
    style += side.id;
    style += "-total\" stroke=\"";
    style += kTotalColour;
    style += "\" stroke-width=\"2\"";
    svg.line(x - 6, y, x + kBarWidth + 6, y, style.c_str());
    draw_diamond(svg, x + kBarWidth / 2, y, 7,
                 "fill=\"#222222\" stroke=\"#ffffff\" stroke-width=\"1\"");
  }
}

// The list beside the bar: each phase's swatch, name, power and share, then the total.
// Every phase is listed, however small its segment.
void draw_list(Svg& svg, const Side& side, Content content, double x) {
  const SwitchChartData& d = *side.data;
  const double top = kFrame.y + 10;
  const double height = content == Content::kBar ? 22 + 6 * kRowHeight + 18 : 80;
  svg.rect(x, top, kListWidth, height, "fill=\"#ffffff\" stroke=\"#d0d0d0\"");
  double y = top + 22;
  svg.label(x + kSwatchColumn, y, side.name, "font-weight=\"bold\" font-size=\"15\"");
  if (content != Content::kBar) {
    svg.label(x + kSwatchColumn, y + 34,
              content == Content::kNotMeasured ? "not measured" : "no complete switching cycle",
              "fill=\"#555555\" font-style=\"italic\" class=\"lbp-words\"");
    return;
  }
  svg.label(x + kPowerColumn, y, "power", "text-anchor=\"end\" fill=\"#555555\"");
  svg.label(x + kShareColumn, y, "share", "text-anchor=\"end\" fill=\"#555555\"");
  for (Phase phase : kPhases) {
    const auto k = static_cast<std::size_t>(phase);
    y += kRowHeight;
    std::string swatch = "fill=\"";
    swatch += phase_colour(phase);
    swatch += '"';
    svg.rect(x + kSwatchColumn, y - 11, 14, 12, swatch);
    if (d.power_w[k] < 0)
      svg.rect(x + kSwatchColumn, y - 11, 14, 12, "fill=\"url(#lbp-given-back)\"");
    svg.label(x + kNameColumn, y, phase_name(phase));
    svg.label(x + kPowerColumn, y, format_si(d.power_w[k], 4, "W"), "text-anchor=\"end\"");
    if (std::isfinite(d.share_percent[k])) {
      svg.label(x + kShareColumn, y, format_percent(d.share_percent[k]), "text-anchor=\"end\"");
    }
  }
  y += 8;
  svg.line(x + kSwatchColumn, y, x + kShareColumn, y, "stroke=\"#d0d0d0\"");
  y += kRowHeight - 4;
  draw_diamond(svg, x + kSwatchColumn + 7, y - 5, 6, "fill=\"#222222\"");
  std::string style = "font-weight=\"bold\" id=\"";
  style += side.id;
  style += "-total-text\"";
  svg.label(x + kNameColumn, y, "total " + format_si(d.total_w, 4, "W"), style);
}

}  // namespace

Chart render_loss_by_phase(const ChartRequest& request) {
  Chart chart;
  chart.width = kCanvasWidth;
  chart.height = static_cast<int>(kHeight);
  const Side sides[] = {{"lbp-low-side", "Low-side switch", &request.low_side},
                        {"lbp-high-side", "High-side switch", &request.high_side}};

  // The shared axis: zero, every stack's ends that are finite and the totals.
  Range data;
  bool any_bar = false;
  bool any_negative = false;
  for (const Side& side : sides) {
    if (content_of(*side.data) != Content::kBar) continue;
    any_bar = true;
    for (const Segment& s : stack_of(*side.data)) {
      if (std::isfinite(s.to)) data.include(s.to);
      any_negative = any_negative || s.to < s.from;
    }
    if (std::isfinite(side.data->total_w)) data.include(side.data->total_w);
  }
  const Range range = axis_range(data, true);
  const ValueScale scale{range.lo, range.hi, kFrame};

  Svg svg;
  svg.open(chart.width, chart.height);
  svg.raw(
      "<defs><pattern id=\"lbp-given-back\" width=\"6\" height=\"6\" "
      "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\"><line x1=\"0\" "
      "y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#ffffff\" stroke-width=\"2.5\"/></pattern></defs>\n");
  svg.raw("<g id=\"lbp\">\n");
  svg.rect(0, 0, chart.width, chart.height, "fill=\"#ffffff\"");
  svg.label(kMargin, 30, kLossByPhaseTitle,
            "font-weight=\"bold\" font-size=\"15\" id=\"lbp-title\" class=\"chart-title\"");
  svg.label(kMargin, 54,
            "The mean power of each phase over the complete switching cycles, and its share "
            "of the switch's dissipated energy.",
            "fill=\"#555555\"");

  const Frame& f = kFrame;
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"#fbfbfb\" stroke=\"none\"");
  if (any_bar) draw_value_axis(svg, scale, make_ticks(range.lo, range.hi, 6), false, "W");
  for (std::size_t i = 0; i < std::size(sides); ++i) {
    const Side& side = sides[i];
    const Content content = content_of(*side.data);
    const double slot = f.x + static_cast<double>(i) * f.width / 2;
    const double bar_x = slot + kBarGap;
    svg.raw("<g id=\"");
    svg.raw(side.id);
    svg.raw("\">\n");
    if (content == Content::kBar) {
      draw_bar(svg, side, scale, bar_x);
    } else {
      svg.rect(bar_x, f.y + 10, kBarWidth, f.height - 20,
               "fill=\"none\" stroke=\"#9a9a9a\" stroke-dasharray=\"4 3\"");
    }
    draw_list(svg, side, content, bar_x + kBarWidth + kListGap);
    svg.raw("</g>\n");
  }
  if (any_bar) {
    const double zero = row_of(scale, 0);
    svg.line(f.x, zero, f.right(), zero, "id=\"lbp-zero\" stroke=\"#444444\" stroke-width=\"1\"");
  }
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"none\" stroke=\"#666666\"");
  if (any_negative) {
    svg.label(f.x, f.bottom() + 26,
              "Below zero: energy given back, a capacitance discharging into the bus.",
              "fill=\"#555555\" id=\"lbp-negative-note\"");
  }
  // Where the split is taken: the output capacitance sits inside every current probe.
  const bool channel = request.low_side.channel || request.high_side.channel;
  svg.label(f.x, f.bottom() + 48,
            channel ? "The channel's own: the energy stored in the output capacitance is left "
                      "out."
                    : "Split at the terminals: turn-on and turn-off include the output "
                      "capacitance's charge (--coss: the channel's).",
            "fill=\"#555555\" id=\"lbp-split-note\"");
  svg.raw("</g>\n");
  svg.close();
  chart.svg = std::move(svg.text());
  return chart;
}

}  // namespace rerorev
