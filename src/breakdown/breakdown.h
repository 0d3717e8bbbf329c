// The loss breakdown of a table (the analysis mode's --breakdown): both switches' losses
// split into turn-on, conduction, reverse conduction, turn-off and off-state parts per
// switching cycle (the channel's own with the switches' output capacitances), the verdict
// of every turn-on against the bus with its ZVS margin (breakdown/turn_on_verdicts.h), the
// current every turn-off cuts and the dead times. The phases and their rules:
// breakdown/switch_phases.h.
//
// Each switch's own voltage and current: the low side v = VM, i = AID1; the high side
// v = VDHI - VM row by row (each row's drain voltage, not the last row's), i = AID2.
//
// The bus voltage, the reference of levels given in %, is the high-side drain voltage's
// time-weighted mean over the window (VDHI is the supply node).
//
// Deskew comes first and is not done here: the shell shifts the table's current columns
// with `deskew_currents` (model/deskew.h) right after loading, so that the four
// figures and the breakdown see the same currents.
//
// With the gate-source voltages (both, WaveformView::has_gates) the drivers' instants
// come from the gates (breakdown/gate_edges.h): each turn-off's current is the switch's
// current at its gate's turn-off (the last one between the on state's start and the
// turn-off's end), and the dead times run from one gate's turn-off to the other's next
// turn-on, and each turn-on's channel instant is its gate's. The node transitions from the
// voltages stay as they are.
//
// Failures are values: options that cannot work make `ok` false with a message; a window
// without a complete cycle, a switch that never switches or values that are not numbers
// leave `ok` true with messages, and the figures that could not be had stay 0. So does a
// switch whose energy per cycle spreads too far for a steady state (breakdown/steady_state.h).
#ifndef RERO_BREAKDOWN_BREAKDOWN_H_
#define RERO_BREAKDOWN_BREAKDOWN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "breakdown/switch_phases.h"
#include "model/output_capacitance.h"
#include "model/waveforms.h"

namespace rerorev {

// A reference level: in % of the bus voltage, or in volts.
struct Level {
  double value = 0.0;
  bool percent = true;
};

struct BreakdownOptions {
  Level on_level{10.0, true};   // on while the switch's voltage is below it
  Level off_level{90.0, true};  // off while above it
  ConductionModel low_side;     // --rds-on / --vce-sat for the low-side switch
  ConductionModel high_side;    // ... and for the high-side switch
  // --coss: each switch's output capacitance; none splits the loss at the terminals.
  OutputCapacitance low_coss;
  OutputCapacitance high_coss;
  bool list_edges = false;       // --edges: the printers list every turn-on and turn-off
  Level gate_level{50.0, true};  // --gate-level: in volts, or in % of each gate's swing
  // The threads the breakdown may use: 1 breaks the two switches down one after the
  // other, any other count side by side.
  int threads = 0;
};

// From one switch's turn-off start (its voltage leaves the on-level) to the other's next
// turn-on end (its voltage reaches the on-level): the time neither switch is on, as the
// two voltages show it. A transition ended by the other switch's turn-on (hard switching)
// shows the drivers' dead time; a zero-voltage transition ends earlier, and the body
// diode conducts for the rest of the drivers' dead time.
struct DeadTime {
  std::size_t count = 0;
  Spread seconds;
};

struct Breakdown {
  bool ok = false;
  double bus_v = 0.0;  // the high-side drain voltage's mean over the window
  SwitchLevels levels;
  SwitchBreakdown low_side;
  SwitchBreakdown high_side;
  DeadTime low_on_after_high_off;  // high side's turn-off start to low side's turn-on end
  DeadTime high_on_after_low_off;  // low side's turn-off start to high side's turn-on end
  // With the gates: their levels in volts, and the drivers' dead times.
  bool gates = false;
  double low_gate_level_v = kNotMeasured;
  double high_gate_level_v = kNotMeasured;
  DeadTime high_off_to_low_on;  // high-side gate's turn-off to the low-side gate's turn-on
  DeadTime low_off_to_high_on;  // low-side gate's turn-off to the high-side gate's turn-on
  // Sentences without a file name, e.g. "low side: no complete switching cycle in the
  // window (1 turn-on)"; the shell puts the table's name in front.
  std::vector<std::string> messages;
  bool list_edges = false;  // from the options
};

// The levels in volts for a bus voltage; false with a message when they cannot be used
// (not numbers, on-level not below the off-level, a bus too near zero for levels in %).
bool resolve_levels(const BreakdownOptions& options, double bus_v, double voltage_scale,
                    SwitchLevels* levels, std::string* message);

// False with a message for a conduction model that cannot be used (a negative or
// non-finite value). `which` names the switch in the message.
bool check_conduction(const ConductionModel& model, const char* which, std::string* message);

Breakdown compute_breakdown(const WaveformView& w, Window window, const BreakdownOptions& options);

// The dead times from one switch's turn-offs to the other's turn-ons.
DeadTime dead_time(const std::vector<TurnOff>& turn_offs, const std::vector<TurnOn>& turn_ons);

// The drivers' dead times: from each of one gate's turn-offs to the other gate's next
// turn-on, where the first gate did not turn on again in between.
DeadTime gate_dead_time(const std::vector<double>& offs, const std::vector<double>& own_ons,
                        const std::vector<double>& other_ons);

}  // namespace rerorev

#endif  // RERO_BREAKDOWN_BREAKDOWN_H_
