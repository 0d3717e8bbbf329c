// A column's value between two rows, on the straight line through them. Every place that
// resamples (a window's ends in the loss rules and the power traces, the deskew, channels
// joined onto another file's time) does it here, so that they all give the same bits.
#ifndef RERO_MODEL_RESAMPLE_H_
#define RERO_MODEL_RESAMPLE_H_

#include <cstddef>
#include <span>

namespace rerorev {

// The value at fraction `f` of the step from row `a` to row `a + 1`:
// c[a] + f * (c[a+1] - c[a]), the difference, its product with f, then the sum, in the
// console run's order (so f = 1 need not give c[a+1]'s bits).
inline double resample(std::span<const double> c, std::size_t a, double f) noexcept {
  return c[a] + f * (c[a + 1] - c[a]);
}

// The fraction of the step from time[a] to time[a+1] at which `t` lies.
inline double step_fraction(std::span<const double> time, std::size_t a, double t) noexcept {
  return (t - time[a]) / (time[a + 1] - time[a]);
}

}  // namespace rerorev

#endif  // RERO_MODEL_RESAMPLE_H_
