// One switch's loss broken down by phase, switching cycle by switching cycle, from its own
// voltage and current, the way an oscilloscope's power analysis does it on measured
// waveforms.
//
// Reference levels: the switch is ON while its voltage is below the on-level and OFF
// while it is above the off-level. Leaving OFF and then reaching ON is a turn-on; leaving
// ON and then reaching OFF is a turn-off. Leaving a state and coming back to it without
// reaching the other (ringing, a partial transition) stays in that state: the on time, or
// the off time. The on time is split by the current's sign: reverse conduction while
// i < 0 (the body diode, or the channel in the third quadrant), conduction while i >= 0.
// Every edge (a level crossing, a zero of the current) is placed between rows by linear
// interpolation of the row values.
//
// Energies: the trapezoid of v * i. A step split at an edge is split on the straight line
// between the step's two powers, so the phases of a stretch add up to its trapezoid to
// rounding. The cycles' span [first_cycle_start, last_cycle_end] takes, at its two ends,
// the product of the voltage and current resampled there, as the analysis mode does at a
// window end: the phases over all complete cycles add up, to rounding, to the mode's
// `--rule trapezoid` energy of the switch over that span (`trapezoid_energy`).
//
// A switching cycle runs from the start of one turn-on to the start of the next. Only
// complete cycles in the window count towards the energies and powers; the events (every
// turn-on and turn-off), the dead times and the spans cover the whole window, but for a
// stretch between the levels at its start or its end, whose phase is not known.
//
// Zero-voltage switching, by the current alone (`TurnOn::zero_voltage`; the verdicts against
// the bus build on it, breakdown/turn_on_verdicts.h): a turn-on is zero-voltage when the
// voltage reaches the on-level before the current has turned positive. The current has turned
// positive once it rises above the switch's noise threshold (breakdown/switch_currents.h): a
// crossing of zero within the probe's noise is no turn-on. Otherwise it is hard (or partial), and
// its voltage is the switch's voltage at the instant the current turned positive: the start of the
// positive stretch that rose above the threshold during the turn-on, or, when the current was
// already positive as the voltage left the off-level, the start of that positive stretch (but not
// before the switch last entered its off state).
//
// A turn-off's current is the current the switch carried when its turn-off began, from
// the conduction current's trend (breakdown/switch_currents.h), not the current at the
// on-level, which has partly moved into capacitances by then.
//
// The channel's energies: a switch's output capacitance sits inside its current probe,
// so its terminals' v * i holds the capacitance's charge and discharge as well as the
// channel's loss. Given the capacitance (model/output_capacitance.h), each phase's energy
// is the terminal energy less the change of the energy stored in the capacitance over
// the phase, Eoss(v at its end) - Eoss(v at its start): the channel's own. The terminal
// figures are kept beside them (`terminal_phases`); the total is the terminals' (the
// stored energy returns every cycle). A conduction phase taken from a conduction model
// is the channel's already and is not corrected.
//
// Shares are of the switch's dissipated energy: the sum of the phases that dissipate over
// the complete cycles. A phase that gives energy back (a negative sum) has no share.
//
// A figure that was not measured (no complete cycle, no hard turn-on, no turn-off) is
// not a number, never 0: the printers write it as null, an empty field or words.
#ifndef RERO_BREAKDOWN_SWITCH_PHASES_H_
#define RERO_BREAKDOWN_SWITCH_PHASES_H_

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/device.h"
#include "model/output_capacitance.h"
#include "model/power_waveform.h"
#include "model/switch_phase.h"
#include "model/waveforms.h"

