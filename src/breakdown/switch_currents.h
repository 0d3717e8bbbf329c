// A switch's current figures that come from its rows rather than from the phase walk: the
// threshold below which the current is probe noise, the peak and RMS over a span, and the
// current a turn-off cuts.
//
// The noise: the current's row-to-row changes while the switch is off (voltage above the
// off-level) are, for white probe noise of deviation s, spread with a median of
// 0.954 s; a smooth off-state current changes far less from row to row, so that median
// estimates the noise alone. The threshold is six deviations, and never below 0.5 % of
// the switch's peak current over the window: a current within it of zero is noise, not a
// current that turned positive.
//
// The current a turn-off cuts: the current the switch carries when its turn-off begins,
// found from the conduction current's own course, never from a voltage level (once the
// voltage starts to rise the drain current divides between the switch's capacitance, the
// other switch's and any capacitance outside the probes, and it no longer shows the
// current that swings the node). A quadratic trend is fitted to the on state over a fifth
// of the on time, ending 5 % of the on time before the turn-off's start; the current
// departs from it when a row lies nearer zero than the trend by more than three times the
// fit's RMS residual, the noise threshold and 3 % of the trend (a current that turns away
// from zero, the rectifier ending its conduction or the gate's charge through the drain,
// is still the switch's own). The trend is carried at most 1 % of the on time past its
// stretch; the stretch then moves on to the last row that followed it, and again, until
// the very next row departs. Rows weigh by the time they span (a simulator crowds rows
// onto the edges). The cut current is the level of
// the last 1 % of the on time up to there (a straight line, at least four rows, taken at
// its end). Too few rows of the on state for
// a trend (an on state that began before the window, a few rows long): not a number.
#ifndef RERO_BREAKDOWN_SWITCH_CURRENTS_H_
#define RERO_BREAKDOWN_SWITCH_CURRENTS_H_

#include <cstddef>

#include "model/power_waveform.h"

namespace rerorev {

// The noise threshold over rows [first, last] (both within the trace) for an off-level in
// volts; 0 when there are no rows.
double current_noise_threshold(const PowerWaveform& trace, std::size_t first, std::size_t last,
                               double off_level_v) noexcept;

// The peak |i| and the RMS of i over [from, to], ends resampled as the analysis mode
// resamples a window's; the RMS by the trapezoid of i^2. Both not a number for a span
// that cannot be placed.
struct CurrentFigures {
  double peak_a = 0.0;
  double rms_a = 0.0;
};
CurrentFigures current_figures(const PowerWaveform& trace, Window span) noexcept;

// The current a turn-off cuts, for an on state from `on_since` to the turn-off's start
// `edge`, the rows searched lying within [first, last].
double cut_current(const PowerWaveform& trace, std::size_t first, std::size_t last, double on_since,
                   double edge, double noise_threshold) noexcept;

}  // namespace rerorev

#endif  // RERO_BREAKDOWN_SWITCH_CURRENTS_H_
