#include "model/deskew.h"

#include <algorithm>
#include <cmath>

#include "model/resample.h"

namespace rerorev {

namespace {

// The column's value at time `t` from the rows a and a+1 (t between them), or an end row.
double value_between(std::span<const double> time, std::span<const double> column, std::size_t a,
                     double t) noexcept {
  const double f = step_fraction(time, a, t);
  if (!(f > 0.0)) return column[a];
  if (!(f < 1.0)) return column[a + 1];
  return resample(column, a, f);
}

}  // namespace

void shift_in_time(std::span<const double> time, std::span<double> column,
                   double seconds) noexcept {
  const std::size_t n = std::min(time.size(), column.size());
  if (n < 2 || seconds == 0.0 || !std::isfinite(seconds)) return;
  if (seconds > 0.0) {
    // Each new value comes from an earlier time: going down from the last row, the rows a
    // value is taken from are still the old ones. `a` only moves down.
    std::size_t a = n - 2;
    for (std::size_t k = n; k-- > 0;) {
      const double t = time[k] - seconds;
      while (a > 0 && time[a] > t) --a;
      column[k] = t <= time[0] ? column[0] : value_between(time, column, a, t);
    }
  } else {
    // From a later time: going up from the first row; `a` only moves up.
    std::size_t a = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double t = time[k] - seconds;
      while (a < n - 2 && time[a + 1] < t) ++a;
      column[k] = t >= time[n - 1] ? column[n - 1] : value_between(time, column, a, t);
    }
  }
}

void deskew_currents(Waveforms& w, double seconds) noexcept {
  shift_in_time(w.time, w.id1, seconds);
  shift_in_time(w.time, w.id2, seconds);
  shift_in_time(w.time, w.iload, seconds);
  if (w.ibus.size() == w.time.size()) shift_in_time(w.time, w.ibus, seconds);
}

}  // namespace rerorev
