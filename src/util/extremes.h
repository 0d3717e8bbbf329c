// The larger and the smaller of two doubles with std::fmax's and std::fmin's results on
// every input, inline: where one is strictly larger the answer is plain, and the rest
// (equal values, whose zeros may differ in sign, and NaNs) is left to the library's own
// function, whose rule for them differs between C libraries. A pass over millions of rows
// then costs a comparison a row rather than a call.
#ifndef RERO_UTIL_EXTREMES_H_
#define RERO_UTIL_EXTREMES_H_

#include <cmath>

namespace rerorev {

inline double larger_of(double x, double y) noexcept {
  if (x > y) return x;
  if (y > x) return y;
  return std::fmax(x, y);
}

inline double smaller_of(double x, double y) noexcept {
  if (x < y) return x;
  if (y < x) return y;
  return std::fmin(x, y);
}

}  // namespace rerorev

#endif  // RERO_UTIL_EXTREMES_H_
