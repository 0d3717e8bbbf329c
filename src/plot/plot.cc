/*
 * Turns the waveforms of one table into an SVG document: a strip with the whole table, five panels
 * over a chosen span and, on request, three charts below them. The columns and times are checked
 * first, then the span is chosen, then an envelope is made for each quantity; the markup comes
 * after that, because axis ranges, legends and several warnings are read from the envelopes. The
 * drawing helpers append to the Svg they are given, and later elements cover earlier ones, so the
 * order of calls is the order of layers. Quantities and phases are pointers into the caller's
 * waveforms and request, which must stay unchanged during the call.
 */
#include "plot/plot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "plot/canvas.h"
#include "plot/envelope.h"
#include "plot/escape.h"
#include "plot/number_format.h"
#include "plot/plot_span.h"
#include "plot/ticks.h"

namespace rerorev {
namespace {

// Layout in pixels. The main panels and the strip share the plot area's left and right
// edges; one pixel column of it is one column of each envelope.
constexpr int kWidth = 1200;
constexpr double kPlotLeft = 86;
// Cast to int, this is also the number of envelope columns, so a width with a fraction would break
// the match of one column to one pixel.
constexpr double kPlotWidth = 1030;
constexpr double kTitleHeight = 58;
constexpr double kHeaderHeight = 22;  // a panel's title and legend line
constexpr double kStripHeight = 60;
constexpr double kStripAxisHeight = 30;
constexpr double kPanelHeight = 118;
constexpr double kPanelGap = 14;
constexpr double kTimeAxisHeight = 44;
constexpr double kLegendLeft = 470;
constexpr std::size_t kMaxLabel = 48;  // characters of a heading shown in a legend
constexpr std::size_t kMaxTitle = 160;
constexpr std::size_t kMaxExactPhases = 1000;  // more are drawn per pixel column
// Put only at the very start of a finished document. The panels are kept without it, since XML
// allows no declaration inside another document.
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

constexpr const char* kLoadVoltageColour = "#2ca02c";
constexpr const char* kLoadCurrentColour = "#9467bd";
constexpr const char* kStripColour = "#8c8c8c";
constexpr const char* kWindowColour = "#1f77b4";

// The phases the power panels shade, in the order of Phase: every one but off.
constexpr Phase kShadedPhases[] = {Phase::kTurnOn, Phase::kConduction, Phase::kReverseConduction,
                                   Phase::kTurnOff};
constexpr std::size_t kShadedCount = std::size(kShadedPhases);
// draw_phases uses the value of a Phase directly as an index into its table and into
// kShadedPhases, and takes any value from kShadedCount up as not shaded. A new phase therefore has
// to go before kOff and into the array at the same position.
static_assert(static_cast<std::size_t>(Phase::kOff) == kShadedCount, "off comes after the others");

bool finite(double x) noexcept {
  return std::isfinite(x);
}

std::string time_text(double t) {
  return format_si(t, 6, "s");
}

// ---------------------------------------------------------------------------------------
// Panels.

struct Series {
  std::string label;
  const char* colour = "#000000";
  // Holds pointers to the rows of the waveforms, not copies of them.
  RowQuantity quantity;
  // Chooses the scale the line is drawn with and the range its values widen; it has an effect only
  // in a panel with a right_unit.
  bool right_axis = false;
  std::string quantity_name;  // for warnings: "load current"
  const char* unit = "V";
  // A constant is suspicious in a switching waveform or a load, expected in the supply and
  // said already for a power by its current.
  bool warn_constant = true;
  // Empty until render_plot has chosen the span.
  Envelope envelope;
};

struct Panel {
  std::string id;
  std::string title;
  std::vector<Series> series;
  const char* left_unit = "V";
  // Null means that there is no right axis; the drawing code tests this pointer and not the
  // series.
  const char* right_unit = nullptr;  // a second axis, on the right
  bool left_zero = false;
  bool right_zero = false;
  // Borrowed from the request. Null or an empty list gives neither shading nor phase entries in
  // the legend.
  const std::vector<PhaseInterval>* phases = nullptr;
};

// A quantity "load current" with the heading "I(R1)" becomes "load current I(R1)"; without a
// heading the quantity stands alone, with no trailing space.
std::string legend_label(const char* quantity, const std::string& heading) {
  if (heading.empty()) return quantity;
  return std::string(quantity) + " " + shortened(heading, kMaxLabel);
}

// Appends the line of an envelope as one path, broken where the envelope is.
void draw_line(Svg& svg, const Envelope& envelope, const HorizontalScale& time, const ValueScale& scale,
               const char* colour, const std::string& clip_id, const char* stroke_width = "1.2") {
  // Avoids a path element with no points in it.
  if (envelope.points.empty()) return;
  std::string& out = svg.text();
  out += "<path fill=\"none\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"";
  out += stroke_width;
  out += "\" stroke-linejoin=\"round\" clip-path=\"url(#";
  out += clip_id;
  out += ")\" d=\"";
  long long last_x = 0;
  long long last_y = 0;
  bool open = false;
  for (const EnvelopePoint& p : envelope.points) {
    const double x = time.x(p.time);
    const double y = scale.y(p.value);
    // The clamp keeps the value within what llround can return, however far a point lies outside
    // the frame. The factor 10 makes the comparison below one of tenths of a pixel.
    const auto rx = std::llround(std::clamp(x, -1e6, 1e6) * 10);
    const auto ry = std::llround(std::clamp(y, -1e6, 1e6) * 10);
    // Leaves out a point that falls on the same tenth of a pixel as the last one written: x of
    // 100.02 and 100.04 both give 1000. A point that starts a segment is kept, or the gap before
    // it would be drawn over.
    if (open && !p.starts_segment && rx == last_x && ry == last_y) continue;
    // M lifts the pen and starts a new piece. In SVG path data, further coordinate pairs after an
    // M are lines to those points, so a space is enough between them.
    out += (!open || p.starts_segment) ? 'M' : ' ';
    svg.number(x);
    out += ' ';
    svg.number(y);
    open = true;
    // Updated only for points that were written. A slow drift in steps below a tenth of a pixel is
    // thus measured from the last drawn point and still shows once it adds up.
    last_x = rx;
    last_y = ry;
  }
  out += "\"/>\n";
}

// Takes ticks made once by the caller, so that the grid lines of all the panels stand at the same
// times.
void draw_time_grid(Svg& svg, const HorizontalScale& time, const AxisTicks& ticks, const Frame& f) {
  for (const Tick& tick : ticks.ticks) {
    const double x = time.x(tick.value);
    svg.line(x, f.y, x, f.bottom(), "stroke=\"#e3e3e3\" stroke-width=\"0.8\"");
  }
}

void draw_time_labels(Svg& svg, const HorizontalScale& time, const AxisTicks& ticks, double y) {
  for (const Tick& tick : ticks.ticks) {
    const double x = time.x(tick.value);
    svg.line(x, y, x, y + 4, "stroke=\"#444444\"");
    svg.label(x, y + 16, tick.label, "text-anchor=\"middle\"");
  }
}

// The stretches not finite in any of `envelopes`, hatched.
void draw_bad(Svg& svg, const std::vector<BadStretch>& stretches, const HorizontalScale& time,
              const Frame& f) {
  for (const BadStretch& b : stretches) {
    const double x0 = std::clamp(time.x(b.from), f.x, f.right());
    const double x1 = std::clamp(time.x(b.to), f.x, f.right());
    // A single bad row may have no width at all, so a stretch is widened to 2 pixels to stay
    // visible.
    const double w = std::max(x1 - x0, 2.0);
    // Moves a widened stretch left when it would pass the right edge: in a frame ending at 1116, a
    // stretch starting there is drawn from 1114.
    svg.rect(std::min(x0, f.right() - w), f.y, w, f.height,
             "fill=\"url(#bad)\" stroke=\"#c00000\" stroke-width=\"0.6\"");
    // The text is left out where the stretch is too narrow to hold it.
    if (w >= 40) {
      svg.label(x0 + w / 2, f.y + 12, "NaN/inf",
                "text-anchor=\"middle\" fill=\"#c00000\" font-size=\"10\"");
    }
  }
}

// Joins stretches that overlap or lie at most `gap` apart, so that hatching is not laid twice over
// the same place. Sorting by start lets each stretch be compared with the last result only. With a
// gap of 1, 0 to 2, 2.5 to 3 and 5 to 6 become 0 to 3 and 5 to 6.
std::vector<BadStretch> merged(std::vector<BadStretch> stretches, double gap) {
  std::sort(stretches.begin(), stretches.end(),
            [](const BadStretch& a, const BadStretch& b) { return a.from < b.from; });
  std::vector<BadStretch> out;
  for (const BadStretch& s : stretches) {
    if (!out.empty() && s.from - out.back().to <= gap) {
      // The maximum matters for a stretch inside an earlier one: 2 to 3 after 0 to 10 must not
      // shorten it to 3.
      out.back().to = std::max(out.back().to, s.to);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

// The phases inside the span: exact rectangles when there are few, else per pixel column
// the phase that covers most of it.
void draw_phases(Svg& svg, const std::vector<PhaseInterval>& phases, const HorizontalScale& time,
                 const Frame& f) {
  std::vector<const PhaseInterval*> inside;
  for (const PhaseInterval& p : phases) {
    if (static_cast<std::size_t>(p.phase) >= kShadedCount) continue;  // off: not shaded
    // Written as a negated comparison, so an interval of no length is dropped together with a
    // reversed one.
    if (!finite(p.start) || !finite(p.end) || !(p.end > p.start)) continue;
    if (p.end < time.lo || p.start > time.hi) continue;
    inside.push_back(&p);
  }
  const auto style = [](Phase phase) {
    std::string s = "fill=\"";
    s += phase_colour(phase);
    s += "\" fill-opacity=\"0.30\"";
    return s;
  };
  if (inside.size() <= kMaxExactPhases) {
    for (const PhaseInterval* p : inside) {
      const double x0 = std::clamp(time.x(p->start), f.x, f.right());
      // A phase much shorter than a pixel still gets a width of 0.3, enough to leave a faint
      // trace.
      const double x1 = std::clamp(time.x(p->end), f.x, f.right());
      svg.rect(x0, f.y, std::max(x1 - x0, 0.3), f.height, style(p->phase));
    }
    return;
  }
  const auto columns = static_cast<std::size_t>(f.width);
  // One flat table with kShadedCount entries for each pixel column, holding how much of the column
  // each phase covers; 1030 columns with four phases make 4120 entries.
  std::vector<double> cover(columns * kShadedCount, 0.0);
  for (const PhaseInterval* p : inside) {
    const double x0 = std::clamp(time.x(p->start), f.x, f.right()) - f.x;
    const double x1 = std::clamp(time.x(p->end), f.x, f.right()) - f.x;
    const auto kind = static_cast<std::size_t>(p->phase);
    // The clamp above keeps x0 at 0 or more, which the cast to an unsigned type needs. An interval
    // from 10.4 to 12.5 adds 0.6 to column 10, 1 to column 11 and 0.5 to column 12.
    for (auto c = static_cast<std::size_t>(x0); c < columns && static_cast<double>(c) < x1; ++c) {
      const double lo = std::max(x0, static_cast<double>(c));
      const double hi = std::min(x1, static_cast<double>(c + 1));
      cover[c * kShadedCount + kind] += std::max(hi - lo, 0.0);
    }
  }
  // -1 stands for a column with no shading. Neighbouring columns of one kind are gathered into a
  // run and written as a single rectangle, which keeps the document small.
  int run_kind = -1;
  std::size_t run_start = 0;
  // Goes one step past the last column; there the kind stays -1, which ends and writes a run that
  // reaches the right edge.
  for (std::size_t c = 0; c <= columns; ++c) {
    int kind = -1;
    if (c < columns) {
      double best = 0;
      for (int k = 0; k < static_cast<int>(kShadedCount); ++k) {
        // The strict comparison leaves an uncovered column at -1 and gives a tie to the phase that
        // comes first. Time spent off is not in the table, so a column with only 0.1 of conduction
        // is still shaded as conduction.
        if (cover[c * kShadedCount + static_cast<std::size_t>(k)] > best) {
          best = cover[c * kShadedCount + static_cast<std::size_t>(k)];
          kind = k;
        }
      }
    }
    // Columns of kinds 0, 0, 2 and -1 give a rectangle 2 wide, then one 1 wide, then nothing.
    if (kind != run_kind) {
      if (run_kind >= 0) {
        svg.rect(f.x + static_cast<double>(run_start), f.y, static_cast<double>(c - run_start),
                 f.height, style(kShadedPhases[static_cast<std::size_t>(run_kind)]));
      }
      run_kind = kind;
      run_start = c;
    }
  }
}

}  // namespace

// The same four texts serve the document's title and the line of figures under the table's name,
// so both agree. A figure that is NaN reads "not measured" and keeps its place in the list.
std::vector<std::string> figure_texts(const LossFigures& figures) {
  auto shown = [](double value, std::string text) {
    return std::isnan(value) ? std::string("not measured") : std::move(text);
  };
  return {
      "low-side loss " + shown(figures.low_side_loss_w, format_si(figures.low_side_loss_w, 6, "W")),
      "high-side loss " +
          shown(figures.high_side_loss_w, format_si(figures.high_side_loss_w, 6, "W")),
      "load power " + shown(figures.load_power_w, format_si(figures.load_power_w, 6, "W")),
      "switching loss " + shown(figures.switching_loss_percent,
                                format_significant(figures.switching_loss_percent, 6) + " %"),
  };
}

// Bad input leads to warnings and not to a failure: an empty table still gives a full picture,
// with hatched frames. The steps depend on one another, as the span is needed for the envelopes,
// and the envelopes for the ranges, the legends and the warnings.
Plot render_plot(const Waveforms& w, const Window& window, const PlotRequest& request) {
  Plot plot;
  std::vector<std::string>& warnings = plot.warnings;

  // Every quantity is read only as far as the shortest column goes.
  const std::size_t rows = std::min({w.time.size(), w.vm.size(), w.vdhi.size(), w.id1.size(),
                                     w.id2.size(), w.vload.size(), w.iload.size()});
  if (rows != std::max({w.time.size(), w.vm.size(), w.vdhi.size(), w.id1.size(), w.id2.size(),
                        w.vload.size(), w.iload.size()})) {
    warnings.push_back("the quantities have different numbers of rows; the plot uses the first " +
                       std::to_string(rows));
  }
  if (rows == 0) warnings.push_back("the table has no rows");

  // Points at the caller's times and is limited to the common number of rows, so no envelope reads
  // past the end of a shorter column.
  TimeAxis axis{w.time.data(), rows, is_ordered(w.time.data(), rows)};
  std::size_t bad_times = 0;
  double table_from = 0;
  double table_to = 0;
  bool any_time = false;
  // 0 means none. It cannot be mistaken for a row, since a decrease needs a row before it and the
  // number is counted from 1.
  std::size_t first_decrease = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const double t = w.time[i];
    if (!finite(t)) {
      ++bad_times;
      continue;
    }
    if (!any_time) {
      table_from = table_to = t;
      any_time = true;
    } else {
      // Only neighbouring rows with finite times are compared, and only the first decrease is
      // kept. Times 0, 2, 1 report data row 3, while 1, NaN, 0.5 report nothing.
      if (first_decrease == 0 && i > 0 && finite(w.time[i - 1]) && t < w.time[i - 1]) {
        first_decrease = i + 1;
      }
      table_from = std::min(table_from, t);
      table_to = std::max(table_to, t);
    }
  }
  if (bad_times > 0) {
    warnings.push_back("time is NaN or infinite in " + std::to_string(bad_times) +
                       " rows; they are left out of the plot");
  }
  if (first_decrease > 0) {
    warnings.push_back("time decreases at data row " + std::to_string(first_decrease) +
                       "; the plot joins the rows in the table's order");
  }

  SpanRequest span_request;
  span_request.from = request.from;
  span_request.to = request.to;
  span_request.switching_period = request.switching_period;
  // May add warnings of its own, so its place here also settles where they stand in the list.
  const PlotSpan span = choose_plot_span(w, window, span_request, warnings);
  plot.from = span.from;
  plot.to = span.to;

  // Vertical layout.
  const double strip_top = kTitleHeight + kHeaderHeight;
  const double panels_top = strip_top + kStripHeight + kStripAxisHeight;
  constexpr int kPanels = 5;
  // With the constants above the strip's frame starts at 80 and panels_top is 170; five panels of
  // 154 and 44 for the time axis bring the height to 984.
  const double height =
      panels_top + kPanels * (kHeaderHeight + kPanelHeight + kPanelGap) + kTimeAxisHeight;
  plot.width = kWidth;
  plot.height = static_cast<int>(std::ceil(height));
  const int columns = static_cast<int>(kPlotWidth);

  // The panels and their quantities.
  const ColumnNames& names = request.column_names;
  // Sets only the first pointer and leaves the form at its default. The vector must outlive the
  // quantity.
  const auto column = [](const std::vector<double>& v) {
    RowQuantity q;
    q.a = v.data();
    return q;
  };
  // Powers are worked out row by row from the columns when the envelope is made, so no array of
  // products is stored.
  RowQuantity low_power;
  low_power.form = RowQuantity::Form::kProduct;
  low_power.a = w.vm.data();
  low_power.b = w.id1.data();
  RowQuantity high_power;
  high_power.form = RowQuantity::Form::kDifferenceTimes;
  high_power.a = w.vdhi.data();
  high_power.b = w.vm.data();
  high_power.c = w.id2.data();

  // A quantity of a panel; `heading` is the table's name for its column, if any.
  const auto series = [](const char* name, const std::string& heading, const char* colour,
                         RowQuantity quantity, const char* unit, bool warn_constant,
                         bool right_axis = false) {
    Series s;
    s.label = legend_label(name, heading);
    s.colour = colour;
    s.quantity = quantity;
    s.right_axis = right_axis;
    s.quantity_name = name;
    s.unit = unit;
    s.warn_constant = warn_constant;
    return s;
  };
  // The powers have no column of their own in the table, hence no heading to show.
  const std::string none;
  // The order is fixed: panel i is drawn in frames[i + 1] with the clip path of that same number.
  std::vector<Panel> panels(kPanels);
  panels[0].id = "voltages";
  panels[0].title = "Switch-node and high-side drain voltages";
  panels[0].series = {
      series("switch-node voltage", names.vm, kLowColour, column(w.vm), "V", true),
      series("high-side drain voltage", names.vdhi, kHighColour, column(w.vdhi), "V", false)};
  panels[0].left_zero = true;
  panels[1].id = "currents";
  panels[1].title = "Switch currents";
  panels[1].series = {
      series("low-side current", names.id1, kLowColour, column(w.id1), "A", true),
      series("high-side current", names.id2, kHighColour, column(w.id2), "A", true)};
  panels[1].left_unit = "A";
  panels[1].left_zero = true;
  panels[2].id = "low-side-power";
  panels[2].title = "Low-side switch power";
  panels[2].series = {series("low-side power", none, kLowColour, low_power, "W", false)};
  // Replaces only the legend's text; quantity_name keeps the plain words for the warnings.
  panels[2].series[0].label = "low-side power v\xC2\xB7i";
  panels[2].left_unit = "W";
  panels[2].left_zero = true;
  panels[2].phases = &request.low_side_phases;
  panels[3].id = "high-side-power";
  panels[3].title = "High-side switch power";
  panels[3].series = {series("high-side power", none, kHighColour, high_power, "W", false)};
  panels[3].series[0].label = "high-side power (vdhi \xE2\x88\x92 vm)\xC2\xB7i";
  panels[3].left_unit = "W";
  panels[3].left_zero = true;
  panels[3].phases = &request.high_side_phases;
  panels[4].id = "load";
  panels[4].title = "Load voltage and current";
  panels[4].series = {
      series("load voltage", names.vload, kLoadVoltageColour, column(w.vload), "V", true),
      series("load current", names.iload, kLoadCurrentColour, column(w.iload), "A", true, true)};
  panels[4].right_unit = "A";
  if (rows == 0) {
    // Without rows there is nothing to read. The panels stay and are drawn with axes and a note,
    // but without legend entries or lines.
    for (Panel& p : panels) p.series.clear();
  }

  // The largest number of rows that any envelope found in the span. At 0 every panel is hatched
  // and labelled as having no rows.
  std::size_t span_rows = 0;
  for (Panel& p : panels) {
    for (Series& s : p.series) {
      s.envelope = make_envelope(axis, s.quantity, span.from, span.to, columns);
      span_rows = std::max(span_rows, s.envelope.rows);
    }
  }
  // An empty table has been reported already, so this is said only when there are rows that the
  // span misses.
  if (rows > 0 && span_rows == 0) {
    warnings.push_back("no rows of the table lie in the plotted span from " + time_text(span.from) +
                       " to " + time_text(span.to));
  }

  // The whole table, for the strip and for the warnings about values that are not finite.
  const bool have_table = any_time;
  double strip_from = table_from;
  double strip_to = table_to;
  // Gives the strip a width when there is a single time or none, as a scale from a value to itself
  // would divide by zero. A lone time of 4 becomes 2 to 6, and 0 becomes -1 to 1.
  if (!(strip_from < strip_to)) {
    const double half = strip_from != 0 ? std::fabs(strip_from) / 2 : 1;
    strip_from -= half;
    strip_to += half;
  }
  struct Whole {
    const char* name;
    const std::vector<double>* values;
    Envelope envelope;
  };
  // The strip draws entries 0 and 4 by position, so a change of order here must be carried over
  // there.
  std::vector<Whole> whole = {
      {"switch-node voltage", &w.vm, {}}, {"high-side drain voltage", &w.vdhi, {}},
      {"low-side current", &w.id1, {}},   {"high-side current", &w.id2, {}},
      {"load voltage", &w.vload, {}},     {"load current", &w.iload, {}}};
  std::vector<BadStretch> table_bad;
  // Counts over the whole table, not just the span. The later check on the powers relies on it to
  // tell bad input from overflow.
  std::size_t bad_inputs = 0;
  if (have_table) {
    for (Whole& q : whole) {
      q.envelope = make_envelope(axis, column(*q.values), strip_from, strip_to, columns);
      const Envelope& e = q.envelope;
      bad_inputs += e.bad_rows;
      if (e.bad_rows > 0) {
        warnings.push_back(std::string(q.name) + ": " + std::to_string(e.bad_rows) +
                           (e.bad_rows == 1 ? " value is" : " values are") +
                           " NaN or infinite, from " + time_text(e.first_bad) + " to " +
                           time_text(e.last_bad) + "; marked on the plot");
      }
      table_bad.insert(table_bad.end(), e.bad.begin(), e.bad.end());
    }
  }
  // The six quantities share one set of marks on the strip; stretches less than a pixel column
  // apart are joined.
  table_bad = merged(std::move(table_bad), (strip_to - strip_from) / columns);

  // Warnings from the plotted span: constant waveforms, powers that overflow.
  for (const Panel& p : panels) {
    for (const Series& s : p.series) {
      const Envelope& e = s.envelope;
      // One row alone has equal extremes too, so at least two are needed to call a quantity
      // constant.
      if (s.warn_constant && e.has_range() && e.min == e.max && e.rows > 1) {
        warnings.push_back(s.quantity_name + " is constant (" + format_si(e.min, 6, s.unit) +
                           ") over the plotted span");
      }
      // With every input finite, only a computed power can fail: 1e200 times 1e200 exceeds the
      // range of a double and becomes infinite. If an input was bad, it has been reported by name
      // above.
      if (e.bad_rows > 0 && bad_inputs == 0) {
        warnings.push_back(s.quantity_name + " is not finite in " + std::to_string(e.bad_rows) +
                           " rows of the plotted span (the product overflows); marked");
      }
    }
  }

  // ----- The document.
  Svg svg;
  svg.open(plot.width, plot.height);

  const std::string table_name = shortened(request.table_name, kMaxTitle);
  const std::vector<std::string> figures = figure_texts(request.figures);
  std::string figures_line;
  for (const std::string& f : figures) {
    if (!figures_line.empty()) figures_line += "    ";
    figures_line += f;
  }
  svg.raw("<title>");
  // The table's name may hold characters such as & or <, which would break the markup if written
  // as they are.
  append_escaped(svg.text(), table_name + ": " + figures_line);
  svg.raw("</title>\n<defs>\n");
  // The id is the one that draw_bad names in its fill, so the two must change together.
  svg.raw(
      "<pattern id=\"bad\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#c00000\" "
      "fill-opacity=\"0.10\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#c00000\" "
      "stroke-width=\"2\" stroke-opacity=\"0.55\"/></pattern>\n");
  svg.raw(
      "<pattern id=\"empty\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" "
      "stroke=\"#9a9a9a\" stroke-width=\"1\" stroke-opacity=\"0.5\"/></pattern>\n");

  // Frame 0 is the strip and frames 1 to 5 are the panels; the ids of the clip paths follow the
  // same numbers. The first panel's frame starts at 192 and each next one 154 lower.
  std::vector<Frame> frames;
  const Frame strip_frame{kPlotLeft, strip_top, kPlotWidth, kStripHeight};
  frames.push_back(strip_frame);
  for (int i = 0; i < kPanels; ++i) {
    frames.push_back({kPlotLeft,
                      panels_top + i * (kHeaderHeight + kPanelHeight + kPanelGap) + kHeaderHeight,
                      kPlotWidth, kPanelHeight});
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    svg.raw("<clipPath id=\"clip-");
    svg.raw(std::to_string(i));
    svg.raw("\">");
    svg.rect(frames[i].x, frames[i].y, frames[i].width, frames[i].height, "");
    svg.raw("</clipPath>\n");
  }
  svg.raw("</defs>\n");
  svg.raw("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");

  // Title.
  svg.raw("<g id=\"title\">\n");
  svg.label(kPlotLeft, 24, table_name.empty() ? "(unnamed table)" : table_name,
            "font-size=\"17\" font-weight=\"bold\"");
  {
    double x = kPlotLeft;
    for (const std::string& f : figures) {
      svg.label(x, 46, f, "font-size=\"13\" class=\"figure\"");
      // The width of the text is estimated, not measured: 20 bytes move the next figure 20 * 7.2 +
      // 30 = 174 pixels to the right.
      x += static_cast<double>(f.size()) * 7.2 + 30;
    }
  }
  svg.raw("</g>\n");

  // Strip: the whole table, the analysis window and the plotted span.
  {
    svg.raw("<g id=\"strip\">\n");
    const Frame& f = strip_frame;
    std::string header = "Whole table: " + std::to_string(rows) + " rows";
    if (have_table) header += ", " + time_text(table_from) + " to " + time_text(table_to);
    svg.label(f.x, f.y - 8, header, "font-weight=\"bold\" font-size=\"13\"");
    // Starts further right than the panels' legends, to make room for the longer header with the
    // row count and times.
    double lx = kLegendLeft + 120;
    lx = legend_entry(svg, lx, f.y - 8, "analysis window", kWindowColour, true);
    {
      svg.rect(lx, f.y - 17, 14, 10, "fill=\"none\" stroke=\"#222222\" stroke-dasharray=\"3 2\"");
      svg.label(lx + 20, f.y - 8, "plotted span");
      // 20 for the offset of the text, 12 for the characters of "plotted span" and 16 as the gap;
      // a change of the text needs a change of the 12.
      lx += 20 + 12 * kCharWidth + 16;
    }
    lx = legend_entry(svg, lx, f.y - 8, "switch-node voltage", kStripColour, false);
    legend_entry(svg, lx, f.y - 8, "load voltage", kLoadVoltageColour, false);

    svg.rect(f.x, f.y, f.width, f.height, "fill=\"#fbfbfb\" stroke=\"none\"");
    HorizontalScale time{strip_from, strip_to, f};
    const AxisTicks time_ticks = make_ticks(strip_from, strip_to, 10);
    draw_time_grid(svg, time, time_ticks, f);
    if (have_table) {
      const double wx0 = std::clamp(time.x(window.from), f.x, f.right());
      const double wx1 = std::clamp(time.x(window.to), f.x, f.right());
      std::string style = "fill=\"";
      style += kWindowColour;
      style += "\" fill-opacity=\"0.14\" id=\"analysis-window\"";
      // A window that is tiny against the whole table keeps a width of at least one pixel.
      svg.rect(wx0, f.y, std::max(wx1 - wx0, 1.0), f.height, style);
      // Both voltages are drawn on one scale, so its range has to cover the two. An envelope
      // without finite values has no extremes to include.
      Range data;
      for (const Whole* q : {&whole[0], &whole[4]}) {
        if (q->envelope.has_range()) {
          data.include(q->envelope.min);
          data.include(q->envelope.max);
        }
      }
      const Range r = axis_range(data, true);
      ValueScale scale{r.lo, r.hi, f};
      draw_line(svg, whole[0].envelope, time, scale, kStripColour, "clip-0");
      draw_line(svg, whole[4].envelope, time, scale, kLoadVoltageColour, "clip-0");
      // Comes after the lines, so that the hatching lies over them.
      draw_bad(svg, table_bad, time, f);
      const AxisTicks ticks = make_ticks(r.lo, r.hi, 3);
      draw_value_axis(svg, scale, ticks, false, "V");
      const double sx0 = std::clamp(time.x(span.from), f.x, f.right());
      const double sx1 = std::clamp(time.x(span.to), f.x, f.right());
      // Set in by a pixel at top and bottom, so the frame's border drawn later does not cover the
      // dashes. A span of 20 us in a table of 1 s would be 0.02 pixels wide and is drawn 1.5 wide.
      svg.rect(sx0, f.y + 1, std::max(sx1 - sx0, 1.5), f.height - 2,
               "fill=\"none\" stroke=\"#222222\" stroke-width=\"1.2\" "
               "stroke-dasharray=\"3 2\" id=\"plotted-span\"");
    } else {
      svg.rect(f.x, f.y, f.width, f.height, "fill=\"url(#empty)\"");
      svg.label(f.x + f.width / 2, f.y + f.height / 2 + 4, "no rows",
                "text-anchor=\"middle\" fill=\"#666666\"");
    }
    svg.rect(f.x, f.y, f.width, f.height, "fill=\"none\" stroke=\"#666666\"");
    draw_time_labels(svg, time, time_ticks, f.bottom());
    svg.label(f.right() + 8, f.bottom() + 16,
              std::string(si_prefix(time_ticks.prefix_exponent)) + "s");
    svg.raw("</g>\n");
  }

  // Main panels on one time axis.
  const HorizontalScale main_time{span.from, span.to, frames[1]};
  const AxisTicks time_ticks = make_ticks(span.from, span.to, 10);
  for (int i = 0; i < kPanels; ++i) {
    const Panel& p = panels[static_cast<std::size_t>(i)];
    const Frame& f = frames[static_cast<std::size_t>(i) + 1];
    const std::string clip = "clip-" + std::to_string(i + 1);
    HorizontalScale time = main_time;
    // Only the frame changes. All panels have the same left edge and width, so one set of time
    // ticks fits each of them and the axis below the last.
    time.frame = f;
    svg.raw("<g class=\"panel\" id=\"panel-");
    svg.raw(p.id);
    svg.raw("\">\n");
    svg.label(f.x, f.y - 8, p.title, "font-weight=\"bold\" font-size=\"13\" class=\"panel-title\"");

    // Legend.
    double lx = kLegendLeft;
    for (const Series& s : p.series) {
      std::string text = s.label;
      // Unlike the warning, this note does not look at warn_constant, so a steady supply is marked
      // in the legend as well.
      if (s.envelope.has_range() && s.envelope.min == s.envelope.max && s.envelope.rows > 1) {
        text += " (constant)";
      }
      lx = legend_entry(svg, lx, f.y - 8, text, s.colour, false);
    }
    const bool phases = p.phases != nullptr && !p.phases->empty();
    if (phases) {
      // All four colours are listed whenever the panel has phases, whether or not each occurs in
      // the span.
      for (Phase k : kShadedPhases) {
        lx = legend_entry(svg, lx, f.y - 8, phase_name(k), phase_colour(k), true);
      }
    }

    svg.rect(f.x, f.y, f.width, f.height, "fill=\"#ffffff\" stroke=\"none\"");
    // Shading goes on the white ground and under the grid and the lines, which stay readable over
    // it.
    if (phases) draw_phases(svg, *p.phases, time, f);
    draw_time_grid(svg, time, time_ticks, f);

    // The two sides are kept apart, so that a small current is not flattened by the range of a
    // large voltage.
    Range left;
    Range right;
    std::vector<BadStretch> bad;
    for (const Series& s : p.series) {
      if (s.envelope.has_range()) {
        (s.right_axis ? right : left).include(s.envelope.min);
        (s.right_axis ? right : left).include(s.envelope.max);
      }
      bad.insert(bad.end(), s.envelope.bad.begin(), s.envelope.bad.end());
    }
    const Range left_range = axis_range(left, p.left_zero);
    const ValueScale left_scale{left_range.lo, left_range.hi, f};
    draw_value_axis(svg, left_scale, make_ticks(left_range.lo, left_range.hi, 4), false,
                    p.left_unit);
    // A panel without a right axis keeps this copy of the left scale; the other kind replaces it
    // below.
    ValueScale right_scale = left_scale;
    if (p.right_unit != nullptr) {
      const Range right_range = axis_range(right, p.right_zero);
      right_scale = {right_range.lo, right_range.hi, f};
      draw_value_axis(svg, right_scale, make_ticks(right_range.lo, right_range.hi, 4), true,
                      p.right_unit);
    }
    // The load voltage is drawn wider, so the current on its own axis, which follows it
    // exactly on a resistive load, leaves it visible at both edges.
    for (std::size_t k = 0; k < p.series.size(); ++k) {
      const Series& s = p.series[k];
      draw_line(svg, s.envelope, time, s.right_axis ? right_scale : left_scale, s.colour, clip,
                k == 0 && p.right_unit != nullptr ? "2.8" : "1.2");
    }
    draw_bad(svg, merged(std::move(bad), (span.to - span.from) / columns), time, f);
    if (span_rows == 0) {
      svg.rect(f.x, f.y, f.width, f.height, "fill=\"url(#empty)\"");
      svg.label(f.x + f.width / 2, f.y + f.height / 2 + 4,
                rows == 0 ? "no rows" : "no rows in this span",
                "text-anchor=\"middle\" fill=\"#555555\" font-size=\"13\"");
    }
    // The border is drawn last, so neither shading nor hatching covers it.
    svg.rect(f.x, f.y, f.width, f.height, "fill=\"none\" stroke=\"#666666\"");
    svg.raw("</g>\n");
  }

  // The shared time axis under the last panel.
  const Frame& last = frames.back();
  draw_time_labels(svg, main_time, time_ticks, last.bottom());
  // The last frame ends at 926, so this line stands at 962, below the tick labels and within the
  // height of 984. The switching period is added only when it is positive.
  svg.label(last.x + last.width / 2, last.bottom() + 36,
            "time (" + std::string(si_prefix(time_ticks.prefix_exponent)) + "s), " +
                time_text(span.from) + " to " + time_text(span.to) +
                (span.switching_period > 0
                     ? ", switching period " + format_si(span.switching_period, 6, "s")
                     : std::string()),
            "text-anchor=\"middle\" id=\"time-axis\"");
  svg.close();
  // A complete svg element that can stand alone behind a declaration or be nested in the larger
  // document below. The text is moved out, so svg is not used after this.
  plot.panels = std::move(svg.text());
  if (!request.charts) {
    plot.svg = std::string(kXmlDeclaration) + plot.panels;
    return plot;
  }

  // The charts under the panels, each a picture of its own placed in the whole.
  ChartRequest charts = *request.charts;
  charts.from = span.from;
  charts.to = span.to;
  // The order in this list is the order down the page.
  plot.charts.push_back(render_loss_by_phase(charts));
  plot.charts.push_back(render_trajectory(w, charts));
  plot.charts.push_back(render_energy_per_cycle(charts));
  double whole_height = plot.height;
  for (const Chart& c : plot.charts) whole_height += c.height;
  Svg document;
  document.raw(kXmlDeclaration);
  document.open(plot.width, whole_height);
  document.raw("<title>");
  append_escaped(document.text(), table_name + ": " + figures_line);
  document.raw("</title>\n");
  double y = 0;
  // Puts one picture at the current y and moves y down by its height. The panels go to 0, the
  // first chart to 984 and the second, after a chart 60 high, to 1044.
  const auto place = [&](std::string_view part, double height) {
    document.raw("<g transform=\"translate(0 ");
    document.number(y);
    document.raw(")\">\n");
    document.raw(part);
    document.raw("</g>\n");
    y += height;
  };
  place(plot.panels, plot.height);
  for (const Chart& c : plot.charts) place(c.svg, c.height);
  document.close();
  // Set only now, because placing the panels above still needed their own height; an earlier
  // change would push every chart too far down.
  plot.height = static_cast<int>(std::ceil(whole_height));
  plot.svg = std::move(document.text());
  return plot;
}

}  // namespace rerorev
