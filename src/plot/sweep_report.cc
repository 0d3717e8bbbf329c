/*
 * Turns the results of a sweep into one HTML page held in a string, with the style sheet and the
 * SVG charts written inline. render_sweep_report counts the failures, then has the head, the
 * charts, the results' table and the list of failures appended to the same string in page order.
 * The charts come before the table because drawing them also settles whether the results carry a
 * breakdown, which decides the table's columns. Charts show successful results only, while the
 * table has a row for each result, failed or not. Text taken from the input is escaped on its way
 * into the page, and missing numbers travel as NaN and are left out when drawing.
 */
#include "plot/sweep_report.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "plot/escape.h"
#include "plot/number_format.h"
#include "plot/ticks.h"
#include "util/shortest.h"

namespace rerorev {
namespace {

// Goes into the style element verbatim, not through add(): HTML doesn't decode entities there, so
// an escaped quote around a font name would break the rule. The text must therefore never contain
// a closing style tag. The print rules fix two charts per row and keep a chart or a table row from
// being split across pages.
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
td { overflow-wrap: anywhere; }
td.name { word-break: break-all; min-width: 10em; }
th { background: #f0f0f0; }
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

// Chart geometry in viewBox units, not pixels, since the style sheet stretches each SVG to its
// grid cell. The margins hold the title above, the y labels on the left and the x labels with the
// axis name below, which leaves a frame of 440 - 64 - 12 = 364 by 250 - 28 - 40 = 182.
constexpr double kWidth = 440;
constexpr double kHeight = 250;
constexpr double kLeft = 64;
constexpr double kRight = 12;
constexpr double kTop = 28;
constexpr double kBottom = 40;

// One line of a chart. y runs parallel to the x and points passed to chart(), which indexes all
// three with the same k, so a missing value must be kept as NaN and not dropped. The colour is
// written into attributes unescaped, so it has to stay a plain literal.
struct Series {
  std::string name;
  std::string colour;
  std::vector<double> y;  // one per point; NaN where the point has none
};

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
  // Values that are not finite are skipped. With none left the result is false and *lo and *hi
  // keep what the caller put there, so they mean something only after true.
  bool any = false;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    // The first finite value seeds both ends, so the caller's initial zeros never widen the span.
    if (!any) *lo = *hi = v;
    *lo = std::min(*lo, v);
    *hi = std::max(*hi, v);
    any = true;
  }
  if (!any) return false;
  // Halves, so that values near the ends of a double's range keep a finite span.
  const double pad =
      *lo == *hi ? (*lo == 0 ? 1 : std::abs(*lo) * 0.05) : (*hi * 0.5 - *lo * 0.5) * 0.1;
  // The padding could carry an end past the largest double to infinity, which would spoil the
  // positions computed from it. Examples: 2 and 10 pad by (5 - 1) * 0.1 = 0.4 to 1.6 and 10.4; a
  // lone 20 pads by 1 to 19 and 21; a lone 0 gives -1 to 1.
  const double most = std::numeric_limits<double>::max();
  *lo = std::max(*lo - pad, -most);
  *hi = std::min(*hi + pad, most);
  return true;
}

// A tick's label: with the axis's SI prefix where the quantity takes one (W, a
// parameter), the plain number where it does not (%, a count).
std::string tick_label(const Tick& t, const AxisTicks& axis, bool prefixed) {
  // The tick's own label is scaled by the axis's prefix, so it can stand alone only when that
  // exponent is 0. Otherwise the label needs the prefix, or the unscaled value has to be written
  // instead.
  if (prefixed || axis.prefix_exponent == 0)
    return t.label + std::string(si_prefix(axis.prefix_exponent));
  return shortest_text(t.value);
}

// Appends one figure. Each series' y, x and points must have the same length, and points must be
// non-null. Both axes are fitted to the finite values first, then frame, ticks, lines, circles and
// legend are written; SVG paints in document order, so the later ones lie on top.
void chart(std::string& out, const std::string& title, const std::string& unit,
           const std::vector<Series>& series, const std::vector<double>& x,
           const std::string& x_name, const std::vector<const SweepPoint*>& points) {
  // The series are pooled to get a single y scale, so that their heights can be compared.
  std::vector<double> all;
  for (const Series& s : series) all.insert(all.end(), s.y.begin(), s.y.end());
  double y_lo = 0;
  double y_hi = 0;
  double x_lo = 0;
  double x_hi = 0;
  out += "<figure class=\"chart\">\n";
  // With no finite value on either axis there is no scale to draw on. The figure is still written
  // with its title, so the chart keeps its place in the grid.
  if (!extent(all, &y_lo, &y_hi) || !extent(x, &x_lo, &x_hi)) {
    out += "<figcaption>";
    add(out, title);
    out += "</figcaption><p class=\"none\">No result to show.</p></figure>\n";
    return;
  }
  const double plot_w = kWidth - kLeft - kRight;
  const double plot_h = kHeight - kTop - kBottom;
  // Positions from halves (the span of a double's whole range is finite so), kept inside
  // the frame.
  auto inside = [](double v, double lo, double hi) {
    // NaN arises as 0 / 0 when the span is too small for its halves to differ. std::clamp would
    // hand it through into the SVG, so it is caught first and put at the low edge.
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
  };
  auto px = [&](double v) {
    return inside(kLeft + (v * 0.5 - x_lo * 0.5) / (x_hi * 0.5 - x_lo * 0.5) * plot_w, kLeft,
                  kLeft + plot_w);
  };
  // SVG's y grows downwards, hence the distance from y_hi. On an axis from 1.6 to 10.4 the value
  // 10 lands at 28 + (5.2 - 5) / (5.2 - 0.8) * 182, about 36.3, just under the top edge.
  auto py = [&](double v) {
    return inside(kTop + (y_hi * 0.5 - v * 0.5) / (y_hi * 0.5 - y_lo * 0.5) * plot_h, kTop,
                  kTop + plot_h);
  };
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  append_coordinate(out, kWidth);
  out += ' ';
  append_coordinate(out, kHeight);
  out += "\" role=\"img\" aria-label=\"";
  add(out, title);
  out += "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"11\">\n";
  out += "<text x=\"" + std::to_string(static_cast<int>(kLeft)) +
         "\" y=\"16\" font-size=\"13\" font-weight=\"bold\">";
  add(out, title);
  if (!unit.empty()) {
    out += " (";
    add(out, unit);
    out += ")";
  }
  out += "</text>\n";
  out += "<rect x=\"" + std::to_string(static_cast<int>(kLeft)) + "\" y=\"" +
         std::to_string(static_cast<int>(kTop)) + "\" width=\"" +
         std::to_string(static_cast<int>(plot_w)) + "\" height=\"" +
         std::to_string(static_cast<int>(plot_h)) + "\" fill=\"#fbfbfb\" stroke=\"#999999\"/>\n";
  const AxisTicks yt = make_ticks(y_lo, y_hi, 6);
  for (const Tick& t : yt.ticks) {
    out += "<line x1=\"";
    append_coordinate(out, kLeft);
    out += "\" x2=\"";
    append_coordinate(out, kLeft + plot_w);
    out += "\" y1=\"";
    append_coordinate(out, py(t.value));
    out += "\" y2=\"";
    append_coordinate(out, py(t.value));
    out += "\" stroke=\"#e2e2e2\"/><text x=\"";
    append_coordinate(out, kLeft - 4);
    out += "\" y=\"";
    append_coordinate(out, py(t.value) + 4);
    out += "\" text-anchor=\"end\">";
    // Only watts take an SI prefix on the y axis; in front of % or ns one would read as nonsense,
    // and a count has no unit to carry it.
    add(out, tick_label(t, yt, unit == "W"));
    out += "</text>\n";
  }
  const AxisTicks xt = make_ticks(x_lo, x_hi, 7);
  for (const Tick& t : xt.ticks) {
    out += "<text x=\"";
    append_coordinate(out, px(t.value));
    out += "\" y=\"";
    append_coordinate(out, kTop + plot_h + 15);
    out += "\" text-anchor=\"middle\">";
    add(out, tick_label(t, xt, true));
    out += "</text>\n";
  }
  out += "<text x=\"";
  append_coordinate(out, kLeft + plot_w / 2);
  out += "\" y=\"";
  append_coordinate(out, kHeight - 6);
  out += "\" text-anchor=\"middle\">";
  add(out, x_name);
  out += "</text>\n";
  for (std::size_t s = 0; s < series.size(); ++s) {
    const Series& line = series[s];
    // The line through the points in the order of x.
    std::vector<std::size_t> order;
    // Dropping the non-finite pairs also keeps NaN out of the sort, whose comparison would not be
    // a valid ordering with it. The line then runs straight from one neighbour of a missing point
    // to the other.
    for (std::size_t k = 0; k < x.size(); ++k)
      if (std::isfinite(x[k]) && std::isfinite(line.y[k])) order.push_back(k);
    // Stable, so results that share an x, as when a second parameter varies too, stay in input
    // order and are joined by a vertical stroke.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    // A single point has no line to draw; its circle below still shows it.
    if (order.size() > 1) {
      out +=
          "<polyline fill=\"none\" stroke=\"" + line.colour + "\" stroke-width=\"1.2\" points=\"";
      for (std::size_t k : order) {
        append_coordinate(out, px(x[k]));
        out += ',';
        append_coordinate(out, py(line.y[k]));
        out += ' ';
      }
      out += "\"/>\n";
    }
    // Drawn after the line so that the circles cover it. Each is wrapped in a link when the point
    // has one, and its title element gives the name and the unscaled value on hover.
    for (std::size_t k : order) {
      const SweepPoint& p = *points[k];
      if (!p.link.empty()) {
        out += "<a href=\"";
        add(out, p.link);
        out += "\">";
      }
      out += "<circle cx=\"";
      append_coordinate(out, px(x[k]));
      out += "\" cy=\"";
      append_coordinate(out, py(line.y[k]));
      out += "\" r=\"3.5\" fill=\"" + line.colour + "\" stroke=\"#ffffff\"><title>";
      add(out, p.name + ": " + shortest_text(line.y[k]) + (unit.empty() ? "" : " " + unit));
      out += "</title></circle>";
      if (!p.link.empty()) out += "</a>";
      out += '\n';
    }
    // A lone series needs no legend, as the chart's title names it. Entries sit inside the frame
    // 120 units apart, so the first two start at 72 and 192, and a longer name would run into the
    // next entry.
    if (series.size() > 1) {
      const double lx = kLeft + 8 + static_cast<double>(s) * 120;
      out += "<rect x=\"";
      append_coordinate(out, lx);
      out += "\" y=\"";
      append_coordinate(out, kTop + 6);
      out += "\" width=\"10\" height=\"10\" fill=\"" + line.colour + "\"/><text x=\"";
      append_coordinate(out, lx + 14);
      out += "\" y=\"";
      append_coordinate(out, kTop + 15);
      out += "\">";
      add(out, line.name);
      out += "</text>\n";
    }
  }
  out += "</svg>\n</figure>\n";
}

}  // namespace

