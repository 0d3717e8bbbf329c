// Whether a switch's window is in steady state, from its energy per complete cycle. A
// converter in steady state repeats itself cycle after cycle; a start-up transient, a load
// step or one odd cycle shows as a spread of the cycles' energies. The spread is
// (max - min) over the complete cycles against the magnitude of their mean; above
// kSteadyStateSpreadPercent the window may hold a transient.
//
// The energy judged is each cycle's switching and conduction energy: turn-on, conduction,
// reverse conduction and turn-off, without the off state. A blocking switch carries only
// its leakage, but the off state's v * i takes the current probe's noise at the full bus
// voltage for half of every cycle: on a capture with noise of 1 % of the peak current that
// swings a cycle's total by a quarter or more of a zero-voltage switch's loss, in a window
// that is in steady state. The phases that a transient changes (the currents switched and
// conducted, a turn-on that loses its zero-voltage switching) are all in the energy judged.
//
// Noisy probes: on a measured capture each cycle's energy carries the probes' noise, and
// a few cycles of it can spread by more than a tenth with nothing changing. The noise is
// measured from the capture itself: each probe's row-to-row noise from the median of its
// second differences over the cycles (which a smooth waveform and a few edges per cycle
// leave near zero, and white noise does not), then each row's share of the cycle's energy
// (its power's noise from both probes, times the trapezoid's weight of the row), and the
// energy that the voltage's noise moves into or out of the off state by moving the
// off-level crossings that bound it (the power there times the noise over the edge's
// slope: on a fast edge the largest part). A spread
// that the noise can make (the range of that many cycles' noise and a margin of
// kSteadyStateNoiseMargin deviations) gives no verdict, unless the cycles show a change by
// its shape: at some cycle the mean of the cycles before it and of those after differ by
// more than kSteadyStateShiftDeviations deviations of that difference under noise alone (a
// start-up transient, a load step), or one cycle lies further from the others' median
// than the noise of that many cycles and the margin reach (an odd cycle).
//
// The test cannot be made, and nothing is said, for a switch not measured, with fewer than
// kSteadyStateCycles complete cycles, with values that are not numbers in the window, with
// a mean of zero, or with a spread within the probes' noise.
#ifndef RERO_BREAKDOWN_STEADY_STATE_H_
#define RERO_BREAKDOWN_STEADY_STATE_H_

#include <cstddef>
#include <string>

#include "breakdown/switch_phases.h"

namespace rerorev {

inline constexpr double kSteadyStateSpreadPercent = 10.0;
inline constexpr std::size_t kSteadyStateCycles = 2;
inline constexpr double kSteadyStateNoiseMargin = 2.0;
inline constexpr double kSteadyStateShiftDeviations = 4.5;

struct SteadyState {
  enum class Verdict { kUnknown, kSteady, kUnsteady };
  Verdict verdict = Verdict::kUnknown;
  Spread energy_j;                       // the switching and conduction energy per cycle
  double spread_percent = kNotMeasured;  // (max - min) / |mean| * 100; none when unknown
  bool within_noise = false;             // the spread is above the limit, but noise makes it
};

// The probes' noise in one complete cycle's switching and conduction energy, as a
// standard deviation (see above); the conduction phases' rows by the conduction model
// when it is not the measured v * i. 0 without two complete cycles, and for waveforms
// without noise.
double cycle_energy_noise(const PowerWaveform& trace, const SwitchBreakdown& s,
                          const ConductionModel& conduction);

SteadyState steady_state(const SwitchBreakdown& s);

// The warning for a switch whose window is not in steady state, `which` ("low side") first:
// "low side: the switching and conduction energy per cycle spreads from 0.61 µJ to 2.61 µJ
// over 12 complete cycles, 164 % of its mean of 1.22 µJ (...)"; empty for any other verdict.
std::string steady_state_message(const SwitchBreakdown& s, const char* which);

}  // namespace rerorev

#endif  // RERO_BREAKDOWN_STEADY_STATE_H_
