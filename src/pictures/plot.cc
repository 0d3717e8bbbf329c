#include "pictures/plot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "pictures/canvas.h"
#include "pictures/envelope.h"
#include "pictures/escape.h"
#include "pictures/number_format.h"
#include "pictures/plot_span.h"
#include "pictures/power_axis.h"
#include "pictures/ticks.h"

namespace rerorev {
namespace {

// Layout in pixels on the shared canvas (pictures/canvas.h). The main panels and the strip
// share the plot area's left and right edges; one pixel column of it is one column of each
// envelope. Right of the plot area stand the load panel's second axis and its unit.
constexpr int kWidth = kCanvasWidth;
constexpr double kPlotLeft = 86;
constexpr double kPlotWidth = 834;
constexpr double kTextRight = kWidth - 12;  // no line of text reaches past it
constexpr double kTitleLine = 24;           // a line of the table's name
constexpr double kLine = 20;                // a line of text at kSmallText or kHeadText
constexpr double kHeaderHeight = 26;        // a header's title line and its gap to the frame
constexpr double kStripHeight = 60;
constexpr double kStripAxisHeight = 30;
constexpr double kPanelHeight = 104;
constexpr double kPanelGap = 14;
constexpr double kTimeAxisHeight = 48;
// Rough widths of a character of the bold titles, as kCharWidth is of the small text.
constexpr double kHeadCharWidth = kCharWidth * 1.25;
constexpr double kTitleCharWidth = kCharWidth * 1.6;
constexpr std::size_t kMaxLabel = 48;  // characters of a heading shown in a legend
constexpr std::size_t kMaxTitle = 160;
// Bytes of the table's name on one line of the title (at most two lines).
constexpr auto kTitleLineBytes =
    static_cast<std::size_t>((kTextRight - kPlotLeft) / kTitleCharWidth);
constexpr std::size_t kMaxExactPhases = 1000;  // more are drawn per pixel column
constexpr double kMarkWidth = 8;               // a clipped spike's triangle
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

constexpr const char* kLoadVoltageColour = "#2ca02c";
constexpr const char* kLoadCurrentColour = "#9467bd";
constexpr const char* kStripColour = "#8c8c8c";
constexpr const char* kWindowColour = "#1f77b4";

// The phases the power panels shade, in the order of Phase: every one but off.
constexpr Phase kShadedPhases[] = {Phase::kTurnOn, Phase::kConduction, Phase::kReverseConduction,
                                   Phase::kTurnOff};
constexpr std::size_t kShadedCount = std::size(kShadedPhases);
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
  RowQuantity quantity;
  bool right_axis = false;
  std::string quantity_name;  // for warnings: "load current"
  const char* unit = "V";
  // A constant is suspicious in a switching waveform or a load, expected in the supply and
  // said already for a power by its current.
  bool warn_constant = true;
  Envelope envelope;
};

struct Panel {
  std::string id;
  std::string title;
  std::vector<Series> series;
  const char* left_unit = "V";
  const char* right_unit = nullptr;  // a second axis, on the right
  bool left_zero = false;
  bool right_zero = false;
  const std::vector<PhaseInterval>* phases = nullptr;
  bool power = false;  // a switch's power: its axis may be clipped (pictures/power_axis.h)
};

std::string legend_label(const char* quantity, const std::string& heading) {
  if (heading.empty()) return quantity;
  return std::string(quantity) + " " + shortened(heading, kMaxLabel);
}

// ---------------------------------------------------------------------------------------
// Headers: a title line, then the legend in lines of its own under it.

struct LegendItem {
  enum class Mark { kLine, kSwatch, kDashedBox };
  std::string text;
  const char* colour = "#000000";
  Mark mark = Mark::kLine;
};

struct LegendPlace {
  double x = 0;
  int line = 0;  // 0: the first line under the title
};

// The entries from kPlotLeft on, wrapped onto a new line before one that would reach past
// kTextRight (an entry wider than a line has the line to itself).
std::vector<LegendPlace> flow(const std::vector<LegendItem>& items) {
  std::vector<LegendPlace> places;
  double x = kPlotLeft;
  int line = 0;
  for (const LegendItem& item : items) {
    const double width = legend_entry_width(item.text);
    // The width ends in the gap before the next entry, which may pass the edge.
    if (x > kPlotLeft && x + width - 16 > kTextRight) {
      x = kPlotLeft;
      ++line;
    }
    places.push_back({x, line});
    x += width;
  }
  return places;
}

int legend_lines(const std::vector<LegendItem>& items) {
  return items.empty() ? 0 : flow(items).back().line + 1;
}

// The legend with its first line's baseline at `y`.
void draw_legend(Svg& svg, const std::vector<LegendItem>& items, double y) {
  const std::vector<LegendPlace> places = flow(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LegendItem& item = items[i];
    const double x = places[i].x;
    const double baseline = y + places[i].line * kLine;
    if (item.mark == LegendItem::Mark::kDashedBox) {
      svg.rect(x, baseline - 10, 14, 10,
               "fill=\"none\" stroke=\"#222222\" stroke-dasharray=\"3 2\"");
      svg.label(x + 20, baseline, item.text);
    } else {
      legend_entry(svg, x, baseline, item.text, item.colour,
                   item.mark == LegendItem::Mark::kSwatch);
    }
  }
}

// A header: its title, a note beside the title when it fits there (else on a line after
// the legend), and the legend.
struct Header {
  std::string title;
  std::string note;
  std::vector<LegendItem> legend;