// Index of the first parameter that has a number in every successful result, or nothing if there
// is none. Failed results are skipped, so one without numbers doesn't rule a parameter out. With a
// text parameter first and a numeric one second, the answer is 1.
std::optional<std::size_t> chart_parameter(const SweepReportInput& input) {
  for (std::size_t k = 0; k < input.parameter_names.size(); ++k) {
    // Starts false, so that with no successful result at all no parameter is chosen.
    bool every = false;
    for (const SweepPoint& p : input.points) {
      if (!p.ok) continue;
      every = k < p.numbers.size() && p.numbers[k].has_value();
      if (!every) break;
    }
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
  // The one block added without escaping besides the fixed markup; see kStyle.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<main>\n";
  out += "<header>\n<h1>Switch losses across the sweep</h1>\n<p class=\"sweep-name\">";
  out += std::to_string(input.points.size()) + (input.points.size() == 1 ? " result" : " results");
  if (failures > 0) out += ", " + std::to_string(failures) + " failed";
  if (!input.title.empty()) {
    out += "; sweep file ";
    add(out, input.title);
  }
  out += "</p>\n</header>\n";
}

// The charts, over the successful results, against the first parameter that is a number in
// every one (else their order). True when the results carry a breakdown.
bool add_charts(std::string& out, const SweepReportInput& input) {
  const std::optional<std::size_t> along = chart_parameter(input);
  // shown, x and the lists made by values() are all built over the successful results in the same
  // order, which gives chart() the matching lengths it relies on.
  std::vector<const SweepPoint*> shown;
  std::vector<double> x;
  for (std::size_t k = 0; k < input.points.size(); ++k) {
    const SweepPoint& p = input.points[k];
    if (!p.ok) continue;
    shown.push_back(&p);
    // The dereference relies on chart_parameter having found this number in every successful
    // result. Without such a parameter x is the place in the full input counted from 1, failures
    // included: if the second of three failed, the others stand at 1 and 3.
    x.push_back(along ? *p.numbers[*along] : static_cast<double>(k + 1));
  }
  const std::string x_name = along ? input.parameter_names[*along] : "result (in order)";
  auto values = [&](auto get) {
    std::vector<double> y;
    y.reserve(shown.size());
    for (const SweepPoint* p : shown) y.push_back(get(*p));
    return y;
  };
  const double nan = std::nan("");
  out += "<section>\n<h2>Charts</h2>\n<div class=\"charts\">\n";
  chart(out, "Switch loss", "W",
        {{"low side", "#1f5fa8", values([](const SweepPoint& p) { return p.low_side_loss_w; })},
         {"high side", "#c4451c", values([](const SweepPoint& p) { return p.high_side_loss_w; })}},
        x, x_name, shown);
  chart(out, "Load power", "W",
        {{"load", "#2b7a2b", values([](const SweepPoint& p) { return p.load_power_w; })}}, x,
        x_name, shown);
  chart(out, "Switching loss", "%", {{"switching loss", "#7a3b9a", values([](const SweepPoint& p) {
                                        return p.switching_loss_percent;
                                      })}},
        x, x_name, shown);
  // One result with a count is enough to bring in the breakdown's charts and the table's extra
  // column. Results without one give NaN here and an empty cell there.
  const bool breakdown = std::any_of(
      shown.begin(), shown.end(), [](const SweepPoint* p) { return p->hard_turn_ons.has_value(); });
  if (breakdown) {
    chart(out, "Hard and partial turn-ons", "",
          {{"hard, both switches", "#8a6d00", values([&](const SweepPoint& p) {
              return p.hard_turn_ons ? static_cast<double>(*p.hard_turn_ons) : nan;
            })},
           {"partial, both switches", "#b07cc6", values([&](const SweepPoint& p) {
              return p.partial_turn_ons ? static_cast<double>(*p.partial_turn_ons) : nan;
            })}},
          x, x_name, shown);
    // How far each design is from losing zero-voltage switching.
    chart(
        out, "Turn-on voltage", "% of the bus",
        {{"low side", "#1f5fa8", values([](const SweepPoint& p) { return p.low_turn_on_percent; })},
         {"high side", "#c4451c",
          values([](const SweepPoint& p) { return p.high_turn_on_percent; })}},
        x, x_name, shown);
    chart(out, "Shortest ZVS margin", "ns",
          {{"low side", "#1f5fa8",
            values([](const SweepPoint& p) { return p.low_zvs_margin_s * 1e9; })},
           {"high side", "#c4451c",
            values([](const SweepPoint& p) { return p.high_zvs_margin_s * 1e9; })}},
          x, x_name, shown);
  }
  out += "</div>\n</section>\n";
  return breakdown;
}

// One row of the results' table: the name (linked to its own page), the parameters, the
// figures or "failed".
void add_result_row(std::string& out, const SweepReportInput& input, const SweepPoint& p,
                    bool breakdown) {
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
    // A result may hold fewer values than there are parameters. An empty cell is still written, so
    // the figures after it stay under their headings.
    const std::string value = k < p.values.size() ? p.values[k] : std::string();
    // The number only decides the alignment; the text shown is the value as given, so its notation
    // is kept.
    if (k < p.numbers.size() && p.numbers[k]) {
      number_cell(out, value);
    } else {
      out += "<td>";
      add(out, value);
      out += "</td>";
    }
  }
  if (!p.ok) {
    // Spans all the figure columns: low side, high side, load power, switching loss and warnings
    // make 5, and the hard turn-ons make 6. It must change along with the headings in add_results.
    out += "<td colspan=\"" + std::to_string(breakdown ? 6 : 5) + "\">failed</td></tr>\n";
    return;
  }
  number_cell(out, format_si(p.low_side_loss_w, 6, "W"));
  number_cell(out, format_si(p.high_side_loss_w, 6, "W"));
  number_cell(out, format_si(p.load_power_w, 6, "W"));
  number_cell(out, format_significant(p.switching_loss_percent, 6) + " %");
  if (breakdown) number_cell(out, p.hard_turn_ons ? std::to_string(*p.hard_turn_ons) : "");
  number_cell(out, std::to_string(p.warnings));
  out += "</tr>\n";
}