namespace rerorev {

// How a turn-on went, from the switch's voltage when its channel turned on against the
// bus (breakdown/turn_on_verdicts.h): below 10 % zero-voltage, up to 90 % partial, above
// that hard.
enum class TurnOnVerdict { kZvs, kPartial, kHard };

struct TurnOn {
  double start = 0.0;              // the voltage leaves the off-level
  double end = 0.0;                // the voltage reaches the on-level
  double energy_j = 0.0;           // the turn-on phase's energy (the channel's, with a capacitance)
  double terminal_energy_j = 0.0;  // ... at the terminals
  // By the current alone: the voltage reached the on-level before the current turned
  // positive.
  bool zero_voltage = true;
  // When the current turned positive during the turn-on and the switch's voltage then.
  // Not a number for a zero-voltage turn-on.
  double current_positive_at = 0.0;
  double voltage_v = 0.0;
  // The verdict (breakdown/turn_on_verdicts.h): when the channel turned on, the switch's
  // voltage then, in V and in % of the bus (not a number without a bus).
  TurnOnVerdict verdict = TurnOnVerdict::kZvs;
  double channel_on_at = std::numeric_limits<double>::quiet_NaN();
  double channel_on_voltage_v = std::numeric_limits<double>::quiet_NaN();
  double channel_on_percent = std::numeric_limits<double>::quiet_NaN();
  // A zero-voltage turn-on: from the voltage reaching the on-level to the channel turning
  // on. Not a number for the others.
  double zvs_margin_s = std::numeric_limits<double>::quiet_NaN();
  // A partial or hard turn-on, with the output capacitance: the charge left in it at the
  // channel's turn-on, Qoss there, and the energy the channel dissipates of it, Eoss there.
  double charge_left_c = std::numeric_limits<double>::quiet_NaN();
  double energy_left_j = std::numeric_limits<double>::quiet_NaN();
};

struct TurnOff {
  double start = 0.0;      // the voltage leaves the on-level
  double end = 0.0;        // the voltage reaches the off-level
  double on_since = 0.0;   // the on state before it began (or the window's start)
  double current_a = 0.0;  // what the switch cuts: its current when the turn-off began;
                           // not a number without enough of the on state for its trend
  double energy_j = 0.0;   // the turn-off phase's energy (the channel's, with a capacitance)
  double terminal_energy_j = 0.0;  // ... at the terminals
  // With the gates: the gate's turn-off instant, and current_a is the current then; not a
  // number without them.
  double gate_off_at = std::numeric_limits<double>::quiet_NaN();
};

inline constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();

// Mean, minimum and maximum of a quantity over the complete cycles (or the events); not
// numbers when there are none.
struct Spread {
  double mean = kNotMeasured;
  double min = kNotMeasured;
  double max = kNotMeasured;
};

// The spread of `values`, the mean summed in their order; all three not numbers when there
// are none or when one of them is not a number (a value not measured leaves the spread not
// measured: a caller that means to pass over such values leaves them out).
Spread spread_of(std::span<const double> values);

struct PhaseFigures {
  Spread energy_j;                // per complete cycle
  double power_w = kNotMeasured;  // the phase's energy over the cycles over their span
  // Of the switch's dissipated energy; none for a phase that gives energy back, or when
  // nothing is dissipated.
  double share_percent = kNotMeasured;
};

// How the on-state loss is taken: from the table's voltage and current, or, where the
// probe cannot resolve the on-state voltage, from the current alone.
struct ConductionModel {
  enum class Kind {
    kMeasured,  // v * i
    kRdsOn,     // i^2 * R: a MOSFET's channel resistance, value in ohms
    kVceSat,    // V * |i|: an IGBT's saturation voltage, value in volts
    kChannel,   // v(|i|) * |i|: the datasheet's channel curve at one temperature
  };
  Kind kind = Kind::kMeasured;
  double value = 0.0;
  std::shared_ptr<const ChannelCurve> channel = nullptr;  // kChannel's curve
};

// The levels in volts, on_v < off_v.
struct SwitchLevels {
  double on_v = 0.0;
  double off_v = 0.0;
};

struct SwitchBreakdown {
  bool measured = true;    // false: the capture holds no current for this switch
  std::size_t cycles = 0;  // complete switching cycles in the window
  double first_cycle_start = kNotMeasured;
  double last_cycle_end = kNotMeasured;
  double switching_frequency_hz = kNotMeasured;  // cycles / (last_cycle_end - first_cycle_start)
  // The current's peak |i| and RMS over the complete cycles.
  double peak_current_a = kNotMeasured;
  double rms_current_a = kNotMeasured;
  // A current within this of zero is probe noise (breakdown/switch_currents.h).
  double current_threshold_a = 0.0;

