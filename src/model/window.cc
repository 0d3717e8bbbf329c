/*
 * Places a time window on a table's rows in two layers. The overload taking a span does the
 * arithmetic and reports failure as a fault code; the one taking a WaveformView calls it and turns
 * that code into a message. The checks go from row count to range to order before any search, so
 * the search gets at least two rows and ends that lie within the first and last times. Times that
 * stall inside the column are caught only afterwards, by the test on the computed fractions.
 */
#include "model/window.h"

#include <cmath>

#include "util/bracket.h"
#include "util/shortest.h"

namespace rerorev {

// The search numbers rows from 1, so the lambda shifts each index down onto the 0-based array.
std::int32_t bracket_interval(const double* xx, std::int32_t n, double x) noexcept {
  return bracket([xx](std::int32_t k) { return xx[k - 1]; }, n, x);
}

WindowRows place_window(std::span<const double> time, const Window& window) noexcept {
  WindowRows placed;
  placed.from = window.from;
  placed.to = window.to;
  const std::size_t n = time.size();
  if (n < 2) {
    placed.fault = n == 0 ? WindowFault::kNoRows : WindowFault::kOneRow;
    return placed;
  }
  if (n > static_cast<std::size_t>(INT32_MAX)) {
    placed.fault = WindowFault::kTooManyRows;
    return placed;
  }
  const double t_first = time[0];
  const double t_last = time[n - 1];
  const double from = window.from;
  const double to = window.to;
  // Written as a negated "inside" test so that a NaN start, for which both comparisons are false,
  // is refused here. A column whose last time is below its first also ends here, as no start can
  // satisfy both.
  if (!(from >= t_first && from <= t_last)) {
    placed.fault = WindowFault::kStartOutside;
    return placed;
  }
  if (!(to >= t_first && to <= t_last)) {
    placed.fault = WindowFault::kEndOutside;
    return placed;
  }
  if (!(from < to)) {
    placed.fault = WindowFault::kStartNotBefore;
    return placed;
  }
  const auto count = static_cast<std::int32_t>(n);
  // J - 1 is the 0-based row at the lower end of the bracket: on times 0, 1, 2, 3 a start of 1.5
  // gives J = 2, first = 1 and a fraction of 0.5.
  placed.first = static_cast<std::size_t>(bracket_interval(time.data(), count, from) - 1);
  placed.start_fraction =
      (from - time[placed.first]) / (time[placed.first + 1] - time[placed.first]);
  if (to == t_last) {
    placed.last = n - 1;
    placed.end_on_row = true;
  } else {
    // Used unshifted, J is the 0-based row at the upper end of the bracket. On times 0, 1, 2, 3 an
    // end of 2.5 gives j = 3, so last = 2 with fraction 0.5.
    const auto j = static_cast<std::size_t>(bracket_interval(time.data(), count, to));
    if (time[j] == to) {
      placed.last = j;
      placed.end_on_row = true;
    } else {
      placed.last = j - 1;
      placed.end_on_row = false;
      placed.end_fraction = (to - time[placed.last]) / (time[placed.last + 1] - time[placed.last]);
    }
  }
  // An end on a row must be a later row than `first`, but a resampled end may share the start's
  // step, as 0.25 to 0.5 does in row 0. Two equal times around an end divide by zero, and the
  // finite checks turn that into kNoStep.
  const bool ordered = placed.end_on_row ? placed.last > placed.first : placed.last >= placed.first;
  placed.fault = ordered && std::isfinite(placed.start_fraction) &&
                         (placed.end_on_row || std::isfinite(placed.end_fraction))
                     ? WindowFault::kNone
                     : WindowFault::kNoStep;
  return placed;
}

bool place_window(const WaveformView& w, const Window& window, WindowRows* rows,
                  std::string* error) {
  const WindowRows placed = place_window(w.time, window);
  // Called only for the two outside faults, which are set after the row count is checked, so
  // front() and back() have rows to read.
  auto outside = [&](const char* which, double t) {
    const double t_first = w.time.front();
    const double t_last = w.time.back();
    if (t_last < t_first) {  // no span to lie in: say why
      return std::string("window ") + which + " " + shortest_text(t) +
             " cannot be placed: the table's time decreases, from " + shortest_text(t_first) +
             " on its first row to " + shortest_text(t_last) + " on its last";
    }
    return std::string("window ") + which + " " + shortest_text(t) +
           " lies outside the table's time " + shortest_text(t_first) + " to " +
           shortest_text(t_last);
  };
  switch (placed.fault) {
    case WindowFault::kNone:
      *rows = placed;
      // The only path that writes *rows; on a refusal the caller's value stays as it was and only
      // *error changes.
      return true;
    case WindowFault::kNoRows:
      *error = "the table holds no rows";
      break;
    case WindowFault::kOneRow:
      *error = "the table holds one row: a window needs two";
      break;
    case WindowFault::kTooManyRows:
      *error = "the table holds more rows than the search can index";
      break;
    case WindowFault::kStartOutside:
      *error = outside("start", window.from);
      break;
    case WindowFault::kEndOutside:
      *error = outside("end", window.to);
      break;
    case WindowFault::kStartNotBefore:
      *error = "window start " + shortest_text(window.from) + " is not before its end " +
               shortest_text(window.to);
      break;
    case WindowFault::kNoStep:
      *error = "the window holds no step: the table's time does not increase through it";
      break;
  }
  return false;
}

}  // namespace rerorev
