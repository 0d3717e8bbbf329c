/*
 * Turns the results of a parameter sweep into one HTML page with its styles and SVG charts inline:
 * a header, the charts, a table of results and the list of failures. The successful points are
 * gathered once, in input order, and the x values and the y values of each series run parallel to
 * that list, so one index means the same point in all of them. A value that is not known travels
 * as NaN, which keeps the indexes in step, and is skipped when drawn. The page is appended to one
 * string from top to bottom, and drawing the charts also tells whether the table needs a breakdown
 * column.
 */
#include "pictures/sweep_report.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <tuple>

#include "pictures/canvas.h"
#include "pictures/escape.h"
#include "pictures/number_format.h"
#include "pictures/ticks.h"
#include "util/shortest.h"

namespace rerorev {
namespace {

// The class names here are repeated as plain text in the functions below, so a rename has to be
// made in both places. The charts' SVG has a viewBox but no size of its own: the width of 100%
// given here scales it to its grid cell, and on paper the grid is fixed at two charts a row.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: #f3f3f3; color: #1d1d1d;
  font: 14px/1.45 "DejaVu Sans", Arial, Helvetica, sans-serif; }
main { max-width: 1240px; margin: 0 auto; padding: 20px 28px 28px; background: #ffffff; }
h1 { font-size: 22px; margin: 0 0 2px; }
h2 { font-size: 16px; margin: 22px 0 8px; padding-bottom: 3px; border-bottom: 1px solid #cccccc; }
.sweep-name { margin: 0; color: #444444; word-break: break-all; }
table { border-collapse: collapse; margin: 0 0 10px; }
th, td { border: 1px solid #d0d0d0; padding: 3px 9px; text-align: left; vertical-align: top; }
th { background: #f0f0f0; }
td { overflow-wrap: anywhere; }
td.name { word-break: break-all; min-width: 10em; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tr.failed td { color: #8a1c00; }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(380px, 1fr)); gap: 12px; }
.chart { margin: 0; }
.chart svg { display: block; width: 100%; height: auto; }
.chart a circle:hover { stroke-width: 3; }
.failed-list li { color: #8a1c00; word-break: break-all; }
.none { color: #666666; font-style: italic; }
footer { margin-top: 18px; color: #777777; font-size: 12px; }
@page { size: A4 portrait; margin: 12mm; }
@media print {
  body { background: #ffffff; font-size: 8.5pt; }
  main { max-width: none; padding: 0; }
  h1 { font-size: 15pt; }
  h2 { font-size: 11pt; margin: 10pt 0 5pt; break-after: avoid; }
  .charts { grid-template-columns: 1fr 1fr; }
  .chart { break-inside: avoid; }
  tr { break-inside: avoid; }
  th, td { padding: 1pt 4pt; }
}
)";

// Chart geometry in viewBox units. The margins leave a plot area of 440 - 64 - 12 = 364 by 250 -
// 28 - 40 = 182. The left margin holds the y labels, the top one the title, the bottom one the x
// labels and the axis name; legend rows are added below kHeight. The axes write some of these as
// integers, so a fraction would be cut off there.
constexpr double kWidth = 440;
constexpr double kHeight = 250;
constexpr double kLeft = 64;
constexpr double kRight = 12;
constexpr double kTop = 28;
constexpr double kBottom = 40;

// The series of one chart must all have as many values as there are points: drawn_values takes the
// length from the first one and indexes the others by it. The colour is written into attributes
// unescaped, so it has to be a plain literal.
struct Series {
  std::string name;
  std::string colour;
  std::vector<double> y;  // one per point; NaN where the point has none
};

// Names, titles, links and messages from the input reach the page through this; fixed markup and
// colours are appended directly.
void add(std::string& out, std::string_view text) {
  append_escaped(out, text);
}

void number_cell(std::string& out, std::string_view text) {
  out += "<td class=\"number\">";
  add(out, text);
  out += "</td>";
}

// The span an axis shows: the values' extent, widened when it is a single value.
bool extent(const std::vector<double>& values, double* lo, double* hi) {
  // Tells the first finite value, which sets both bounds, from later ones, which only widen them.
  // The caller's bounds need no starting value for that reason.
  bool any = false;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    if (!any) *lo = *hi = v;
    *lo = std::min(*lo, v);
    *hi = std::max(*hi, v);
    any = true;
  }
  // Without a finite value the bounds are left as they were, and the caller has to check the
  // result before using them.
  if (!any) return false;
  // Halves, so that values near the ends of a double's range keep a finite span.
  const double pad =
      *lo == *hi ? (*lo == 0 ? 1 : std::abs(*lo) * 0.05) : (*hi * 0.5 - *lo * 0.5) * 0.1;
  // The padding is a tenth of the half span, so 5% of the span at each end: 2 to 10 becomes 1.6 to
  // 10.4. A single 20 becomes 19 to 21, and a single 0 becomes -1 to 1. The bounds are then held
  // to the largest double, because padding a value near it could give infinity.
  const double most = std::numeric_limits<double>::max();
  *lo = std::max(*lo - pad, -most);
  *hi = std::min(*hi + pad, most);
  return true;
}

// A tick's label: with the axis's SI prefix where the quantity takes one (W, a
// parameter), the plain number where it does not (%, a count).
std::string tick_label(const Tick& t, const AxisTicks& axis, bool prefixed) {
  // An exponent of 0 needs no prefix, so either kind of axis can use the label as it is. Only a
  // scaled axis whose quantity takes no prefix goes on to the next line, which writes the whole
  // value, as the label alone would lack the scale factor.
  if (prefixed || axis.prefix_exponent == 0)
    return t.label + std::string(si_prefix(axis.prefix_exponent));
  return shortest_text(t.value);
}

// A chart's look: lines through the points, or bands stacked one on the other (each
// series adds to those before it) for parts of a whole.
enum class Look { kLines, kStacked };

// The legend's rows below the axis: each entry a swatch and its name, wrapped to the
// chart's width (the names' widths estimated at 6.6 px a character of 11 px text).
struct LegendEntry {
  // The left edge of the swatch in viewBox units, and the row counted from 0.
  double x = 0;
  int row = 0;
};

// Used both to reserve the chart's height and to draw the legend, so the two agree on the number
// of rows. In the power budget chart the first two names take 160 and 87.4 units and end at 311.4;
// the third needs 259, which would pass the limit of 428, so it starts row 1.
std::vector<LegendEntry> legend_layout(const std::vector<Series>& series) {
  std::vector<LegendEntry> entries;
  double x = kLeft;
  int row = 0;
  for (const Series& s : series) {
    // 14 for the swatch and its gap, the estimated text, then 14 before the next entry. The length
    // is in bytes, so a name with multi-byte characters is given more room than it needs.
    const double width = 14 + 6.6 * static_cast<double>(s.name.size()) + 14;
    // An entry at the start of a row stays there even if it is too wide, since moving it down
    // would only leave an empty row.
    if (x > kLeft && x + width > kWidth - kRight) {
      x = kLeft;
      ++row;
    }
    entries.push_back({x, row});
    x += width;
  }
  return entries;
}

// Where a look draws each series: for lines its own values (`from` unused); for stacked
// bands each value from `from` to `to`, the positive parts stacked up from zero and the
// negative ones down from it, in the series' order (a value not known adds nothing). The
// points stand at `to`.
struct Drawn {
  std::vector<double> from;
  std::vector<double> to;
};

// For one point with the values 3, unknown, 2 and -1, the stacked bands run 0 to 3, 3 to 3, 3 to 5
// and 0 to -1.
std::vector<Drawn> drawn_values(const std::vector<Series>& series, Look look) {
  std::vector<Drawn> drawn;
  const std::size_t n = series.empty() ? 0 : series.front().y.size();
  std::vector<double> up(n, 0.0);
  std::vector<double> down(n, 0.0);
  for (const Series& line : series) {
    // For lines this copy is the final result, NaN included. For stacked bands the loop below
    // overwrites each entry with a finite height.
    Drawn d{std::vector<double>(n, 0.0), line.y};
    if (look == Look::kStacked) {
      for (std::size_t k = 0; k < n; ++k) {
        const double v = std::isfinite(line.y[k]) ? line.y[k] : 0.0;
        // A reference to the running total on this value's side of zero. It must be read into
        // `from` before the value is added, since the old total is where this band starts.
        std::vector<double>& side = v < 0 ? down : up;
        d.from[k] = side[k];
        side[k] += v;
        d.to[k] = side[k];
      }
    }
    drawn.push_back(std::move(d));
  }
  return drawn;
}

// Leaves the svg element open; chart() closes it after the drawing. The font size of 11 set here
// is inherited by the labels and the legend, and legend_layout's width estimate relies on it.
void open_svg(std::string& out, const std::string& title, const std::string& unit, double height) {
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  append_coordinate(out, kWidth);
  out += ' ';
  append_coordinate(out, height);
  out += "\" role=\"img\" aria-label=\"";
  add(out, title);
  out += "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"11\">\n";
  out += "<text class=\"chart-title\" x=\"" + std::to_string(static_cast<int>(kLeft)) +
         "\" y=\"16\" font-size=\"13\" font-weight=\"bold\">";
  add(out, title);
  if (!unit.empty()) {
    out += " (";
    add(out, unit);
    out += ")";
  }
  out += "</text>\n";
}

// Positions from halves (the span of a double's whole range is finite so), kept inside
// the frame.
struct Frame {
  // The limits come from extent(), whose padding keeps the low and high ends apart for ordinary
  // values, so that the divisions below have a span to divide by.
  double x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;
  // std::clamp cannot be relied on for a NaN, so that is handled first and lands on the low edge.
  // No coordinate is then written as text that is not a number.
  static double inside(double v, double lo, double hi) {
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
  }
  // With x from 0 to 10, the value 5 lands at 64 + 0.5 * 364 = 246.
  double px(double v) const {
    const double w = kWidth - kLeft - kRight;
    return inside(kLeft + (v * 0.5 - x_lo * 0.5) / (x_hi * 0.5 - x_lo * 0.5) * w, kLeft, kLeft + w);
  }
  // SVG's y grows downwards, so the distance is measured from the top of the range: y_hi lies at
  // 28 and y_lo at 210.
  double py(double v) const {
    const double h = kHeight - kTop - kBottom;
    return inside(kTop + (y_hi * 0.5 - v * 0.5) / (y_hi * 0.5 - y_lo * 0.5) * h, kTop, kTop + h);
  }
};

// Called before the series are drawn: SVG paints in document order, so the background and the grid
// lines stay beneath the data.
void axes(std::string& out, const Frame& f, const std::string& unit, bool x_prefixed,
          const std::string& x_name) {
  const double plot_w = kWidth - kLeft - kRight;
  const double plot_h = kHeight - kTop - kBottom;
  out += "<rect x=\"" + std::to_string(static_cast<int>(kLeft)) + "\" y=\"" +
         std::to_string(static_cast<int>(kTop)) + "\" width=\"" +
         std::to_string(static_cast<int>(plot_w)) + "\" height=\"" +
         std::to_string(static_cast<int>(plot_h)) + "\" fill=\"#fbfbfb\" stroke=\"#999999\"/>\n";
  const AxisTicks yt = make_ticks(f.y_lo, f.y_hi, 6);
  for (const Tick& t : yt.ticks) {
    out += "<line x1=\"";
    append_coordinate(out, kLeft);
    out += "\" x2=\"";
    append_coordinate(out, kLeft + plot_w);
    out += "\" y1=\"";
    append_coordinate(out, f.py(t.value));
    out += "\" y2=\"";
    append_coordinate(out, f.py(t.value));
    out += "\" stroke=\"#e2e2e2\"/><text x=\"";
    append_coordinate(out, kLeft - 4);
    out += "\" y=\"";
    // Text is placed by its baseline; the 4 units down bring the middle of the digits about level
    // with the grid line.
    append_coordinate(out, f.py(t.value) + 4);
    out += "\" text-anchor=\"end\">";
    // Watts and seconds take an SI prefix on the y axis. Percentages and counts are written in
    // full.
    add(out, tick_label(t, yt, unit == "W" || unit == "s"));
    out += "</text>\n";
  }
  const AxisTicks xt = make_ticks(f.x_lo, f.x_hi, 6);
  for (const Tick& t : xt.ticks) {
    out += "<text x=\"";
    append_coordinate(out, f.px(t.value));
    out += "\" y=\"";
    append_coordinate(out, kTop + plot_h + 15);
    out += "\" text-anchor=\"middle\">";
    add(out, tick_label(t, xt, x_prefixed));
    out += "</text>\n";
  }
  out += "<text x=\"";
  append_coordinate(out, kLeft + plot_w / 2);
  out += "\" y=\"";
  append_coordinate(out, kHeight - 6);
  out += "\" text-anchor=\"middle\">";
  add(out, x_name);
  out += "</text>\n";
}

// The points of one series, each linked to its table's page, with its value as a title.
void points_of(std::string& out, const Frame& f, const Series& line, const std::vector<double>& y,
               const std::vector<double>& x, const std::vector<std::size_t>& order,
               const std::string& unit, const std::vector<const SweepPoint*>& points) {
  for (std::size_t k : order) {
    // In a stacked chart the order also holds points whose value is unknown, because their stacked
    // height is finite. The series' own value decides here, so that such a point gets no dot.
    if (!std::isfinite(line.y[k])) continue;
    const SweepPoint& p = *points[k];
    if (!p.link.empty()) {
      out += "<a href=\"";
      add(out, p.link);
      out += "\">";
    }
    out += "<circle cx=\"";
    append_coordinate(out, f.px(x[k]));
    out += "\" cy=\"";
    append_coordinate(out, f.py(y[k]));
    out += "\" r=\"3.5\" fill=\"" + line.colour + "\" stroke=\"#ffffff\"><title>";
    // The tooltip gives the series' own value, not the height the dot stands at, which in a
    // stacked chart includes the bands beneath it.
    add(out, p.name + ": " + line.name + " " +
                 (unit == "W" || unit == "s"
                      ? format_si(line.y[k], 4, unit)
                      : format_significant(line.y[k], 4) + (unit.empty() ? "" : " " + unit)));
    out += "</title></circle>";
    if (!p.link.empty()) out += "</a>";
    out += '\n';
  }
}

// The order holds known values only, so a missing point leaves no gap: its neighbours are joined
// by a straight line.
void polyline(std::string& out, const Frame& f, const std::vector<double>& x,
              const std::vector<double>& y, const std::vector<std::size_t>& order,
              const std::string& colour) {
  out += "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.2\" points=\"";
  for (std::size_t k : order) {
    append_coordinate(out, f.px(x[k]));
    out += ',';
    append_coordinate(out, f.py(y[k]));
    out += ' ';
  }
  out += "\"/>\n";
}

// A stacked band: from where the series starts (`below`) to where it ends (`top`).
void band(std::string& out, const Frame& f, const std::vector<double>& x,
          const std::vector<double>& below, const std::vector<double>& top,
          const std::vector<std::size_t>& order, const std::string& colour) {
  out += "<polygon fill=\"" + colour + "\" fill-opacity=\"0.45\" stroke=\"" + colour +
         "\" stroke-width=\"1\" points=\"";
  for (std::size_t k : order) {
    append_coordinate(out, f.px(x[k]));
    out += ',';
    append_coordinate(out, f.py(top[k]));
    out += ' ';
  }
  // The lower edge is followed backwards so that the outline goes round the band. Taken in the
  // same direction as the top it would cross itself.
  for (auto k = order.rbegin(); k != order.rend(); ++k) {
    append_coordinate(out, f.px(x[*k]));
    out += ',';
    append_coordinate(out, f.py(below[*k]));
    out += ' ';
  }
  out += "\"/>\n";
}

// Rows start 4 units below the chart and are 15 apart. With two rows the swatches stand at y 254
// and 269, and chart() has made the picture 250 + 30 + 4 = 284 high to hold them.
void legend(std::string& out, const std::vector<Series>& series) {
  const std::vector<LegendEntry> entries = legend_layout(series);
  for (std::size_t s = 0; s < series.size(); ++s) {
    const double y = kHeight + 4 + 15.0 * entries[s].row;
    out += "<rect x=\"";
    append_coordinate(out, entries[s].x);
    out += "\" y=\"";
    append_coordinate(out, y);
    out += "\" width=\"10\" height=\"10\" fill=\"" + series[s].colour + "\"/><text x=\"";
    append_coordinate(out, entries[s].x + 14);
    out += "\" y=\"";
    append_coordinate(out, y + 9);
    out += "\">";
    add(out, series[s].name);
    out += "</text>\n";
  }
}

// A chart of `series` against x; `note` says why there is nothing to show.
void chart(std::string& out, const std::string& title, const std::string& unit,
           const std::vector<Series>& series, const SweepX& x,
           const std::vector<const SweepPoint*>& points, Look look = Look::kLines,
           const std::string& note = "No result to show.") {
  const std::vector<Drawn> drawn = drawn_values(series, look);
  std::vector<double> all;
  bool any = false;
  for (std::size_t s = 0; s < series.size(); ++s) {
    for (std::size_t k = 0; k < drawn[s].to.size(); ++k) {
      // The test reads the series' own value, since the stacked height of an unknown one is finite
      // and would make an empty chart look as if it had data.
      if (!std::isfinite(series[s].y[k]) || !std::isfinite(x.x[k])) continue;
      all.push_back(drawn[s].to[k]);
      any = true;
    }
  }
  // Bands start from zero, so the axis has to include it even when the stacked tops are all far
  // above.
  if (look == Look::kStacked && any) all.push_back(0.0);
  Frame f;
  out += "<figure class=\"chart\">\n";
  // With nothing to draw the figure still appears, holding its title and the note in place of a
  // picture.
  if (!any || !extent(all, &f.y_lo, &f.y_hi) || !extent(x.x, &f.x_lo, &f.x_hi)) {
    out += "<figcaption class=\"chart-title\">";
    add(out, unit.empty() ? title : title + " (" + unit + ")");
    out += "</figcaption><p class=\"none\">";
    add(out, note);
    out += "</p></figure>\n";
    return;
  }
  // A single series gets no legend and no extra height.
  const std::size_t rows =
      series.size() > 1 ? static_cast<std::size_t>(legend_layout(series).back().row) + 1 : 0;
  open_svg(out, title, unit, kHeight + 15.0 * static_cast<double>(rows) + (rows > 0 ? 4 : 0));
  axes(out, f, unit, true, x.name);
  for (std::size_t s = 0; s < series.size(); ++s) {
    // The line through the points in the order of x.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < x.x.size(); ++k) {
      // For stacked bands this is true at unknown values too, so the bands of all series have
      // corners at the same x and meet without gaps. A line leaves unknown points out.
      const bool known =
          look == Look::kStacked ? std::isfinite(drawn[s].to[k]) : std::isfinite(series[s].y[k]);
      if (std::isfinite(x.x[k]) && known) order.push_back(k);
    }
    // Results come in the sweep's order, which need not be that of x; unsorted, a line would run
    // back and forth. Points with equal x keep the sweep's order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return x.x[a] < x.x[b]; });
    // A single point has no line or band and shows as its dot alone.
    if (look == Look::kStacked && order.size() > 1) {
      band(out, f, x.x, drawn[s].from, drawn[s].to, order, series[s].colour);
    } else if (order.size() > 1) {
      polyline(out, f, x.x, drawn[s].to, order, series[s].colour);
    }
    points_of(out, f, series[s], drawn[s].to, x.x, order, unit, points);
  }
  if (rows > 0) legend(out, series);
  out += "</svg>\n</figure>\n";
}

// Keeps the order and length of `shown`, which is what lets the charts match values to points by
// index. It takes a plain function pointer, so the lambdas passed to it cannot capture.
std::vector<double> values_of(const std::vector<const SweepPoint*>& shown,
                              double (*get)(const SweepPoint&)) {
  std::vector<double> y;
  y.reserve(shown.size());
  for (const SweepPoint* p : shown) y.push_back(get(*p));
  return y;
}

bool any_finite(const std::vector<double>& values) {
  return std::any_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The phases' colours as the breakdown's charts draw them, and their names.
std::vector<Series> phase_series(const std::vector<const SweepPoint*>& shown, bool low) {
  // One series a phase in the order of kPhases, which also indexes the points' phase arrays. That
  // order is the order of stacking, the first phase lying next to zero.
  std::vector<Series> series;
  for (std::size_t ph = 0; ph < kPhaseCount; ++ph) {
    Series s{std::string(phase_name(kPhases[ph])), phase_colour(kPhases[ph]), {}};
    for (const SweepPoint* p : shown)
      s.y.push_back(low ? p->low_side_phase_w[ph] : p->high_side_phase_w[ph]);
    series.push_back(std::move(s));
  }
  return series;
}

// Most charts are requested without checking for data, because chart() prints the note when no
// value is known. The gate series and the chart of turn-ons are tested here and left out instead.
void charts(std::string& out, const std::vector<const SweepPoint*>& shown, const SweepX& x) {
  const double nan = std::nan("");
  const char* const no_bus = "Not measured: the tables hold no bus current (ibus).";
  const char* const no_breakdown = "Not measured: the run has no --breakdown.";
  chart(out, "Efficiency", "%",
        {{"efficiency", "#2b7a2b",
          values_of(shown, [](const SweepPoint& p) { return p.efficiency_percent; })}},
        x, shown, Look::kLines, no_bus);
  chart(out, "Power budget", "W",
        {{"switches' conduction", "#1f5fa8",
          values_of(shown, [](const SweepPoint& p) { return p.switch_conduction_w; })},
         {"switching", "#c4451c",
          values_of(shown, [](const SweepPoint& p) { return p.switching_w; })},
         {"rest (magnetics, rectifier, wiring)", "#8a8a8a",
          values_of(shown, [](const SweepPoint& p) { return p.rest_w; })}},
        x, shown, Look::kStacked, no_bus);
  chart(out, "Switch loss", "W",
        {{"low side", "#1f5fa8",
          values_of(shown, [](const SweepPoint& p) { return p.low_side_loss_w; })},
         {"high side", "#c4451c",
          values_of(shown, [](const SweepPoint& p) { return p.high_side_loss_w; })}},
        x, shown);
  chart(out, "Low-side switch loss by phase", "W", phase_series(shown, true), x, shown,
        Look::kStacked, no_breakdown);
  chart(out, "High-side switch loss by phase", "W", phase_series(shown, false), x, shown,
        Look::kStacked, no_breakdown);
  chart(out, "Load power", "W",
        {{"load", "#2b7a2b", values_of(shown, [](const SweepPoint& p) { return p.load_power_w; })}},
        x, shown);
  chart(out, "Switching loss", "%",
        {{"switching loss", "#7a3b9a",
          values_of(shown, [](const SweepPoint& p) { return p.switching_loss_percent; })}},
        x, shown);
  // How far each design is from losing zero-voltage switching: each switch's mean turn-on
  // voltage and its shortest ZVS margin.
  chart(out, "Turn-on voltage", "% of the bus",
        {{"low side", "#1f5fa8",
          values_of(shown, [](const SweepPoint& p) { return p.low_turn_on_percent; })},
         {"high side", "#c4451c",
          values_of(shown, [](const SweepPoint& p) { return p.high_turn_on_percent; })}},
        x, shown, Look::kLines, no_breakdown);
  chart(out, "Shortest ZVS margin", "s",
        {{"low side", "#1f5fa8",
          values_of(shown, [](const SweepPoint& p) { return p.low_zvs_margin_s; })},
         {"high side", "#c4451c",
          values_of(shown, [](const SweepPoint& p) { return p.high_zvs_margin_s; })}},
        x, shown, Look::kLines,
        "Not measured: no zero-voltage turn-on, or the run has no --breakdown.");
  std::vector<Series> dead = {
      {"node falling", "#1f5fa8",
       values_of(shown, [](const SweepPoint& p) { return p.falling_transition_s; })},
      {"node rising", "#c4451c",
       values_of(shown, [](const SweepPoint& p) { return p.rising_transition_s; })}};
  // The unary plus turns each lambda into a function pointer. Without it the two tuples would have
  // different types and could not stand in one braced list.
  for (auto [name, colour, get] :
       {std::tuple{"gates, high off to low on", "#6f9fd8",
                   +[](const SweepPoint& p) { return p.high_off_to_low_on_s; }},
        std::tuple{"gates, low off to high on", "#e08a6a",
                   +[](const SweepPoint& p) { return p.low_off_to_high_on_s; }}}) {
    std::vector<double> y = values_of(shown, get);
    // Left out when no result has the value, so that the legend names no series without data.
    if (any_finite(y)) dead.push_back({name, colour, std::move(y)});
  }
  chart(out, "Dead time", "s", dead, x, shown, Look::kLines, no_breakdown);
  std::vector<double> hard;
  std::vector<double> partial;
  hard.reserve(shown.size());
  partial.reserve(shown.size());
  for (const SweepPoint* p : shown) {
    // A count that is absent becomes NaN, while a count of 0 remains a value and is plotted.
    hard.push_back(p->hard_turn_ons ? static_cast<double>(*p->hard_turn_ons) : nan);
    partial.push_back(p->partial_turn_ons ? static_cast<double>(*p->partial_turn_ons) : nan);
  }
  if (any_finite(hard)) {
    chart(
        out, "Hard and partial turn-ons", "",
        {{"hard, both switches", "#8a6d00", hard}, {"partial, both switches", "#b07cc6", partial}},
        x, shown);
  }
}

}  // namespace

// The name is not checked against the sweep's parameters here; sweep_x does that. The two power
// names are matched first, so a parameter with one of those names cannot be chosen through this.
SweepAxis sweep_axis(const std::string& name) {
  SweepAxis axis;
  if (name.empty()) return axis;
  if (name == "load_power_w") {
    axis.kind = SweepAxis::Kind::kLoadPower;
  } else if (name == "input_power_w") {
    axis.kind = SweepAxis::Kind::kInputPower;
  } else {
    axis.kind = SweepAxis::Kind::kParameter;
    axis.parameter = name;
  }
  return axis;
}

// Fills one x for each successful point, in input order. It fails only for a named parameter the
// sweep does not have; `out` is then left reset and `error` holds the message.
bool sweep_x(const SweepReportInput& input, SweepX* out, std::string* error) {
  *out = SweepX();
  std::vector<const SweepPoint*> shown;
  for (const SweepPoint& p : input.points) {
    if (p.ok) shown.push_back(&p);
  }
  auto figure = [&](double SweepPoint::*member, const char* name) {
    for (const SweepPoint* p : shown) out->x.push_back(p->*member);
    out->name = std::string(name) + " (W)";
    out->watts = true;
  };
  switch (input.axis.kind) {
    case SweepAxis::Kind::kLoadPower:
      figure(&SweepPoint::load_power_w, "load power");
      return true;
    case SweepAxis::Kind::kInputPower:
      figure(&SweepPoint::input_power_w, "input power");
      return true;
    case SweepAxis::Kind::kParameter: {
      const auto at = std::find(input.parameter_names.begin(), input.parameter_names.end(),
                                input.axis.parameter);
      if (at == input.parameter_names.end()) {
        *error = "--sweep-x " + input.axis.parameter +
                 ": no such parameter (load_power_w, input_power_w or one of the sweep's)";
        return false;
      }
      const auto k = static_cast<std::size_t>(at - input.parameter_names.begin());
      for (const SweepPoint* p : shown) {
        // A point with no number for this parameter still takes its place as NaN. Dropping it
        // would shift later x values onto the wrong points.
        out->x.push_back(k < p->numbers.size() && p->numbers[k] ? *p->numbers[k] : std::nan(""));
      }
      out->name = input.axis.parameter;
      return true;
    }
    case SweepAxis::Kind::kDefault:
      break;
  }
  // One finite load other than zero is enough to choose the load power. Where all loads are zero
  // or unknown, that axis would not tell the results apart.
  const bool loads = std::any_of(shown.begin(), shown.end(), [](const SweepPoint* p) {
    return std::isfinite(p->load_power_w) && p->load_power_w != 0.0;
  });
  if (loads) {
    figure(&SweepPoint::load_power_w, "load power");
    return true;
  }
  // chart_parameter returns an index only if every successful point has a number there, which is
  // why the next step dereferences without a test. Otherwise results are numbered from 1.
  const std::optional<std::size_t> along = chart_parameter(input);
  for (std::size_t k = 0; k < shown.size(); ++k)
    out->x.push_back(along ? *shown[k]->numbers[*along] : static_cast<double>(k + 1));
  out->name = along ? input.parameter_names[*along] : "result (in order)";
  return true;
}

std::optional<std::size_t> chart_parameter(const SweepReportInput& input) {
  for (std::size_t k = 0; k < input.parameter_names.size(); ++k) {
    // Starts false so that a sweep with no successful point yields no parameter, rather than the
    // first one by default.
    bool every = false;
    for (const SweepPoint& p : input.points) {
      if (!p.ok) continue;
      every = k < p.numbers.size() && p.numbers[k].has_value();
      if (!every) break;
    }
    // The first match wins. If the first parameter is text in some successful result and the
    // second a number in all of them, the answer is 1. Failed results have no say.
    if (every) return k;
  }
  return std::nullopt;
}

namespace {

// The page's head and its header: the count of results and of failures.
void add_head(std::string& out, const SweepReportInput& input, std::size_t failures) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>Switch losses across a sweep";
  if (!input.title.empty()) {
    out += ": ";
    add(out, input.title);
  }
  out += "</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<main>\n";
  out += "<header>\n<h1>Switch losses across the sweep</h1>\n<p class=\"sweep-name\">";
  // The total includes the failed results: three tables of which one failed read "3 results, 1
  // failed".
  out += std::to_string(input.points.size()) + (input.points.size() == 1 ? " result" : " results");
  if (failures > 0) out += ", " + std::to_string(failures) + " failed";
  if (!input.title.empty()) {
    out += "; sweep file ";
    add(out, input.title);
  }
  out += "</p>\n</header>\n";
}

// The charts, over the successful results, against the axis of --sweep-x. True when the
// results carry a breakdown.
bool add_charts(std::string& out, const SweepReportInput& input) {
  // Filtered in the same way and order as in sweep_x, so that this list and the x values line up.
  std::vector<const SweepPoint*> shown;
  for (const SweepPoint& p : input.points) {
    if (p.ok) shown.push_back(&p);
  }
  SweepX x;
  std::string axis_error;
  if (!sweep_x(input, &x, &axis_error)) {
    // The shell refuses an unknown parameter before the sweep; here the order stands in.
    x.x.clear();
    for (std::size_t k = 0; k < shown.size(); ++k) x.x.push_back(static_cast<double>(k + 1));
    x.name = "result (in order)";
  }
  out += "<section>\n<h2>Charts</h2>\n<div class=\"charts\">\n";
  charts(out, shown, x);
  out += "</div>\n</section>\n";
  // One result with a count of hard turn-ons is enough to give the table its breakdown column.
  return std::any_of(shown.begin(), shown.end(),
                     [](const SweepPoint* p) { return p->hard_turn_ons.has_value(); });
}

// One row of the results' table: the name (linked to its own page), the parameters, the
// figures or "failed".
void add_result_row(std::string& out, const SweepReportInput& input, const SweepPoint& p,
                    bool breakdown, bool budget) {
  out += p.ok ? "<tr><td class=\"name\">" : "<tr class=\"failed\"><td class=\"name\">";
  if (!p.link.empty()) {
    out += "<a href=\"";
    add(out, p.link);
    out += "\">";
  }
  add(out, p.name);
  if (!p.link.empty()) out += "</a>";
  out += "</td>";
  for (std::size_t k = 0; k < input.parameter_names.size(); ++k) {
    // A result with fewer values than there are parameters gets empty cells, which keeps the later
    // columns under their headings.
    const std::string value = k < p.values.size() ? p.values[k] : std::string();
    // The number only decides the alignment; the cell shows the parameter's text as it was given.
    if (k < p.numbers.size() && p.numbers[k]) {
      number_cell(out, value);
    } else {
      out += "<td>";
      add(out, value);
      out += "</td>";
    }
  }
  if (!p.ok) {
    // The cell spans the columns after the parameters: four figures and the warnings, one more
    // with a breakdown and two more with a budget, so 8 with both. It has to follow any change to
    // the header in add_results.
    out += "<td colspan=\"" + std::to_string(5 + (breakdown ? 1 : 0) + (budget ? 2 : 0)) +
           "\">failed</td></tr>\n";
    return;
  }
  number_cell(out, format_si(p.low_side_loss_w, 4, "W"));
  number_cell(out, format_si(p.high_side_loss_w, 4, "W"));
  number_cell(out, format_si(p.load_power_w, 4, "W"));
  number_cell(out, format_significant(p.switching_loss_percent, 4) + " %");
  if (budget) {
    // The column exists if some result has an input power; one without it gets an empty cell.
    number_cell(out, std::isfinite(p.input_power_w) ? format_si(p.input_power_w, 4, "W") : "");
    number_cell(out, std::isfinite(p.efficiency_percent)
                         ? format_significant(p.efficiency_percent, 4) + " %"
                         : "");
  }
  if (breakdown) number_cell(out, p.hard_turn_ons ? std::to_string(*p.hard_turn_ons) : "");
  number_cell(out, std::to_string(p.warnings));
  out += "</tr>\n";
}

// The two flags settle the optional columns once, for the header and for each row, so both have
// the same cells.
void add_results(std::string& out, const SweepReportInput& input, bool breakdown) {
  const bool budget =
      std::any_of(input.points.begin(), input.points.end(),
                  [](const SweepPoint& p) { return p.ok && std::isfinite(p.input_power_w); });
  out += "<section>\n<h2>Results</h2>\n<table class=\"results\">\n<thead><tr><th>table</th>";
  for (const std::string& name : input.parameter_names) {
    out += "<th>";
    add(out, name);
    out += "</th>";
  }
  out +=
      "<th>low-side loss</th><th>high-side loss</th><th>load power</th>"
      "<th>switching loss</th>";
  if (budget) out += "<th>input power</th><th>efficiency</th>";
  if (breakdown) out += "<th>hard turn-ons</th>";
  out += "<th>warnings</th></tr></thead>\n<tbody>\n";
  for (const SweepPoint& p : input.points) add_result_row(out, input, p, breakdown, budget);
  out += "</tbody>\n</table>\n</section>\n";
}

// The failed tables with their messages, and the page's end.
void add_failures_and_end(std::string& out, const SweepReportInput& input, std::size_t failures) {
  out += "<section class=\"failed-list\">\n<h2>Failed tables</h2>\n";
  if (failures == 0) {
    out += "<p class=\"none\">Every table was analysed.</p>\n";
  } else {
    out += "<ul>\n";
    for (const SweepPoint& p : input.points) {
      if (p.ok) continue;
      out += "<li>";
      // Only the message is written, so the list names the table only where the message does.
      add(out, p.error);
      out += "</li>\n";
    }
    out += "</ul>\n";
  }
  out += "</section>\n";
  if (!input.program.empty()) {
    out += "<footer>Written by ";
    add(out, input.program);
    out += ".</footer>\n";
  }
  // Closes the main, body and html elements that add_head opened.
  out += "</main>\n</body>\n</html>\n";
}

}  // namespace

std::string render_sweep_report(const SweepReportInput& input) {
  std::size_t failures = 0;
  for (const SweepPoint& p : input.points) failures += !p.ok;
  std::string out;
  add_head(out, input, failures);
  // The order of these calls is the order of the page, and the table needs the flag that drawing
  // the charts returns.
  const bool breakdown = add_charts(out, input);
  add_results(out, input, breakdown);
  add_failures_and_end(out, input, failures);
  return out;
}

}  // namespace rerorev
