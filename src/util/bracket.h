// The bracketing search over an ordered column of 64-bit reals: the interval around a
// value, clamped to the first and the last.
#ifndef RERO_UTIL_BRACKET_H_
#define RERO_UTIL_BRACKET_H_

#include <cstdint>

namespace rerorev {

// The search itself, over any way of fetching the 1-based element k: the two end clamps,
// then bisection with the direction test at every step. NX must be at least 2. For a NaN
// X it gives 0.
template <class Element>
std::int32_t bracket(Element&& element, std::int32_t NX, double X) {
  // The end tests come first and do not depend on the direction of the table.
  if (X <= element(1)) return 1;
  if (X >= element(NX)) return NX - 1;
  std::int32_t JL = 0;
  std::int32_t JU = NX + 1;
  while (JU - JL > 1) {
    const std::int32_t JM = (JU + JL) / 2;
    const bool ascending = element(NX) > element(1);
    const bool above = X > element(JM);
    if (ascending == above) {
      JL = JM;
    } else {
      JU = JM;
    }
  }
  return JL;
}

}  // namespace rerorev

#endif  // RERO_UTIL_BRACKET_H_
