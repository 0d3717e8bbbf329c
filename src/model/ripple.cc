#include "model/ripple.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/window.h"

namespace rerorev {

namespace {

// The window's points: the resampled start, the rows inside, the end (a row or resampled).
struct Samples {
  std::vector<double> t;
  std::vector<double> x;
};

Samples window_samples(std::span<const double> time, std::span<const double> column,
                       const WindowRows& rows) {
  auto resample = [&](std::size_t a, double f) {
    return column[a] + f * (column[a + 1] - column[a]);
  };
  Samples s;
  s.t.push_back(rows.from);
  s.x.push_back(resample(rows.first, rows.start_fraction));
  for (std::size_t k = rows.first + 1; k <= rows.last; ++k) {
    s.t.push_back(time[k]);
    s.x.push_back(column[k]);
  }
  if (!rows.end_on_row) {
    s.t.push_back(rows.to);
    s.x.push_back(resample(rows.last, rows.end_fraction));
  }
  return s;
}

// The trapezoid of f(x) over the samples, divided by their span.
template <typename F>
double time_mean(const Samples& s, F f) {
  double sum = 0.0;
  for (std::size_t k = 0; k + 1 < s.t.size(); ++k) {
    sum = sum + (f(s.x[k]) + f(s.x[k + 1])) * 0.5 * (s.t[k + 1] - s.t[k]);
  }
  return sum / (s.t.back() - s.t.front());
}

}  // namespace

Ripple ripple(std::span<const double> time, std::span<const double> column, Window window) {
  Ripple r;
  if (column.size() < time.size()) return r;
  const WindowRows rows = place_window(time, window);
  if (!rows.placed()) return r;
  const Samples s = window_samples(time, column, rows);
  const auto [lo, hi] = std::minmax_element(s.x.begin(), s.x.end());
  r.peak_to_peak = *hi - *lo;
  r.mean = time_mean(s, [](double x) { return x; });
  const double mean = r.mean;
  r.rms = std::sqrt(time_mean(s, [mean](double x) { return (x - mean) * (x - mean); }));
  return r;
}

}  // namespace rerorev
