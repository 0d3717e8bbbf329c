/*
 * Measures a column's extremes, mean and RMS about the mean by walking the window's points without
 * building a list of them. The window is placed once, up front; two tasks then each make their own
 * walk and write different fields of the result, so neither waits for the other. The direct call
 * queues the same tasks and runs them itself.
 */
#include "model/ripple.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/window.h"
#include "util/extremes.h"

namespace rerorev {

namespace {

// Calls visit(t, x) for each of the window's points in order: the resampled start, the
// rows inside, the end (a row or resampled); nothing is copied.
template <typename Visit>
void for_each_point(std::span<const double> time, std::span<const double> column,
                    const WindowRows& rows, Visit visit) {
  auto resample = [&](std::size_t a, double f) {
    return column[a] + f * (column[a + 1] - column[a]);
  };
  visit(rows.from, resample(rows.first, rows.start_fraction));
  // Includes row last, which is the end itself when end_on_row is set. With both ends inside one
  // step the loop does not run, leaving just the two resampled points.
  for (std::size_t k = rows.first + 1; k <= rows.last; ++k) visit(time[k], column[k]);
  if (!rows.end_on_row) visit(rows.to, resample(rows.last, rows.end_fraction));
}

// The trapezoid of f(x) over the window's points, divided by their span.
template <typename F>
double time_mean(std::span<const double> time, std::span<const double> column,
                 const WindowRows& rows, F f) {
  double sum = 0.0;
  double t_before = 0.0;
  double f_before = 0.0;
  bool first = true;
  for_each_point(time, column, rows, [&](double t, double x) {
    const double fx = f(x);
    // The first point has no step before it and only seeds the previous values.
    if (!first) sum = sum + (f_before + fx) * 0.5 * (t - t_before);
    first = false;
    t_before = t;
    f_before = fx;
  });
  return sum / (rows.to - rows.from);
}

}  // namespace

Ripple ripple(std::span<const double> time, std::span<const double> column, Window window) {
  Ripple r;
  TaskList tasks(1);
  add_ripple_tasks(time, column, window, &tasks, &r);
  tasks.run();
  return r;
}

void add_ripple_tasks(std::span<const double> time, std::span<const double> column, Window window,
                      TaskList* tasks, Ripple* r) {
  // Returning before any task is queued leaves the NaN defaults in place.
  if (column.size() < time.size()) return;
  const WindowRows rows = place_window(time, window);
  if (!rows.placed()) return;
  // The spans and the placed rows are captured by value because the task runs after this
  // function's locals are gone.
  tasks->add([time, column, rows, r] {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for_each_point(time, column, rows, [&](double, double x) {
      lo = smaller_of(lo, x);
      hi = larger_of(hi, x);
    });
    r->peak_to_peak = hi - lo;
  });
  tasks->add([time, column, rows, r] {
    const double mean = time_mean(time, column, rows, [](double x) { return x; });
    r->mean = mean;
    // Needs the finished mean, hence one task for both. The deviation is squared at the points and
    // the squares joined by straight lines: 0, 2, 0, 2, 0 has mean 1 and gives RMS 1.
    r->rms = std::sqrt(
        time_mean(time, column, rows, [mean](double x) { return (x - mean) * (x - mean); }));
  });
}

}  // namespace rerorev
