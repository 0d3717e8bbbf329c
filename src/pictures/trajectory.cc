// The switching trajectory: each switch's current against its voltage over the plotted
// span, the grey path of every row, the turn-on and turn-off stretches drawn over it in
// their phases' colours, and a safe operating area's limit with the rows outside it
// marked. A zero-voltage turn-on crosses the plane at a current at or below zero and the
// current then rises along the current axis; a hard turn-on sweeps across the first
// quadrant.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/power_waveform.h"
#include "pictures/canvas.h"
#include "pictures/envelope.h"
#include "pictures/number_format.h"
#include "pictures/switch_charts.h"
#include "pictures/ticks.h"

namespace rerorev {

namespace {

// Layout in pixels: two frames side by side, the legend and the notes under them.
constexpr double kFrameLeft[2] = {84, 584};
constexpr double kFrameWidth = 380;
constexpr double kMargin = 20;
constexpr double kFrameTop = 100;
constexpr double kFrameHeight = 320;
constexpr double kNoteIndent = 64;  // notes begin under the current axis's unit
constexpr double kLineHeight = 20;
constexpr double kLegendLeft = kMargin;
constexpr double kLegendRight = kCanvasWidth - kMargin;

// Bounds on what is drawn, per switch.
constexpr std::size_t kMostPathPoints = 12000;
constexpr std::size_t kMostEdgePoints = 12000;  // of each of the two edges
constexpr std::size_t kMostLimitPoints = 4000;
constexpr std::size_t kMostMarks = 300;
constexpr double kMarkCell = 4;  // one mark per square of this many pixels
constexpr std::size_t kMaxName = 32;

constexpr const char* kPathColour = "#a8a8a8";
constexpr const char* kLimitStyle =
    "stroke=\"#333333\" stroke-width=\"1.6\" stroke-dasharray=\"7 4\" fill=\"none\"";
constexpr const char* kMarkColour = "#d4008f";

// Points closer than half a pixel to the last one kept add nothing to the line.
class Thinning {
 public:
  bool keep(double x, double y) noexcept {
    if (open_ && std::fabs(x - x_) < 0.5 && std::fabs(y - y_) < 0.5) return false;
    open_ = true;
    x_ = x;
    y_ = y;
    return true;
  }
  bool open() const noexcept { return open_; }
  void cut() noexcept { open_ = false; }

 private:
  bool open_ = false;
  double x_ = 0;
  double y_ = 0;
};

// A path's outline in pixels, thinned, broken where cut, and at most `most` points long.
class Polyline {
 public:
  explicit Polyline(std::size_t most) : most_(most) {}
  // False when the line is full and the point was not added.
  bool add(double x, double y) {
    const bool starts = !thin_.open();
    if (points_ >= most_) return false;
    if (!thin_.keep(x, y)) return true;
    d_ += starts ? 'M' : ' ';
    append_coordinate(d_, x);
    d_ += ' ';
    append_coordinate(d_, y);
    ++points_;
    return true;
  }
  void cut() noexcept { thin_.cut(); }
  bool full() const noexcept { return points_ >= most_; }
  bool empty() const noexcept { return points_ == 0; }
  // The <path> element, or nothing for an empty line.
  void write(Svg& svg, std::string_view style) const {
    if (d_.empty()) return;
    svg.raw("<path ");
    svg.raw(style);
    svg.raw(" stroke-linejoin=\"round\" d=\"");
    svg.raw(d_);
    svg.raw("\"/>\n");
  }

