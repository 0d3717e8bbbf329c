// The larger and the smaller of two doubles, inline and with one rule on every build:
// where one is strictly larger the answer is plain; a NaN gives way to a number (and of two
// NaNs the first stands); of two equal values, whose zeros may differ in sign, the second
// stands. That is std::fmax's and std::fmin's rule in the GNU C library, which the figures
// were first computed with, but the rule is written out here: which value a tie or two NaNs
// give is left open by the C standard, and the compiler's inline expansion of std::fmax
// need not agree with the library's call. A pass over millions of rows then costs a
// comparison a row rather than a call, with the same bits wherever it runs.
#ifndef RERO_UTIL_EXTREMES_H_
#define RERO_UTIL_EXTREMES_H_

#include <cmath>

namespace rerorev {

inline double larger_of(double x, double y) noexcept {
  if (x > y) return x;
  if (y > x) return y;
  if (std::isnan(y)) return x;
  return y;  // equal, or x is a NaN
}

inline double smaller_of(double x, double y) noexcept {
  if (x < y) return x;
  if (y < x) return y;
  if (std::isnan(y)) return x;
  return y;
}

}  // namespace rerorev

#endif  // RERO_UTIL_EXTREMES_H_
