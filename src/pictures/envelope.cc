#include "pictures/envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rerorev {
namespace {

struct Column {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  double min_time = 0;
  double max_time = 0;
  std::size_t min_row = 0;
  std::size_t max_row = 0;
  bool any = false;
  bool bad = false;
};

// Collects the points, the range and the bad stretches in the order rows are visited.
class Builder {
 public:
  Builder(Envelope& out, double merge_gap) : out_(out), merge_gap_(merge_gap) {}

  void point(double time, double value) {
    out_.points.push_back({time, value, broken_});
    broken_ = false;
    widen(value);
  }
  void widen(double value) {
    if (!out_.has_range()) {
      out_.min = out_.max = value;
    } else {
      out_.min = std::min(out_.min, value);
      out_.max = std::max(out_.max, value);
    }
  }
  // A stretch joins the one before when they are less than a column apart or when it
  // continues a run of rows (`continues`).
  void bad_at(double from, double to, bool continues = false) {
    broken_ = true;
    if (!out_.bad.empty() && (continues || from - out_.bad.back().to <= merge_gap_)) {
      out_.bad.back().from = std::min(out_.bad.back().from, from);
      out_.bad.back().to = std::max(out_.bad.back().to, to);
    } else {
      out_.bad.push_back({from, to});
    }
  }

 private:
  Envelope& out_;
  double merge_gap_;
  bool broken_ = false;
};

bool finite(double x) noexcept {
  return std::isfinite(x);
}

void note_bad(Envelope& out, double t) noexcept {
  if (out.bad_rows == 0) {
    out.first_bad = out.last_bad = t;
  } else {
    out.first_bad = std::min(out.first_bad, t);
    out.last_bad = std::max(out.last_bad, t);
  }
  ++out.bad_rows;
}

// The minimum and the maximum of rows [begin, end) into `bin`; rows that are not finite
// are noted in `out` instead.
template <typename Value>
void scan_run(Column& bin, std::size_t begin, std::size_t end, const double* time, Envelope& out,
              Value value) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  std::size_t low_row = 0;
  std::size_t high_row = 0;
  for (std::size_t r = begin; r < end; ++r) {
    const double v = value(r);
    if (!(std::fabs(v) <= kLargest)) {
      note_bad(out, time[r]);
      bin.bad = true;
      continue;
    }
    if (v < low) {
      low = v;
      low_row = r;
    }
    if (v > high) {
      high = v;
      high_row = r;
    }
  }
  if (low <= high) {
    bin.any = true;
    bin.min = low;
    bin.max = high;
    bin.min_row = low_row;
    bin.max_row = high_row;
    bin.min_time = time[low_row];
    bin.max_time = time[high_row];
  }
}

// The line through rows a and b at time t, when both are finite.
bool interpolate(const TimeAxis& axis, const RowQuantity& q, std::size_t a, std::size_t b, double t,
                 double* value) {
  const double ta = axis.time[a];
  const double tb = axis.time[b];
  const double va = q.at(a);
  const double vb = q.at(b);
  if (!finite(va) || !finite(vb)) return false;
  if (!(tb > ta)) {
    *value = vb;
    return true;
  }
  const double fraction = (t - ta) / (tb - ta);
  *value = va + (vb - va) * fraction;
  return finite(*value);
}

// The span's rows [first, last) to visit: the span's own when the time is ordered, else
// all of them. `inside` counts the rows whose time lies in the span.
struct VisitedRows {
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t inside = 0;
};

VisitedRows rows_to_visit(const TimeAxis& axis, double t0, double t1) {
  const double* time = axis.time;
  VisitedRows rows{0, axis.rows, 0};
  if (axis.ordered) {
    rows.first = static_cast<std::size_t>(std::lower_bound(time, time + axis.rows, t0) - time);
    rows.last = static_cast<std::size_t>(std::upper_bound(time, time + axis.rows, t1) - time);
    rows.inside = rows.last - rows.first;
  } else {
    for (std::size_t i = 0; i < axis.rows; ++i) {
      if (time[i] >= t0 && time[i] <= t1) ++rows.inside;
    }
  }
  return rows;
}

// Few rows: every one is a point, and each run of rows that are not finite one stretch.
void add_every_row(const TimeAxis& axis, const RowQuantity& quantity, double t0, double t1,
                   const VisitedRows& rows, Envelope& out, Builder& builder) {
  bool previous_bad = false;
  for (std::size_t i = rows.first; i < rows.last; ++i) {
    const double t = axis.time[i];
    if (!(t >= t0 && t <= t1)) continue;
    const double v = quantity.at(i);
    if (finite(v)) {
      builder.point(t, v);
      previous_bad = false;
    } else {
      note_bad(out, t);
      builder.bad_at(t, t, previous_bad);
      previous_bad = true;
    }
  }
}