  std::array<PhaseFigures, kPhaseCount> phases;  // indexed by Phase
  PhaseFigures total;
  // With the output capacitance the phases are the channel's; these are the terminals'
  // (the same as `phases` without it; no shares).
  bool channel = false;
  std::array<PhaseFigures, kPhaseCount> terminal_phases;
  // The energy the phases that dissipate add up to, per cycle over the complete cycles.
  double dissipated_j = kNotMeasured;
  // The conduction phases come from the conduction model, not from v * i: the total then
  // differs from the trapezoid of v * i.
  bool conduction_corrected = false;

  // Every turn-on in the window, by verdict (breakdown/turn_on_verdicts.h).
  std::size_t zvs_turn_ons = 0;
  std::size_t partial_turn_ons = 0;
  std::size_t hard_turn_ons = 0;
  double worst_turn_on_voltage_v = kNotMeasured;  // the highest of a partial or hard turn-on
  Spread turn_on_voltage_v;        // the voltage at the channel's turn-on, every turn-on
  Spread turn_on_voltage_percent;  // ... in % of the bus
  Spread zvs_margin_s;             // over the zero-voltage turn-ons
  Spread charge_left_c;            // over the partial and hard ones, with the capacitance
  Spread energy_left_j;
  Spread turn_off_current_a;  // over every turn-off in the window with a measured current

  // Extremes of the switch's voltage over the window, for the messages.
  double voltage_min_v = 0.0;
  double voltage_max_v = 0.0;
  bool finite = true;  // every value the walk met was a number

  std::vector<PhaseInterval> spans;
  std::vector<TurnOn> turn_ons;
  std::vector<TurnOff> turn_offs;
  // Each complete cycle's energy by phase, in order, and when it began (the start of its
  // turn-on); the last cycle ends at last_cycle_end.
  std::vector<std::array<double, kPhaseCount>> cycle_energies_j;
  std::vector<std::array<double, kPhaseCount>> terminal_cycle_energies_j;  // the terminals'
  std::vector<double> cycle_starts_s;
  // The probes' noise in one cycle's switching and conduction energy (all but the off
  // state), as a standard deviation (breakdown/steady_state.h): measured only where the
  // cycles spread beyond the steady state's limit, else 0; 0 for clean waveforms.
  double cycle_energy_noise_j = 0.0;
  // From the switch's datasheet (--device), when one is given.
  SwitchDeviceFigures device;

  const PhaseFigures& phase(Phase p) const noexcept { return phases[static_cast<std::size_t>(p)]; }
  double turn_on_w() const noexcept { return phase(Phase::kTurnOn).power_w; }
  double conduction_w() const noexcept { return phase(Phase::kConduction).power_w; }
  double reverse_conduction_w() const noexcept { return phase(Phase::kReverseConduction).power_w; }
  double turn_off_w() const noexcept { return phase(Phase::kTurnOff).power_w; }
  double off_state_w() const noexcept { return phase(Phase::kOff).power_w; }
  double total_w() const noexcept { return total.power_w; }
};

// Walks one switch's trace over the window (placed as the analysis mode places it; a
// window that cannot be placed gives an empty result). With an output capacitance the
// phases are the channel's. The turn-ons are judged against `bus_v` without the gates
// (breakdown/turn_on_verdicts.h; without a bus by the current alone): the breakdown judges
// them again where it has the gates.
SwitchBreakdown break_down_switch(const PowerWaveform& trace, Window window, SwitchLevels levels,
                                  const ConductionModel& conduction,
                                  const OutputCapacitance& coss = OutputCapacitance(),
                                  double bus_v = kNotMeasured);

// The mean, minimum and maximum of the values; not numbers for none.
Spread value_spread(const std::vector<double>& values);

}  // namespace rerorev

#endif  // RERO_BREAKDOWN_SWITCH_PHASES_H_
