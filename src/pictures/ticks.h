// Axis ticks at whole multiples of a 1-2-5 step (..., 0.1, 0.2, 0.5, 1, 2, 5, 10, ...),
// labelled in an SI prefix shared by the axis.
#ifndef RERO_PICTURES_TICKS_H_
#define RERO_PICTURES_TICKS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rerorev {

struct Tick {
  double value = 0;   // where the tick stands, in the axis's own unit
  std::string label;  // the value in the axis's prefix: "180" on a µs axis
};

struct AxisTicks {
  std::vector<Tick> ticks;
  // The step is step_mantissa * 10^step_exponent, step_mantissa 1, 2 or 5 (0 when the
  // range gave no step: empty or not finite).
  int step_mantissa = 0;
  int step_exponent = 0;
  // The labels read in units of 10^prefix_exponent (a multiple of three: -6 for µ).
  int prefix_exponent = 0;
};

// The ticks inside [lo, hi]: the smallest 1-2-5 step that gives at most `max_ticks`
// intervals (max_ticks is at least 2), every multiple of it from lo to hi, and the prefix
// that writes the largest tick with one to three digits before the point. Labels are
// exact decimals (no binary rounding shows: 0.3, never 0.30000000000000004).
// A range that is empty, reversed or not finite gives no ticks; a range too narrow for
// its offset from zero (more than 15 digits per label) gets two ticks, at its ends.
AxisTicks make_ticks(double lo, double hi, int max_ticks);

}  // namespace rerorev

#endif  // RERO_PICTURES_TICKS_H_
