// The console run's bracketing search over a column of 64-bit reals, with its failure
// lines for a column too short to search.
#ifndef RERO_CONSOLE_RUN_LOCATE_H_
#define RERO_CONSOLE_RUN_LOCATE_H_

#include <cstdint>

#include "util/bracket.h"

namespace rerorev {

// Sets J to the interval XX(J)..XX(J+1) that brackets X, clamped to the first and the
// last interval; XX(1) is XX[0]. ISRC names the call site in the failure lines. With
// NX of 1 or less the run stops quietly (QuietStop) with the three failure lines, which
// the console shell prints.
void LOCATE(const double* XX, std::int32_t NX, double X, std::int32_t& J, std::int32_t ISRC);

}  // namespace rerorev

#endif  // RERO_CONSOLE_RUN_LOCATE_H_
