// One line per switching edge (--edges FILE.csv): every turn-on and turn-off of both
// switches in the window, in time order per switch,
//   table,step,switch,edge,time_s,voltage_v,current_a,energy_j,verdict,
//   terminal_energy_j,voltage_percent,zvs_margin_s,charge_left_c,energy_left_j
// `edge` is turn_on or turn_off, `time_s` where the voltage left its level; a turn-on's
// voltage is the switch's when its channel turned on (breakdown/turn_on_verdicts.h), in V
// and in % of the bus, its verdict zvs, partial or hard, a zero-voltage one's margin, and
// with the output capacitance a partial or hard one's charge and energy left in it; a
// turn-off's current is the current it cut (empty where it was not measured); the energy
// is the edge's phase's (the channel's with the capacitance) beside the terminals'. Empty
// where not measured. The same edges go to JSON under `edges` of each switch.
#ifndef RERO_ANALYSIS_MODE_EDGES_H_
#define RERO_ANALYSIS_MODE_EDGES_H_

#include <nlohmann/json.hpp>
#include <string>

#include "table_analysis/analyse.h"

namespace rerorev {

std::string edges_csv_heading();
// The lines of one table's breakdown; nothing for a table without one.
std::string edges_csv_lines(const TableResult& r);

nlohmann::ordered_json edges_json(const SwitchBreakdown& s);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_EDGES_H_
