// The bracketing search over an ordered column of 64-bit reals.
#ifndef RERO_UTIL_LOCATE_H_
#define RERO_UTIL_LOCATE_H_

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

// Sets J to the interval XX(J)..XX(J+1) that brackets X, clamped to the first and the
// last interval; XX(1) is XX[0]. ISRC names the call site in the failure lines. With
// NX of 1 or less the failure lines are printed and the run stops.
void LOCATE(const double* XX, std::int32_t NX, double X, std::int32_t& J, std::int32_t ISRC);

}  // namespace rerorev

#endif  // RERO_UTIL_LOCATE_H_
