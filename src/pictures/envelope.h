// The envelope of a waveform over a time span, reduced to the pixel columns of a panel:
// per column the minimum and the maximum (in the order they occurred), so a spike one row
// wide stays visible however many rows fall into a column; rows whose value is not finite
// break the line and are reported as bad stretches.
#ifndef RERO_PICTURES_ENVELOPE_H_
#define RERO_PICTURES_ENVELOPE_H_

#include <cstddef>
#include <vector>

namespace rerorev {

// One quantity per row of a table: a column, or a product of columns (a switch's power).
struct RowQuantity {
  enum class Form {
    kColumn,           // a[row]
    kProduct,          // a[row] * b[row]
    kDifferenceTimes,  // (a[row] - b[row]) * c[row]
  };
  Form form = Form::kColumn;
  const double* a = nullptr;
  const double* b = nullptr;
  const double* c = nullptr;

  double at(std::size_t row) const noexcept {
    switch (form) {
      case Form::kProduct:
        return a[row] * b[row];
      case Form::kDifferenceTimes:
        return (a[row] - b[row]) * c[row];
      case Form::kColumn:
        break;
    }
    return a[row];
  }
};

struct EnvelopePoint {
  double time = 0;
  double value = 0;
  bool starts_segment = false;  // the line is broken before this point
};

// A stretch of time holding rows whose value is NaN or infinite.
struct BadStretch {
  double from = 0;
  double to = 0;
};

struct Envelope {
  std::vector<EnvelopePoint> points;  // the line to draw, in time order within each column
  std::vector<BadStretch> bad;        // at most one per column, merged where they touch
  std::size_t rows = 0;               // rows whose time lies in the span
  std::size_t bad_rows = 0;           // of those, rows whose value is not finite
  double first_bad = 0;               // the times of the first and the last of them
  double last_bad = 0;
  // The range of the finite values of the rows in the span and of the line's ends at the
  // span's edges; min > max when there is none.
  double min = 0;
  double max = -1;

  bool has_range() const noexcept { return min <= max; }
};

// The time column as the envelope needs to know it.
struct TimeAxis {
  const double* time = nullptr;
  std::size_t rows = 0;
  // Every time finite and none smaller than the one before: the span's rows are found by
  // bisection and the line is carried to the span's edges by the rows just outside it.
  // Otherwise every row is visited and only those inside the span are drawn.
  bool ordered = false;
};

// True when every time is finite and none is smaller than the one before.
bool is_ordered(const double* time, std::size_t rows) noexcept;

// The envelope of `quantity` over the span [t0, t1] (t0 < t1, both finite) reduced to
// `columns` columns (at least 1). A span with at most two rows per column keeps every
// row as a point.
Envelope make_envelope(const TimeAxis& axis, const RowQuantity& quantity, double t0, double t1,
                       int columns);

}  // namespace rerorev

#endif  // RERO_PICTURES_ENVELOPE_H_
