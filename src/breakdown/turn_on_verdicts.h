// How far each turn-on was from zero-voltage switching, from the switch's voltage at the
// instant its channel turned on:
//
//   - with the gates, the gate's turn-on (breakdown/gate_edges.h) that belongs to the
//     turn-on: the last one before the voltage reached the on-level since the switch went
//     off, else the first one after it before the switch turns off again;
//   - without them, for a turn-on whose current turned positive while the voltage fell,
//     that instant; for one whose voltage reached the on-level first, the end of the
//     reverse conduction that follows (the channel has taken the current by then at the
//     latest), or the turn-on's end when no reverse conduction follows.
//
// Against the bus: zero-voltage below kZvsPercent, partial up to kHardPercent, hard
// above. Without the gates, a turn-on whose voltage reached the on-level before its
// current turned positive is zero-voltage, as the current shows; without a bus (not a
// number) the current alone decides: zero-voltage or hard.
//
// The ZVS margin of a zero-voltage turn-on is the time from the voltage reaching the
// on-level (the node at its rail) to the channel's turn-on: how much later the node could
// arrive and still find the channel off. A partial or hard turn-on discharges what is
// left in the output capacitance through the channel: with the capacitance given, the
// charge Qoss and the energy Eoss at the turn-on's voltage.
#ifndef RERO_BREAKDOWN_TURN_ON_VERDICTS_H_
#define RERO_BREAKDOWN_TURN_ON_VERDICTS_H_

#include <vector>

#include "breakdown/switch_phases.h"
#include "model/output_capacitance.h"
#include "model/power_waveform.h"

namespace rerorev {

inline constexpr double kZvsPercent = 10.0;
inline constexpr double kHardPercent = 90.0;

// "zvs", "partial", "hard".
const char* verdict_name(TurnOnVerdict verdict) noexcept;

// Judges every turn-on of `s` and sets the switch's counts and spreads. `gate_rising`:
// the gate's turn-on instants in order, or null without the gates.
void judge_turn_ons(const PowerWaveform& trace, double bus_v,
                    const std::vector<double>* gate_rising, const OutputCapacitance& coss,
                    SwitchBreakdown* s);

}  // namespace rerorev

#endif  // RERO_BREAKDOWN_TURN_ON_VERDICTS_H_