// The headings here and the cells in add_result_row must agree in number and order. Both take the
// same breakdown flag for the optional column, which is why it is passed in and not worked out per
// row.
void add_results(std::string& out, const SweepReportInput& input, bool breakdown) {
  out += "<section>\n<h2>Results</h2>\n<table class=\"results\">\n<thead><tr><th>table</th>";
  for (const std::string& name : input.parameter_names) {
    out += "<th>";
    add(out, name);
    out += "</th>";
  }
  out +=
      "<th>low-side loss</th><th>high-side loss</th><th>load power</th>"
      "<th>switching loss</th>";
  if (breakdown) out += "<th>hard turn-ons</th>";
  out += "<th>warnings</th></tr></thead>\n<tbody>\n";
  for (const SweepPoint& p : input.points) add_result_row(out, input, p, breakdown);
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
      // The table's row says only "failed"; the reason is given here.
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
  out += "</main>\n</body>\n</html>\n";
}

}  // namespace

// Returns the whole page. An empty input still gives a complete one: charts with a note in place
// of a drawing, a table with headings only and no failures listed.
std::string render_sweep_report(const SweepReportInput& input) {
  std::size_t failures = 0;
  // A bool adds as 0 or 1, so this counts the results that are not ok.
  for (const SweepPoint& p : input.points) failures += !p.ok;
  std::string out;
  add_head(out, input, failures);
  const bool breakdown = add_charts(out, input);
  add_results(out, input, breakdown);
  add_failures_and_end(out, input, failures);
  return out;
}

}  // namespace rerorev