 private:
  std::size_t most_;
  std::size_t points_ = 0;
  Thinning thin_;
  std::string d_;
};

std::string head_style() {
  return "font-weight=\"bold\" font-size=\"" + std::to_string(kHeadText) + "\"";
}

std::string line_style(const char* colour, const char* width) {
  return std::string("fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"" + width + "\"";
}

// The part of the segment inside the frame (Liang and Barsky); false when none is. Sets
// whether its start or its end was moved onto the frame's edge.
bool clip_to(const Frame& f, double* x0, double* y0, double* x1, double* y1, bool* start_moved,
             bool* end_moved) {
  const double dx = *x1 - *x0;
  const double dy = *y1 - *y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x0 - f.x, f.right() - *x0, *y0 - f.y, f.bottom() - *y0};
  double t0 = 0;
  double t1 = 1;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  *start_moved = t0 > 0;
  *end_moved = t1 < 1;
  const double x = *x0;
  const double y = *y0;
  *x0 = x + t0 * dx;
  *y0 = y + t0 * dy;
  *x1 = x + t1 * dx;
  *y1 = y + t1 * dy;
  return true;
}

double clamped_pixel(double v) noexcept {
  return std::clamp(v, -1e6, 1e6);
}

// The last path component of a file's name, for the legend.
std::string_view base_name(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// A mark: a cross 7 pixels wide centred on (x, y).
void append_cross(std::string& d, double x, double y) {
  for (double dy : {-3.5, 3.5}) {
    d += 'M';
    append_coordinate(d, x - 3.5);
    d += ' ';
    append_coordinate(d, y + dy);
    d += 'L';
    append_coordinate(d, x + 3.5);
    d += ' ';
    append_coordinate(d, y - dy);
  }
}

struct Scales {
  HorizontalScale voltage;
  ValueScale current;
  double x(double v) const noexcept { return voltage.x(v); }
  double y(double i) const noexcept { return current.y(i); }
};

// The limit curve: flat at the first point's current below its voltage, the datasheet's
// straight log-log lines between the points (sampled in log space, so curves on these
// linear axes), and a drop to zero at the last voltage; clipped to the frame. True when
// any of it lies in the frame.
bool draw_limit(Svg& svg, const SafeOperatingArea& soa, const Scales& s) {
  const std::size_t n = std::min(soa.voltage_v.size(), soa.current_a.size());
  if (n == 0) return false;
  const Frame& f = s.voltage.frame;
  Polyline line(kMostLimitPoints);
  bool shown = false;
  bool have_last = false;
  double last_x = 0;
  double last_y = 0;
  const auto to = [&](double v, double i) {
    const double x = clamped_pixel(s.x(v));
    const double y = clamped_pixel(s.y(i));
    if (!std::isfinite(x) || !std::isfinite(y)) {
      have_last = false;
      line.cut();
      return;
    }
    if (have_last) {
      double x0 = last_x;
      double y0 = last_y;
      double x1 = x;
      double y1 = y;
      bool start_moved = false;
      bool end_moved = false;
      if (clip_to(f, &x0, &y0, &x1, &y1, &start_moved, &end_moved)) {
        if (start_moved) line.cut();
        line.add(x0, y0);
        line.add(x1, y1);
        if (end_moved) line.cut();
        shown = true;
      } else {
        line.cut();
      }
    }
    have_last = true;
    last_x = x;
    last_y = y;
  };
  const double lo = s.voltage.lo;
  const double hi = s.voltage.hi;
  if (lo < soa.voltage_v[0]) {
    to(lo, soa.current_a[0]);
    to(soa.voltage_v[0], soa.current_a[0]);
  }
  for (std::size_t k = 0; k + 1 < n && !line.full(); ++k) {
    const double v0 = soa.voltage_v[k];
    const double v1 = soa.voltage_v[k + 1];
    if (!(v1 > lo)) continue;
    if (!(v0 < hi)) break;
    const double i0 = soa.current_a[k];
    const double i1 = soa.current_a[k + 1];
    if (!have_last) to(v0, i0);
    const double pixels = std::fabs(s.x(v1) - s.x(v0));
    const int samples =
        pixels < 192 ? std::max(static_cast<int>(std::ceil(pixels / 3)), 1) : 64;  // and for a NaN
    const double log_v = std::log(v1 / v0);
    const double log_i = std::log(i1 / i0);
    for (int j = 1; j < samples; ++j) {
      const double a = static_cast<double>(j) / samples;
      to(v0 * std::exp(a * log_v), i0 * std::exp(a * log_i));
    }
    to(v1, i1);
  }
  if (soa.voltage_v[n - 1] < hi && soa.voltage_v[n - 1] > lo) {
    if (!have_last) to(soa.voltage_v[n - 1], soa.current_a[n - 1]);
    to(soa.voltage_v[n - 1], 0);
  }
  line.write(svg, kLimitStyle);
  return shown;
}

// The voltage axis under the frame: grid lines across it, ticks, labels, and its name.
void draw_voltage_axis(Svg& svg, const HorizontalScale& h, const AxisTicks& ticks,
                       const char* name) {
  const Frame& f = h.frame;
  for (const Tick& tick : ticks.ticks) {
    const double x = h.x(tick.value);
    svg.line(x, f.y, x, f.bottom(), "stroke=\"#e3e3e3\" stroke-width=\"0.8\"");
    svg.line(x, f.bottom(), x, f.bottom() + 4, "stroke=\"#444444\"");
    svg.label(x, f.bottom() + 18, tick.label, "text-anchor=\"middle\"");
  }
  svg.label(f.x + f.width / 2, f.bottom() + 40,
            std::string(name) + " (" + std::string(si_prefix(ticks.prefix_exponent)) + "V)",
            "text-anchor=\"middle\"");
}

struct Side {
  const char* title;  // "Low-side switch"
  const char* id;     // "traj-low"
  const char* voltage_name;
  const SwitchChartData* data;
  PowerWaveform trace;
  Frame frame;
};

struct RowPoint {
  double v = 0;
  double i = 0;
  bool finite = false;
};

RowPoint row_at(const PowerWaveform& trace, std::size_t row) noexcept {
  RowPoint p;
  p.v = trace.voltage_at(row);
  p.i = trace.current[row];
  p.finite = std::isfinite(p.v) && std::isfinite(p.i);
  return p;
}

// The point at time t between rows a and a + 1 (time[a] < t < time[a + 1]).
RowPoint between(const PowerWaveform& trace, std::size_t a, double t) noexcept {
  const RowPoint p = row_at(trace, a);
  const RowPoint q = row_at(trace, a + 1);
  const double f = (t - trace.time[a]) / (trace.time[a + 1] - trace.time[a]);
  RowPoint r;
  r.v = p.v + f * (q.v - p.v);
  r.i = p.i + f * (q.i - p.i);
  r.finite = p.finite && q.finite && std::isfinite(r.v) && std::isfinite(r.i);
  return r;
}

void draw_empty(Svg& svg, const Frame& f, const char* words) {
  svg.rect(f.x, f.y, f.width, f.height, "fill=\"url(#traj-empty)\"");
  svg.label(f.x + f.width / 2, f.y + f.height / 2 + 5, words,
            "text-anchor=\"middle\" fill=\"#555555\"");
}

// The rows of the plotted span: found by bisection on a time in order, else every row is
// visited and asked.
struct SpanRows {
  const double* time = nullptr;
  std::size_t rows = 0;
  std::size_t first = 0;
  std::size_t last = 0;  // one past the last row to visit
  bool ordered = false;
  double from = 0;
  double to = 0;
  bool in(std::size_t row) const { return time[row] >= from && time[row] <= to; }
};

SpanRows span_rows(const PowerWaveform& trace, double from, double to) {
  SpanRows span;
  span.time = trace.time.data();
  span.rows = trace.rows();
  span.ordered = is_ordered(span.time, span.rows);
  span.from = from;
  span.to = to;
  span.last = span.rows;
  if (!(from <= to)) {
    span.last = 0;
  } else if (span.ordered) {
    span.first = static_cast<std::size_t>(std::lower_bound(span.time, span.time + span.rows, from) -
                                          span.time);
    span.last = static_cast<std::size_t>(std::upper_bound(span.time, span.time + span.rows, to) -
                                         span.time);
  }
  return span;
}

// The finite points' extent in the span, and the rows outside the limit.
struct SpanExtent {
  Range voltage;
  Range current;
  std::size_t outside = 0;
};

SpanExtent span_extent(const PowerWaveform& trace, const SpanRows& span,
                       const SafeOperatingArea* soa) {
  SpanExtent extent;
  for (std::size_t row = span.first; row < span.last; ++row) {
    if (!span.in(row)) continue;
    const RowPoint p = row_at(trace, row);
    if (soa != nullptr && outside_soa(*soa, p.v, p.i)) ++extent.outside;
    if (!p.finite) continue;
    extent.voltage.include(p.v);
    extent.current.include(p.i);
  }
  return extent;
}

// The limit's points within about twice the path's extent widen the axes, and where the
// curve leaves that reach; the flat part below the first point needs only its current.
void widen_for_limit(const SafeOperatingArea& soa, SpanExtent* extent) {
  Range& voltage = extent->voltage;
  Range& current = extent->current;
  const double reach_v = 2 * std::max(std::fabs(voltage.lo), std::fabs(voltage.hi));
  const double reach_i = 2 * std::max(std::fabs(current.lo), std::fabs(current.hi));
  const std::size_t n = std::min(soa.voltage_v.size(), soa.current_a.size());
  for (std::size_t k = 0; k < n; ++k) {
    const double v = std::min(soa.voltage_v[k], reach_v);
    const double i = soa_current_limit(soa, v);
    if (i <= reach_i) {
      current.include(i);
      if (k > 0 || v == soa.voltage_v[k]) voltage.include(v);
    }
    if (!(soa.voltage_v[k] <= reach_v)) break;
  }
}

// The axes and the lines of zero voltage and zero current.
void draw_side_axes(Svg& svg, const Side& side, const Scales& s, const Range& vr, const Range& ir) {
  const Frame& f = side.frame;
  const AxisTicks current_ticks = make_ticks(ir.lo, ir.hi, 6);
  draw_value_axis(svg, s.current, current_ticks, false, "A");
  draw_voltage_axis(svg, s.voltage, make_ticks(vr.lo, vr.hi, 6), side.voltage_name);
  const std::string id = side.id;
  svg.raw("<line id=\"" + id + "-zero-voltage\"");
  svg.attr("x1", s.x(0));
  svg.attr("y1", f.y);
  svg.attr("x2", s.x(0));
  svg.attr("y2", f.bottom());
  svg.raw(" stroke=\"#777777\" stroke-width=\"1\"/>\n");
  svg.raw("<line id=\"" + id + "-zero-current\"");
  svg.attr("x1", f.x);
  svg.attr("y1", s.y(0));
  svg.attr("x2", f.right());
  svg.attr("y2", s.y(0));
  svg.raw(" stroke=\"#777777\" stroke-width=\"1\"/>\n");
}

// Where the drawn path starts: the whole span, or, when it holds more points than the path
// may, the last cycles (from a turn-on's start) that fit, counted backwards.
struct DrawnSpan {
  std::size_t start = 0;  // the first row drawn
  double from = 0;
  std::size_t cycles = 0;  // the cycles drawn when the span is shortened to whole cycles
  bool shortened = false;
};

DrawnSpan drawn_span(const Side& side, const SpanRows& span, const Scales& s) {
  const PowerWaveform& trace = side.trace;
  const double* time = span.time;
  std::vector<double> cycle_starts;
  for (const PhaseInterval& p : side.data->spans) {
    if (p.phase == Phase::kTurnOn && p.start > span.from && p.start <= span.to) {
      cycle_starts.push_back(p.start);
    }
  }
  std::sort(cycle_starts.begin(), cycle_starts.end());
  DrawnSpan drawn;
  drawn.start = span.first;
  drawn.from = span.from;
  if (!span.ordered || span.last <= span.first) return drawn;
  Thinning thin;
  std::size_t count = 0;
  std::size_t next_start = cycle_starts.size();
  std::size_t fitting_cycle = cycle_starts.size();
  std::size_t row = span.last;
  while (row > span.first) {
    --row;
    while (next_start > 0 && time[row] < cycle_starts[next_start - 1]) {
      --next_start;
      fitting_cycle = next_start;
    }
    const RowPoint p = row_at(trace, row);
    if (!p.finite) {
      thin.cut();
      continue;
    }
    if (thin.keep(s.x(p.v), s.y(p.i)) && ++count > kMostPathPoints * 9 / 10) {
      drawn.shortened = true;
      break;
    }
  }
  if (drawn.shortened) {
    if (fitting_cycle < cycle_starts.size()) {
      drawn.from = cycle_starts[fitting_cycle];
      drawn.cycles = cycle_starts.size() - fitting_cycle;
    } else {
      drawn.from = time[row + 1];
    }
    drawn.start =
        static_cast<std::size_t>(std::lower_bound(time, time + span.rows, drawn.from) - time);
  }
  return drawn;
}

// The grey path of every row from the drawn span's start; true when it had to stop short.
bool draw_path(Svg& svg, const PowerWaveform& trace, const SpanRows& span, std::size_t start,
               const Scales& s) {
  Polyline path(kMostPathPoints);
  bool path_cut = false;
  for (std::size_t row = start; row < span.last; ++row) {
    if (!span.in(row)) {
      if (!span.ordered) path.cut();
      continue;
    }
    const RowPoint p = row_at(trace, row);
    if (!p.finite) {
      path.cut();
      continue;
    }
    if (!path.add(s.x(p.v), s.y(p.i))) {
      path_cut = true;
      break;
    }
  }
  path.write(svg, line_style(kPathColour, "1.2"));
  return path_cut;
}

// The turn-on and turn-off stretches, each from its interpolated start to its interpolated
// end.
void draw_edges(Svg& svg, const Side& side, const SpanRows& span, double drawn_from,
                const Scales& s) {
  if (!span.ordered) return;
  const Frame& f = side.frame;
  const PowerWaveform& trace = side.trace;
  const double* time = span.time;
  const std::size_t rows = span.rows;
  for (Phase phase : {Phase::kTurnOff, Phase::kTurnOn}) {
    Polyline edge(kMostEdgePoints);
    for (const PhaseInterval& p : side.data->spans) {
      if (p.phase != phase || edge.full()) continue;
      const double a = std::max(p.start, drawn_from);
      const double b = std::min(p.end, span.to);
      if (!(a <= b)) continue;
      edge.cut();
      const auto lo = static_cast<std::size_t>(std::lower_bound(time, time + rows, a) - time);
      const auto hi = static_cast<std::size_t>(std::upper_bound(time, time + rows, b) - time);
      // A point resampled at the span's edge, from a row outside it, may lie off the
      // frame: it is left out.
      const auto put = [&](const RowPoint& q) {
        const double x = s.x(q.v);
        const double y = s.y(q.i);
        if (q.finite && x >= f.x - 1 && x <= f.right() + 1 && y >= f.y - 1 && y <= f.bottom() + 1) {
          edge.add(x, y);
        } else {
          edge.cut();
        }
      };
      if (lo > 0 && lo < rows && time[lo] > a) put(between(trace, lo - 1, a));
      for (std::size_t row = lo; row < hi && !edge.full(); ++row) put(row_at(trace, row));
      if (hi > 0 && hi < rows && time[hi - 1] < b) put(between(trace, hi - 1, b));
    }
    edge.write(svg, line_style(phase_colour(phase), "2.6"));
  }
}

// The rows outside the limit, one cross per few pixels; true when any is marked.
bool mark_outside(Svg& svg, const Side& side, const SafeOperatingArea& soa, const SpanRows& span,
                  const Scales& s) {
  std::set<std::pair<long, long>> cells;
  std::string d;
  for (std::size_t row = span.first; row < span.last && cells.size() < kMostMarks; ++row) {
    if (!span.in(row)) continue;
    const RowPoint p = row_at(side.trace, row);
    if (!p.finite || !outside_soa(soa, p.v, p.i)) continue;
    const double x = s.x(p.v);
    const double y = s.y(p.i);
    if (!cells.emplace(std::lround(x / kMarkCell), std::lround(y / kMarkCell)).second) continue;
    append_cross(d, x, y);
  }
  if (d.empty()) return false;
  svg.raw(std::string("<path fill=\"none\" stroke=\"") + kMarkColour +
          "\" stroke-width=\"1.4\" id=\"" + side.id + "-outside\" d=\"" + d + "\"/>\n");
  return true;
}

// What the chart's note says of one side.
void add_side_notes(const DrawnSpan& drawn, bool ordered, bool path_cut, std::size_t outside,
                    bool limit_shown, std::vector<std::string>* notes) {
  if (drawn.shortened && drawn.cycles > 0) {
    notes->push_back("only the last " + std::to_string(drawn.cycles) +
                     (drawn.cycles == 1 ? " cycle is" : " cycles are") + " drawn, from " +
                     format_si(drawn.from, 4, "s"));
  } else if (drawn.shortened) {
    notes->push_back("only the path from " + format_si(drawn.from, 4, "s") + " is drawn");
  }
  if (!ordered) {
    notes->push_back("time not in order: rows joined as the table lists them");
    if (path_cut) {
      notes->push_back("the path stops after its first " + std::to_string(kMostPathPoints) +
                       " points");
    }
  }
  if (outside > 0) {
    notes->push_back(
        std::to_string(outside) +
        (outside == 1 ? " row of the plotted span lies" : " rows of the plotted span lie") +
        " outside the limit");
  }
  if (!limit_shown) notes->push_back("the limit lies outside the chart's range");
}

// One switch's frame; its notes are added to `notes`. True when rows outside the limit
// are marked.
bool draw_side(Svg& svg, const Side& side, const ChartRequest& request,
               std::vector<std::string>* notes) {
  const Frame& f = side.frame;
  svg.raw("<g id=\"");
  svg.raw(side.id);
  svg.raw("\">\n");
  svg.label(f.x, f.y - 12, side.title, head_style());
  svg.raw("<rect id=\"" + std::string(side.id) + "-frame\"");
  svg.attr("x", f.x);
  svg.attr("y", f.y);
  svg.attr("width", f.width);
  svg.attr("height", f.height);
  svg.raw(" fill=\"#ffffff\" stroke=\"none\"/>\n");
  const auto finish = [&] {
    svg.rect(f.x, f.y, f.width, f.height, "fill=\"none\" stroke=\"#666666\"");
    svg.raw("</g>\n");
  };
  if (!side.data->measured) {
    draw_empty(svg, f, "not measured");
    finish();
    return false;
  }
  const SpanRows span = span_rows(side.trace, request.from, request.to);
  SpanExtent extent = span_extent(side.trace, span, request.soa);
  if (!extent.voltage.valid()) {
    draw_empty(svg, f, "no rows in the plotted span");
    finish();
    return false;
  }
  if (request.soa != nullptr) widen_for_limit(*request.soa, &extent);
  const Range vr = axis_range(extent.voltage, true);
  const Range ir = axis_range(extent.current, true);
  const Scales s{{vr.lo, vr.hi, f}, {ir.lo, ir.hi, f}};
  draw_side_axes(svg, side, s, vr, ir);

  const DrawnSpan drawn = drawn_span(side, span, s);
  const bool path_cut = draw_path(svg, side.trace, span, drawn.start, s);
  const bool limit_shown = request.soa == nullptr || draw_limit(svg, *request.soa, s);
  draw_edges(svg, side, span, drawn.from, s);
  const bool marked = extent.outside > 0 && mark_outside(svg, side, *request.soa, span, s);
  finish();
  add_side_notes(drawn, span.ordered, path_cut, extent.outside, limit_shown, notes);
  return marked;
}

// A legend entry with its own line style; returns the next entry's x.
double legend_line(Svg& svg, double x, double y, std::string_view text, const char* style) {
  svg.line(x, y - 5, x + 16, y - 5, style);
  svg.label(x + 20, y, text);
  return x + legend_entry_width(text);
}

}  // namespace

Chart render_trajectory(const Waveforms& waveforms, const ChartRequest& request) {
  const WaveformView view(waveforms);
  const Side sides[2] = {
      {"Low-side switch",
       "traj-low",
       "drain-source voltage vm",
       &request.low_side,
       low_side_power(view),
       {kFrameLeft[0], kFrameTop, kFrameWidth, kFrameHeight}},
      {"High-side switch",
       "traj-high",
       "drain-source voltage vdhi \xE2\x88\x92 vm",
       &request.high_side,
       high_side_power(view),
       {kFrameLeft[1], kFrameTop, kFrameWidth, kFrameHeight}},
  };
  Svg body;
  std::vector<std::string> notes[2];
  bool marked = false;
  for (int k = 0; k < 2; ++k) marked = draw_side(body, sides[k], request, &notes[k]) || marked;

  // The legend, wrapped where it would run past the canvas.
  Svg legend;
  const double legend_top = kFrameTop + kFrameHeight + 68;
  double x = kLegendLeft;
  double y = legend_top;
  const auto room = [&](std::string_view text) {
    if (x > kLegendLeft && x + legend_entry_width(text) > kLegendRight) {
      x = kLegendLeft;
      y += kLineHeight;
    }
  };
  const std::string path_text = "path over the plotted span";
  room(path_text);
  x = legend_line(legend, x, y, path_text, line_style(kPathColour, "2").c_str());
  for (Phase phase : {Phase::kTurnOn, Phase::kTurnOff}) {
    const std::string text(phase_name(phase));
    room(text);
    x = legend_entry(legend, x, y, text, phase_colour(phase), false);
  }
  if (request.soa != nullptr) {
    const std::string text =
        "SOA limit (" + shortened(base_name(request.soa->name), kMaxName) + ")";
    room(text);
    x = legend_line(legend, x, y, text, kLimitStyle);
  }
  if (marked) {
    const std::string marks = "outside the limit";
    room(marks);
    std::string d;
    append_cross(d, x + 8, y - 5);
    legend.raw(std::string("<path fill=\"none\" stroke=\"") + kMarkColour +
               "\" stroke-width=\"1.4\" d=\"" + d + "\"/>\n");
    legend.label(x + 20, y, marks);
  }

  // The notes under each frame.
  const double notes_top = y + kLineHeight + 4;
  std::size_t most_notes = 0;
  for (int k = 0; k < 2; ++k) {
    for (std::size_t n = 0; n < notes[k].size(); ++n) {
      legend.label(kFrameLeft[k] - kNoteIndent, notes_top + static_cast<double>(n) * kLineHeight,
                   notes[k][n], "class=\"traj-note\"");
    }
    most_notes = std::max(most_notes, notes[k].size());
  }

  Chart chart;
  chart.width = kCanvasWidth;
  const double bottom =
      most_notes > 0 ? notes_top + static_cast<double>(most_notes - 1) * kLineHeight : y;
  chart.height = static_cast<int>(std::ceil(bottom + 16));
  Svg svg;
  svg.open(chart.width, chart.height);
  svg.raw(
      "<defs><pattern id=\"traj-empty\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" "
      "stroke=\"#9a9a9a\" stroke-width=\"1\" stroke-opacity=\"0.5\"/></pattern></defs>\n");
  svg.raw("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
  svg.label(kMargin, 30, kTrajectoryTitle,
            head_style() + " id=\"traj-title\" class=\"chart-title\"");
  svg.label(kMargin, 54,
            "Each switch's drain current against its voltage from " +
                format_si(request.from, 6, "s") + " to " + format_si(request.to, 6, "s") +
                ", its edges in colour.",
            "fill=\"#555555\"");
  svg.raw(body.text());
  svg.raw(legend.text());
  svg.close();
  chart.svg = std::move(svg.text());
  return chart;
}

}  // namespace rerorev