  bool note_beside_title() const {
    return kPlotLeft + static_cast<double>(title.size()) * kHeadCharWidth + 24 +
               static_cast<double>(note.size()) * kCharWidth <=
           kTextRight;
  }
  int lines_under_title() const {
    return legend_lines(legend) + (!note.empty() && !note_beside_title() ? 1 : 0);
  }
  double height() const { return kHeaderHeight + lines_under_title() * kLine; }
};

// Draws the header at `top` (its height is header.height()); `title_style` holds the
// title's further attributes.
void draw_header(Svg& svg, const Header& header, double top, std::string_view title_style) {
  const double baseline = top + 16;
  std::string style = "font-weight=\"bold\" font-size=\"" + std::to_string(kHeadText) + "\"";
  if (!title_style.empty()) {
    style += ' ';
    style += title_style;
  }
  svg.label(kPlotLeft, baseline, header.title, style);
  draw_legend(svg, header.legend, baseline + kLine);
  if (header.note.empty()) return;
  const std::string_view note_style = "fill=\"#a33a00\" class=\"clip-note\"";
  if (header.note_beside_title()) {
    svg.label(kPlotLeft + static_cast<double>(header.title.size()) * kHeadCharWidth + 24, baseline,
              header.note, note_style);
  } else {
    svg.label(kPlotLeft, baseline + (legend_lines(header.legend) + 1) * kLine, header.note,
              note_style);
  }
}

// The largest length up to `bytes` that ends between two UTF-8 sequences of `text`.
std::size_t fitting_length(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text.size();
  std::size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
  return n;
}

// The table's name in at most two lines of kTitleLineBytes, broken after the last blank
// or path separator of the first line's second half when there is one; the rest cut with
// an ellipsis.
std::vector<std::string> title_lines(std::string_view name) {
  if (name.size() <= kTitleLineBytes) return {std::string(name)};
  std::size_t first = fitting_length(name, kTitleLineBytes);
  const std::size_t brk = name.substr(0, first).find_last_of(" /\\_-");
  if (brk != std::string_view::npos && brk + 1 > first / 2) first = brk + 1;
  std::string_view rest = name.substr(first);
  std::string second(rest.substr(0, fitting_length(rest, kTitleLineBytes)));
  if (second.size() < rest.size()) {
    second.resize(fitting_length(second, kTitleLineBytes - 3));
    second += "\xE2\x80\xA6";
  }
  return {std::string(name.substr(0, first)), second};
}

void draw_time_grid(Svg& svg, const HorizontalScale& time, const AxisTicks& ticks, const Frame& f) {
  for (const Tick& tick : ticks.ticks) {
    const double x = time.x(tick.value);
    svg.line(x, f.y, x, f.bottom(), "stroke=\"#e3e3e3\" stroke-width=\"0.8\"");
  }
}

// The time ticks under a frame whose bottom is at `y`, their labels low enough to clear the
// value axis's label at the frame's bottom corner.
void draw_time_labels(Svg& svg, const HorizontalScale& time, const AxisTicks& ticks, double y) {
  for (const Tick& tick : ticks.ticks) {
    const double x = time.x(tick.value);
    svg.line(x, y, x, y + 4, "stroke=\"#444444\"");
    svg.label(x, y + 20, tick.label, "text-anchor=\"middle\"");
  }
}

// The stretches not finite in any of `envelopes`, hatched.
void draw_bad(Svg& svg, const std::vector<BadStretch>& stretches, const HorizontalScale& time,
              const Frame& f) {
  for (const BadStretch& b : stretches) {
    const double x0 = std::clamp(time.x(b.from), f.x, f.right());
    const double x1 = std::clamp(time.x(b.to), f.x, f.right());
    const double w = std::max(x1 - x0, 2.0);
    svg.rect(std::min(x0, f.right() - w), f.y, w, f.height,
             "fill=\"url(#bad)\" stroke=\"#c00000\" stroke-width=\"0.6\"");
    if (w >= 64) {
      svg.label(x0 + w / 2, f.y + 15, "NaN/inf", "text-anchor=\"middle\" fill=\"#c00000\"");
    }
  }
}

// A triangle at the frame's top edge over each run of pixel columns where the power goes
// above the clipped axis, at its bottom edge where it goes below; a run wider than a
// triangle gets one every kMarkWidth.
void draw_clip_marks(Svg& svg, const Envelope& envelope, const HorizontalScale& time,
                     const PowerAxis& axis, const char* colour) {
  const Frame& f = time.frame;
  const auto columns = static_cast<std::size_t>(f.width);
  std::vector<unsigned char> above(columns, 0);
  std::vector<unsigned char> below(columns, 0);
  for (const EnvelopePoint& p : envelope.points) {
    const double x = time.x(p.time) - f.x;
    if (!(x >= 0) || !(x < f.width)) continue;
    const auto c = static_cast<std::size_t>(x);
    if (p.value > axis.limit) above[c] = 1;
    if (p.value < -axis.limit) below[c] = 1;
  }
  for (const bool high : {true, false}) {
    const std::vector<unsigned char>& marked = high ? above : below;
    std::string d;
    for (std::size_t c = 0; c < columns;) {
      if (marked[c] == 0) {
        ++c;
        continue;
      }
      std::size_t end = c;
      while (end < columns && marked[end] != 0) ++end;
      const double run = static_cast<double>(end - c);
      const auto count = static_cast<std::size_t>(std::max(1.0, std::floor(run / kMarkWidth)));
      for (std::size_t k = 0; k < count; ++k) {
        const double cx = f.x + static_cast<double>(c) +
                          run * (static_cast<double>(k) + 0.5) / static_cast<double>(count);
        const double base = high ? f.y + 7 : f.bottom() - 7;
        const double tip = high ? f.y + 1 : f.bottom() - 1;
        const auto point = [&](char command, double x, double y) {
          d += command;
          append_coordinate(d, x);
          d += ' ';
          append_coordinate(d, y);
        };
        point('M', cx - kMarkWidth / 2, base);
        point('L', cx + kMarkWidth / 2, base);
        point('L', cx, tip);
        d += 'Z';
      }
      c = end;
    }
    if (d.empty()) continue;
    svg.raw("<path class=\"");
    svg.raw(high ? "clipped-high" : "clipped-low");
    svg.raw("\" fill=\"");
    svg.raw(colour);
    svg.raw("\" stroke=\"#222222\" stroke-width=\"0.6\" d=\"");
    svg.raw(d);
    svg.raw("\"/>\n");
  }
}

std::vector<BadStretch> merged(std::vector<BadStretch> stretches, double gap) {
  std::sort(stretches.begin(), stretches.end(),
            [](const BadStretch& a, const BadStretch& b) { return a.from < b.from; });
  std::vector<BadStretch> out;
  for (const BadStretch& s : stretches) {
    if (!out.empty() && s.from - out.back().to <= gap) {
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
      const double x1 = std::clamp(time.x(p->end), f.x, f.right());
      svg.rect(x0, f.y, std::max(x1 - x0, 0.3), f.height, style(p->phase));
    }
    return;
  }
  const auto columns = static_cast<std::size_t>(f.width);
  std::vector<double> cover(columns * kShadedCount, 0.0);
  for (const PhaseInterval* p : inside) {
    const double x0 = std::clamp(time.x(p->start), f.x, f.right()) - f.x;
    const double x1 = std::clamp(time.x(p->end), f.x, f.right()) - f.x;
    const auto kind = static_cast<std::size_t>(p->phase);
    for (auto c = static_cast<std::size_t>(x0); c < columns && static_cast<double>(c) < x1; ++c) {
      const double lo = std::max(x0, static_cast<double>(c));
      const double hi = std::min(x1, static_cast<double>(c + 1));
      cover[c * kShadedCount + kind] += std::max(hi - lo, 0.0);
    }
  }
  int run_kind = -1;
  std::size_t run_start = 0;
  for (std::size_t c = 0; c <= columns; ++c) {
    int kind = -1;
    if (c < columns) {
      double best = 0;
      for (int k = 0; k < static_cast<int>(kShadedCount); ++k) {
        if (cover[c * kShadedCount + static_cast<std::size_t>(k)] > best) {
          best = cover[c * kShadedCount + static_cast<std::size_t>(k)];
          kind = k;
        }
      }
    }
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

namespace {

// ---------------------------------------------------------------------------------------
// The plot's steps, from the table to the document.

// The table's rows as far as its shortest column goes, and its time range.
struct TableSurvey {
  std::size_t rows = 0;
  TimeAxis axis;
  bool any_time = false;  // a row with a finite time
  double from = 0;
  double to = 0;
};

TableSurvey survey_table(const Waveforms& w, std::vector<std::string>& warnings) {
  TableSurvey table;
  // Every quantity is read only as far as the shortest column goes.
  const std::size_t rows = std::min({w.time.size(), w.vm.size(), w.vdhi.size(), w.id1.size(),
                                     w.id2.size(), w.vload.size(), w.iload.size()});
  if (rows != std::max({w.time.size(), w.vm.size(), w.vdhi.size(), w.id1.size(), w.id2.size(),
                        w.vload.size(), w.iload.size()})) {
    warnings.push_back("the quantities have different numbers of rows; the plot uses the first " +
                       std::to_string(rows));
  }
  if (rows == 0) warnings.push_back("the table has no rows");
  table.rows = rows;
  table.axis = TimeAxis{w.time.data(), rows, is_ordered(w.time.data(), rows)};

  std::size_t bad_times = 0;
  std::size_t first_decrease = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const double t = w.time[i];
    if (!finite(t)) {
      ++bad_times;
      continue;
    }
    if (!table.any_time) {
      table.from = table.to = t;
      table.any_time = true;
    } else {
      if (first_decrease == 0 && i > 0 && finite(w.time[i - 1]) && t < w.time[i - 1]) {
        first_decrease = i + 1;
      }
      table.from = std::min(table.from, t);
      table.to = std::max(table.to, t);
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
  return table;
}

constexpr int kPanels = 5;
constexpr int kColumns = static_cast<int>(kPlotWidth);

RowQuantity column_of(const std::vector<double>& v) {
  RowQuantity q;
  q.a = v.data();
  return q;
}

// A quantity of a panel; `heading` is the table's name for its column, if any.
Series series(const char* name, const std::string& heading, const char* colour,
              RowQuantity quantity, const char* unit, bool warn_constant, bool right_axis = false) {
  Series s;
  s.label = legend_label(name, heading);
  s.colour = colour;
  s.quantity = quantity;
  s.right_axis = right_axis;
  s.quantity_name = name;
  s.unit = unit;
  s.warn_constant = warn_constant;
  return s;
}

// The panels and their quantities.
std::vector<Panel> make_panels(const Waveforms& w, const PlotRequest& request, std::size_t rows) {
  const ColumnNames& names = request.column_names;
  RowQuantity low_power;
  low_power.form = RowQuantity::Form::kProduct;
  low_power.a = w.vm.data();
  low_power.b = w.id1.data();
  RowQuantity high_power;
  high_power.form = RowQuantity::Form::kDifferenceTimes;
  high_power.a = w.vdhi.data();
  high_power.b = w.vm.data();
  high_power.c = w.id2.data();

  const std::string none;
  std::vector<Panel> panels(kPanels);
  panels[0].id = "voltages";
  panels[0].title = "Switch-node and high-side drain voltages";
  panels[0].series = {
      series("switch-node voltage", names.vm, kLowColour, column_of(w.vm), "V", true),
      series("high-side drain voltage", names.vdhi, kHighColour, column_of(w.vdhi), "V", false)};
  panels[0].left_zero = true;
  panels[1].id = "currents";
  panels[1].title = "Switch currents";
  panels[1].series = {
      series("low-side current", names.id1, kLowColour, column_of(w.id1), "A", true),
      series("high-side current", names.id2, kHighColour, column_of(w.id2), "A", true)};
  panels[1].left_unit = "A";
  panels[1].left_zero = true;
  panels[2].id = "low-side-power";
  panels[2].title = "Low-side switch power";
  panels[2].series = {series("low-side power", none, kLowColour, low_power, "W", false)};
  panels[2].series[0].label = "low-side power v\xC2\xB7i";
  panels[2].left_unit = "W";
  panels[2].left_zero = true;
  panels[2].phases = &request.low_side_phases;
  panels[2].power = true;
  panels[3].id = "high-side-power";
  panels[3].title = "High-side switch power";
  panels[3].series = {series("high-side power", none, kHighColour, high_power, "W", false)};
  panels[3].series[0].label = "high-side power (vdhi \xE2\x88\x92 vm)\xC2\xB7i";
  panels[3].left_unit = "W";
  panels[3].left_zero = true;
  panels[3].phases = &request.high_side_phases;
  panels[3].power = true;
  panels[4].id = "load";
  panels[4].title = "Load voltage and current";
  panels[4].series = {
      series("load voltage", names.vload, kLoadVoltageColour, column_of(w.vload), "V", true),
      series("load current", names.iload, kLoadCurrentColour, column_of(w.iload), "A", true, true)};
  panels[4].right_unit = "A";
  if (rows == 0) {
    for (Panel& p : panels) p.series.clear();
  }
  // What the table does not hold is not drawn: a line of zeros would look measured.
  const std::array<bool, 6>& out = request.left_out;
  const auto drop = [&](std::size_t panel, std::size_t k) {
    if (k < panels[panel].series.size()) panels[panel].series[k].quantity = RowQuantity();
  };
  if (out[1]) drop(0, 1);
  if (out[0]) drop(0, 0);
  if (out[3]) drop(1, 1);
  if (out[2]) drop(1, 0);
  if (out[0] || out[2]) drop(2, 0);
  if (out[0] || out[1] || out[3]) drop(3, 0);
  if (out[5]) drop(4, 1);
  if (out[4]) drop(4, 0);
  for (Panel& p : panels) {
    std::erase_if(p.series, [](const Series& s) { return s.quantity.a == nullptr; });
  }
  return panels;
}

// Each series' envelope over the plotted span; the most rows one of them holds.
std::size_t fill_envelopes(std::vector<Panel>& panels, const TimeAxis& axis, const PlotSpan& span) {
  std::size_t span_rows = 0;
  for (Panel& p : panels) {
    for (Series& s : p.series) {
      s.envelope = make_envelope(axis, s.quantity, span.from, span.to, kColumns);
      span_rows = std::max(span_rows, s.envelope.rows);
    }
  }
  return span_rows;
}

// The whole table, for the strip and for the warnings about values that are not finite.
struct Whole {
  const char* name;
  const std::vector<double>* values;
  Envelope envelope;
};

struct StripData {
  bool have_table = false;
  double from = 0;
  double to = 0;
  std::vector<Whole> whole;
  std::vector<BadStretch> bad;
  std::size_t bad_inputs = 0;
  bool load_voltage = true;  // the table holds it: drawn on the strip
};

// `out`: the quantities the table does not hold (PlotRequest::left_out), not looked at.
StripData survey_strip(const Waveforms& w, const TableSurvey& table, const std::array<bool, 6>& out,
                       std::vector<std::string>& warnings) {
  StripData strip;
  strip.load_voltage = !out[4];
  strip.have_table = table.any_time;
  strip.from = table.from;
  strip.to = table.to;
  if (!(strip.from < strip.to)) {
    const double half = strip.from != 0 ? std::fabs(strip.from) / 2 : 1;
    strip.from -= half;
    strip.to += half;
  }
  strip.whole = {{"switch-node voltage", &w.vm, {}}, {"high-side drain voltage", &w.vdhi, {}},
                 {"low-side current", &w.id1, {}},   {"high-side current", &w.id2, {}},
                 {"load voltage", &w.vload, {}},     {"load current", &w.iload, {}}};
  if (strip.have_table) {
    for (std::size_t k = 0; k < strip.whole.size(); ++k) {
      if (out[k]) continue;  // left out: its envelope stays empty
      Whole& q = strip.whole[k];
      q.envelope = make_envelope(table.axis, column_of(*q.values), strip.from, strip.to, kColumns);
      const Envelope& e = q.envelope;
      strip.bad_inputs += e.bad_rows;
      if (e.bad_rows > 0) {
        warnings.push_back(std::string(q.name) + ": " + std::to_string(e.bad_rows) +
                           (e.bad_rows == 1 ? " value is" : " values are") +
                           " NaN or infinite, from " + time_text(e.first_bad) + " to " +
                           time_text(e.last_bad) + "; marked on the plot");
      }
      strip.bad.insert(strip.bad.end(), e.bad.begin(), e.bad.end());
    }
  }
  strip.bad = merged(std::move(strip.bad), (strip.to - strip.from) / kColumns);
  return strip;
}

// Warnings from the plotted span: constant waveforms, powers that overflow.
void warn_span(const std::vector<Panel>& panels, std::size_t bad_inputs,
               std::vector<std::string>& warnings) {
  for (const Panel& p : panels) {
    for (const Series& s : p.series) {
      const Envelope& e = s.envelope;
      if (s.warn_constant && e.has_range() && e.min == e.max && e.rows > 1) {
        warnings.push_back(s.quantity_name + " is constant (" + format_si(e.min, 6, s.unit) +
                           ") over the plotted span");
      }
      if (e.bad_rows > 0 && bad_inputs == 0) {
        warnings.push_back(s.quantity_name + " is not finite in " + std::to_string(e.bad_rows) +
                           " rows of the plotted span (the product overflows); marked");
      }
    }
  }
}

// Each panel's data ranges on its two axes, and the power panels' axes: clipped where the
// spikes dwarf the conduction.
struct PanelAxes {
  std::vector<PowerAxis> power = std::vector<PowerAxis>(kPanels);
  std::vector<Range> left = std::vector<Range>(kPanels);
  std::vector<Range> right = std::vector<Range>(kPanels);
};

PanelAxes panel_axes(const std::vector<Panel>& panels, const TimeAxis& axis, const PlotSpan& span) {
  PanelAxes axes;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const Panel& p = panels[i];
    for (const Series& s : p.series) {
      if (s.envelope.has_range()) {
        (s.right_axis ? axes.right[i] : axes.left[i]).include(s.envelope.min);
        (s.right_axis ? axes.right[i] : axes.left[i]).include(s.envelope.max);
      }
    }
    if (!p.power || p.series.empty() || !axes.left[i].valid()) continue;
    const Range& data = axes.left[i];
    const double top = std::max(std::fabs(data.lo), std::fabs(data.hi));
    const double level =
        conduction_level(axis, p.series[0].quantity, span.from, span.to,
                         p.phases != nullptr && !p.phases->empty() ? p.phases : nullptr, top);
    axes.power[i] = power_axis(data, level);
  }
  return axes;
}

// The headers, then the layout from the top down: title, strip, panels, time axis.
struct Layout {
  std::string table_name;
  std::vector<std::string> name_lines;
  std::vector<std::string> figures;
  std::string figures_line;  // the figures on one line, for the document's title
  std::vector<double> figure_x;
  std::vector<int> figure_line;
  double figures_baseline = 0;
  double title_bottom = 0;
  Header strip_header;
  std::vector<Header> headers;
  std::vector<Frame> frames;  // the strip's, then each panel's
  int height = 0;
};

// The title: the table's name, then the figures, which flow like a legend without marks,
// each as wide as its text and a gap.
void lay_out_title(const PlotRequest& request, Layout* layout) {
  layout->table_name = shortened(request.table_name, kMaxTitle);
  layout->name_lines =
      title_lines(layout->table_name.empty() ? "(unnamed table)" : layout->table_name);
  layout->figures = figure_texts(request.figures);
  double x = kPlotLeft;
  int line = 0;
  for (const std::string& f : layout->figures) {
    const double width = static_cast<double>(f.size()) * kCharWidth;
    if (x > kPlotLeft && x + width > kTextRight) {
      x = kPlotLeft;
      ++line;
    }
    layout->figure_x.push_back(x);
    layout->figure_line.push_back(line);
    x += width + 30;
  }
  layout->figures_baseline = 28 + static_cast<double>(layout->name_lines.size()) * kTitleLine;
  layout->title_bottom = layout->figures_baseline + layout->figure_line.back() * kLine + 12;
  for (const std::string& f : layout->figures) {
    if (!layout->figures_line.empty()) layout->figures_line += "    ";
    layout->figures_line += f;
  }
}

// The strip's header and each panel's: a title and a legend.
void lay_out_headers(const std::vector<Panel>& panels, const PanelAxes& axes,
                     const TableSurvey& table, bool load_voltage, Layout* layout) {
  Header& strip_header = layout->strip_header;
  strip_header.title = "Whole table: " + std::to_string(table.rows) + " rows";
  if (table.any_time) {
    strip_header.title += ", " + time_text(table.from) + " to " + time_text(table.to);
  }
  strip_header.legend = {{"analysis window", kWindowColour, LegendItem::Mark::kSwatch},
                         {"plotted span", nullptr, LegendItem::Mark::kDashedBox},
                         {"switch-node voltage", kStripColour, LegendItem::Mark::kLine}};
  if (load_voltage) {
    strip_header.legend.push_back({"load voltage", kLoadVoltageColour, LegendItem::Mark::kLine});
  }
  layout->headers.assign(kPanels, Header());
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const Panel& p = panels[i];
    Header& h = layout->headers[i];
    h.title = p.title;
    for (const Series& s : p.series) {
      std::string text = s.label;
      if (s.envelope.has_range() && s.envelope.min == s.envelope.max && s.envelope.rows > 1) {
        text += " (constant)";
      }
      h.legend.push_back({text, s.colour, LegendItem::Mark::kLine});
    }
    if (p.phases != nullptr && !p.phases->empty()) {
      for (Phase k : kShadedPhases) {
        h.legend.push_back(
            {std::string(phase_name(k)), phase_colour(k), LegendItem::Mark::kSwatch});
      }
    }
    h.note = clip_note(axes.power[i], axes.left[i]);
  }
}

// The frames from the top down, and the picture's height.
void lay_out_frames(Layout* layout) {
  const Frame strip_frame{kPlotLeft, layout->title_bottom + layout->strip_header.height(),
                          kPlotWidth, kStripHeight};
  layout->frames.push_back(strip_frame);
  double top = strip_frame.bottom() + kStripAxisHeight;
  for (const Header& h : layout->headers) {
    layout->frames.push_back({kPlotLeft, top + h.height(), kPlotWidth, kPanelHeight});
    top = layout->frames.back().bottom() + kPanelGap;
  }
  layout->height = static_cast<int>(std::ceil(layout->frames.back().bottom() + kTimeAxisHeight));
}

// The document's title and its definitions: the hatches and each frame's clip.
void draw_definitions(Svg& svg, const Layout& layout) {
  svg.raw("<title>");
  append_escaped(svg.text(), layout.table_name + ": " + layout.figures_line);
  svg.raw("</title>\n<defs>\n");
  svg.raw(
      "<pattern id=\"bad\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#c00000\" "
      "fill-opacity=\"0.10\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#c00000\" "
      "stroke-width=\"2\" stroke-opacity=\"0.55\"/></pattern>\n");
  svg.raw(
      "<pattern id=\"empty\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" "
      "stroke=\"#9a9a9a\" stroke-width=\"1\" stroke-opacity=\"0.5\"/></pattern>\n");
  for (std::size_t i = 0; i < layout.frames.size(); ++i) {
    svg.raw("<clipPath id=\"clip-");
    svg.raw(std::to_string(i));
    svg.raw("\">");
    svg.rect(layout.frames[i].x, layout.frames[i].y, layout.frames[i].width,
             layout.frames[i].height, "");
    svg.raw("</clipPath>\n");
  }
  svg.raw("</defs>\n");
  svg.raw("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
}

void draw_title(Svg& svg, const Layout& layout) {
  svg.raw("<g id=\"title\">\n");
  const std::string name_style =
      "font-size=\"" + std::to_string(kTitleText) + "\" font-weight=\"bold\"";
  for (std::size_t k = 0; k < layout.name_lines.size(); ++k) {
    svg.label(kPlotLeft, 28 + static_cast<double>(k) * kTitleLine, layout.name_lines[k],
              name_style);
  }
  for (std::size_t k = 0; k < layout.figures.size(); ++k) {
    svg.label(layout.figure_x[k], layout.figures_baseline + layout.figure_line[k] * kLine,
              layout.figures[k], "class=\"figure\"");
  }
  svg.raw("</g>\n");
}

// Strip: the whole table, the analysis window and the plotted span.
void draw_strip(Svg& svg, const Layout& layout, const StripData& strip, const Window& window,
                const PlotSpan& span) {
  svg.raw("<g id=\"strip\">\n");
  const Frame& f = layout.frames[0];
  draw_header(svg, layout.strip_header, layout.title_bottom, {});

  svg.rect(f.x, f.y, f.width, f.height, "fill=\"#fbfbfb\" stroke=\"none\"");
  HorizontalScale time{strip.from, strip.to, f};
  const AxisTicks time_ticks = make_ticks(strip.from, strip.to, 10);
  draw_time_grid(svg, time, time_ticks, f);
  if (strip.have_table) {
    const std::vector<Whole>& whole = strip.whole;
    const double wx0 = std::clamp(time.x(window.from), f.x, f.right());
    const double wx1 = std::clamp(time.x(window.to), f.x, f.right());
    std::string style = "fill=\"";
    style += kWindowColour;
    style += "\" fill-opacity=\"0.14\" id=\"analysis-window\"";
    svg.rect(wx0, f.y, std::max(wx1 - wx0, 1.0), f.height, style);
    Range data;
    for (const Whole* q : {&whole[0], &whole[4]}) {
      if (q->envelope.has_range()) {
        data.include(q->envelope.min);
        data.include(q->envelope.max);
      }
    }
    const Range r = axis_range(data, true);
    ValueScale scale{r.lo, r.hi, f};
    draw_envelope_line(svg, whole[0].envelope, time, scale, kStripColour, "clip-0", "1.2");
    if (strip.load_voltage) {
      draw_envelope_line(svg, whole[4].envelope, time, scale, kLoadVoltageColour, "clip-0", "1.2");
    }
    draw_bad(svg, strip.bad, time, f);
    const AxisTicks ticks = make_ticks(r.lo, r.hi, 3);
    draw_value_axis(svg, scale, ticks, false, "V");
    const double sx0 = std::clamp(time.x(span.from), f.x, f.right());
    const double sx1 = std::clamp(time.x(span.to), f.x, f.right());
    svg.rect(sx0, f.y + 1, std::max(sx1 - sx0, 1.5), f.height - 2,
             "fill=\"none\" stroke=\"#222222\" stroke-width=\"1.2\" "
             "stroke-dasharray=\"3 2\" id=\"plotted-span\"");
  } else {
    svg.rect(f.x, f.y, f.width, f.height, "fill=\"url(#empty)\"");
    svg.label(f.x + f.width / 2, f.y + f.height / 2 + 5, "no rows",
              "text-anchor=\"middle\" fill=\"#666666\"");
  }
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"none\" stroke=\"#666666\"");
  draw_time_labels(svg, time, time_ticks, f.bottom());
  // The unit clear of the last tick's label, which is centred on the frame's edge.
  svg.label(f.right() + 26, f.bottom() + 20,
            std::string(si_prefix(time_ticks.prefix_exponent)) + "s");
  svg.raw("</g>\n");
}

// What the main panels share: one time axis, and whether any rows lie in the span.
struct PanelSpan {
  HorizontalScale time;
  AxisTicks ticks;
  PlotSpan span;
  std::size_t table_rows = 0;
  std::size_t span_rows = 0;
};

// One main panel: its header, phases, grid, axes, lines, clip marks and bad stretches.
void draw_panel(Svg& svg, const Layout& layout, const Panel& p, std::size_t index,
                const PanelAxes& axes, const PanelSpan& shared) {
  const Frame& f = layout.frames[index + 1];
  const std::string clip = "clip-" + std::to_string(index + 1);
  HorizontalScale time = shared.time;
  time.frame = f;
  svg.raw("<g class=\"panel\" id=\"panel-");
  svg.raw(p.id);
  svg.raw("\">\n");
  draw_header(svg, layout.headers[index], f.y - layout.headers[index].height(),
              "class=\"panel-title\"");

  const bool phases = p.phases != nullptr && !p.phases->empty();
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"#ffffff\" stroke=\"none\"");
  if (phases) draw_phases(svg, *p.phases, time, f);
  draw_time_grid(svg, time, shared.ticks, f);

  std::vector<BadStretch> bad;
  for (const Series& s : p.series) {
    bad.insert(bad.end(), s.envelope.bad.begin(), s.envelope.bad.end());
  }
  const Range left_range =
      p.power ? axes.power[index].range : axis_range(axes.left[index], p.left_zero);
  const ValueScale left_scale{left_range.lo, left_range.hi, f};
  draw_value_axis(svg, left_scale, make_ticks(left_range.lo, left_range.hi, 4), false, p.left_unit);
  ValueScale right_scale = left_scale;
  if (p.right_unit != nullptr) {
    const Range right_range = axis_range(axes.right[index], p.right_zero);
    right_scale = {right_range.lo, right_range.hi, f};
    draw_value_axis(svg, right_scale, make_ticks(right_range.lo, right_range.hi, 4), true,
                    p.right_unit);
  }
  // The load voltage is drawn wider, so the current on its own axis, which follows it
  // exactly on a resistive load, leaves it visible at both edges.
  for (std::size_t k = 0; k < p.series.size(); ++k) {
    const Series& s = p.series[k];
    draw_envelope_line(svg, s.envelope, time, s.right_axis ? right_scale : left_scale, s.colour,
                       clip, k == 0 && p.right_unit != nullptr ? "2.8" : "1.2");
  }
  if (axes.power[index].clipped) {
    draw_clip_marks(svg, p.series[0].envelope, time, axes.power[index], p.series[0].colour);
  }
  draw_bad(svg, merged(std::move(bad), (shared.span.to - shared.span.from) / kColumns), time, f);
  if (shared.span_rows == 0) {
    svg.rect(f.x, f.y, f.width, f.height, "fill=\"url(#empty)\"");
    svg.label(f.x + f.width / 2, f.y + f.height / 2 + 5,
              shared.table_rows == 0 ? "no rows" : "no rows in this span",
              "text-anchor=\"middle\" fill=\"#555555\"");
  }
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"none\" stroke=\"#666666\"");
  svg.raw("</g>\n");
}

// The shared time axis under the last panel.
void draw_time_axis(Svg& svg, const Layout& layout, const PanelSpan& shared) {
  const Frame& last = layout.frames.back();
  const PlotSpan& span = shared.span;
  draw_time_labels(svg, shared.time, shared.ticks, last.bottom());
  svg.label(last.x + last.width / 2, last.bottom() + 40,
            "time (" + std::string(si_prefix(shared.ticks.prefix_exponent)) + "s), " +
                time_text(span.from) + " to " + time_text(span.to) +
                (span.switching_period > 0
                     ? ", switching period " + format_si(span.switching_period, 6, "s")
                     : std::string()),
            "text-anchor=\"middle\" id=\"time-axis\"");
}

// The charts under the panels, each a picture of its own placed in the whole.
void add_charts(const Waveforms& w, const PlotRequest& request, const PlotSpan& span,
                const Layout& layout, Plot* plot) {
  ChartRequest charts = *request.charts;
  charts.from = span.from;
  charts.to = span.to;
  plot->charts.push_back(render_loss_by_phase(charts));
  plot->charts.push_back(render_trajectory(w, charts));
  plot->charts.push_back(render_energy_per_cycle(charts));
  if (has_junction_temperature(charts)) {
    plot->charts.push_back(render_junction_temperature(charts));
  }
  double whole_height = plot->height;
  for (const Chart& c : plot->charts) whole_height += c.height;
  Svg document;
  document.raw(kXmlDeclaration);
  document.open(plot->width, whole_height);
  document.raw("<title>");
  append_escaped(document.text(), layout.table_name + ": " + layout.figures_line);
  document.raw("</title>\n");
  double y = 0;
  const auto place = [&](std::string_view part, double height) {
    document.raw("<g transform=\"translate(0 ");
    document.number(y);
    document.raw(")\">\n");
    document.raw(part);
    document.raw("</g>\n");
    y += height;
  };
  place(plot->panels, plot->height);
  for (const Chart& c : plot->charts) place(c.svg, c.height);
  document.close();
  plot->height = static_cast<int>(std::ceil(whole_height));
  plot->svg = std::move(document.text());
}

}  // namespace