// Ordered rows fall into the columns in runs: each column's run is found by bisection and
// scanned by a loop that does nothing but compare.
void bin_ordered_rows(const TimeAxis& axis, const RowQuantity& quantity, double t0,
                      double column_width, const VisitedRows& rows, std::vector<Column>& bins,
                      Envelope& out) {
  const double* time = axis.time;
  std::size_t begin = rows.first;
  for (std::size_t k = 0; k < bins.size(); ++k) {
    const std::size_t end =
        k + 1 == bins.size()
            ? rows.last
            : static_cast<std::size_t>(
                  std::lower_bound(time + begin, time + rows.last,
                                   t0 + static_cast<double>(k + 1) * column_width) -
                  time);
    switch (quantity.form) {
      case RowQuantity::Form::kColumn:
        scan_run(bins[k], begin, end, time, out, [a = quantity.a](std::size_t r) { return a[r]; });
        break;
      case RowQuantity::Form::kProduct:
        scan_run(bins[k], begin, end, time, out,
                 [a = quantity.a, b = quantity.b](std::size_t r) { return a[r] * b[r]; });
        break;
      case RowQuantity::Form::kDifferenceTimes:
        scan_run(bins[k], begin, end, time, out,
                 [a = quantity.a, b = quantity.b, c = quantity.c](std::size_t r) {
                   return (a[r] - b[r]) * c[r];
                 });
        break;
    }
    begin = end;
  }
}

// Rows in any order: each goes to the column its time falls in.
void bin_unordered_rows(const TimeAxis& axis, const RowQuantity& quantity, double t0, double t1,
                        const VisitedRows& rows, std::vector<Column>& bins, Envelope& out) {
  const double scale = static_cast<double>(bins.size()) / (t1 - t0);
  const std::size_t last_column = bins.size() - 1;
  for (std::size_t i = rows.first; i < rows.last; ++i) {
    const double t = axis.time[i];
    if (!(t >= t0 && t <= t1)) continue;
    const auto index = std::min(static_cast<std::size_t>((t - t0) * scale), last_column);
    Column& bin = bins[index];
    const double v = quantity.at(i);
    if (!finite(v)) {
      note_bad(out, t);
      bin.bad = true;
      continue;
    }
    if (v < bin.min) {
      bin.min = v;
      bin.min_time = t;
      bin.min_row = i;
    }
    if (v > bin.max) {
      bin.max = v;
      bin.max_time = t;
      bin.max_row = i;
    }
    bin.any = true;
  }
}

// Each column's minimum and maximum as points in the order of their rows, and its bad
// stretch.
void add_columns(const std::vector<Column>& bins, double t0, double t1, double column_width,
                 Builder& builder) {
  for (std::size_t k = 0; k < bins.size(); ++k) {
    const Column& bin = bins[k];
    if (bin.bad) {
      const double from = t0 + static_cast<double>(k) * column_width;
      builder.bad_at(from, std::min(from + column_width, t1));
    }
    if (!bin.any) continue;
    if (bin.min_row == bin.max_row) {
      builder.point(bin.min_time, bin.min);
    } else if (bin.min_row < bin.max_row) {
      builder.point(bin.min_time, bin.min);
      builder.point(bin.max_time, bin.max);
    } else {
      builder.point(bin.max_time, bin.max);
      builder.point(bin.min_time, bin.min);
    }
  }
}

}  // namespace

bool is_ordered(const double* time, std::size_t rows) noexcept {
  for (std::size_t i = 0; i < rows; ++i) {
    if (!std::isfinite(time[i])) return false;
    if (i > 0 && time[i] < time[i - 1]) return false;
  }
  return true;
}

Envelope make_envelope(const TimeAxis& axis, const RowQuantity& quantity, double t0, double t1,
                       int columns) {
  Envelope out;
  columns = std::max(columns, 1);
  if (!(t0 < t1) || !finite(t0) || !finite(t1)) return out;
  const double column_width = (t1 - t0) / columns;
  Builder builder(out, column_width);
  const VisitedRows rows = rows_to_visit(axis, t0, t1);
  out.rows = rows.inside;

  double edge = 0;
  if (axis.ordered && rows.first > 0 && rows.first < axis.rows &&
      interpolate(axis, quantity, rows.first - 1, rows.first, t0, &edge)) {
    builder.point(t0, edge);
  }
  if (rows.inside <= 2 * static_cast<std::size_t>(columns)) {
    add_every_row(axis, quantity, t0, t1, rows, out, builder);
  } else {
    std::vector<Column> bins(static_cast<std::size_t>(columns));
    if (axis.ordered) {
      bin_ordered_rows(axis, quantity, t0, column_width, rows, bins, out);
    } else {
      bin_unordered_rows(axis, quantity, t0, t1, rows, bins, out);
    }
    add_columns(bins, t0, t1, column_width, builder);
  }
  if (axis.ordered && rows.last > 0 && rows.last < axis.rows &&
      interpolate(axis, quantity, rows.last - 1, rows.last, t1, &edge)) {
    builder.point(t1, edge);
  }
  return out;
}

}  // namespace rerorev