Plot render_plot(const Waveforms& w, const Window& window, const PlotRequest& request) {
  Plot plot;
  std::vector<std::string>& warnings = plot.warnings;
  const TableSurvey table = survey_table(w, warnings);

  SpanRequest span_request;
  span_request.from = request.from;
  span_request.to = request.to;
  span_request.switching_period = request.switching_period;
  const PlotSpan span = choose_plot_span(w, window, span_request, warnings);
  plot.from = span.from;
  plot.to = span.to;

  std::vector<Panel> panels = make_panels(w, request, table.rows);
  const std::size_t span_rows = fill_envelopes(panels, table.axis, span);
  if (table.rows > 0 && span_rows == 0) {
    warnings.push_back("no rows of the table lie in the plotted span from " + time_text(span.from) +
                       " to " + time_text(span.to));
  }
  const StripData strip = survey_strip(w, table, request.left_out, warnings);
  warn_span(panels, strip.bad_inputs, warnings);
  const PanelAxes axes = panel_axes(panels, table.axis, span);

  Layout layout;
  lay_out_title(request, &layout);
  lay_out_headers(panels, axes, table, strip.load_voltage, &layout);
  lay_out_frames(&layout);
  plot.width = kWidth;
  plot.height = layout.height;

  Svg svg;
  svg.open(plot.width, plot.height);
  draw_definitions(svg, layout);
  draw_title(svg, layout);
  draw_strip(svg, layout, strip, window, span);
  const PanelSpan shared{HorizontalScale{span.from, span.to, layout.frames[1]},
                         make_ticks(span.from, span.to, 10), span, table.rows, span_rows};
  for (std::size_t i = 0; i < panels.size(); ++i)
    draw_panel(svg, layout, panels[i], i, axes, shared);
  draw_time_axis(svg, layout, shared);
  svg.close();
  plot.panels = std::move(svg.text());
  if (!request.charts) {
    plot.svg = std::string(kXmlDeclaration) + plot.panels;
    return plot;
  }
  add_charts(w, request, span, layout, &plot);
  return plot;
}

}  // namespace rerorev
