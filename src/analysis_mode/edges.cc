/*
 * Turns a table's switch breakdowns into one record per turn-on and turn-off, for the edges file
 * and for JSON. Both writers take their records from edges_of, which merges a switch's two lists
 * by start time, so the two outputs agree in content and order. A figure that was not measured
 * travels as NaN and ends as an empty field in CSV and null in JSON.
 */
#include "analysis_mode/edges.h"

#include <cmath>
#include <limits>
#include <vector>

#include "analysis_mode/json_number.h"
#include "analysis_mode/result_format.h"
#include "breakdown/turn_on_verdicts.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

// The NaN defaults matter: a turn-off is built without the last four figures, which then read as
// not measured rather than 0. Records are filled by position, so a field added or moved here
// changes edges_of too.
struct Edge {
  bool turn_on = true;
  double time = 0.0;
  double voltage = 0.0;
  double current = 0.0;
  double energy = 0.0;
  const char* verdict = "";
  double terminal_energy = 0.0;
  double voltage_percent = std::numeric_limits<double>::quiet_NaN();
  double zvs_margin = std::numeric_limits<double>::quiet_NaN();
  double charge_left = std::numeric_limits<double>::quiet_NaN();
  double energy_left = std::numeric_limits<double>::quiet_NaN();
};

// Both lists must already be in rising start order; a tie goes to the turn-on. Turn-ons at 1 and 5
// us with turn-offs at 1 and 3 us come out as on 1, off 1, off 3, on 5.
std::vector<Edge> edges_of(const SwitchBreakdown& s) {
  std::vector<Edge> edges;
  std::size_t on = 0, off = 0;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  while (on < s.turn_ons.size() || off < s.turn_offs.size()) {
    // An exhausted list is ruled out before its element is read, so neither index runs past the
    // end.
    const bool take_on = off == s.turn_offs.size() ||
                         (on < s.turn_ons.size() && s.turn_ons[on].start <= s.turn_offs[off].start);
    if (take_on) {
      const TurnOn& t = s.turn_ons[on++];
      edges.push_back({true, t.start, t.channel_on_voltage_v, kNone, t.energy_j,
                       verdict_name(t.verdict), t.terminal_energy_j, t.channel_on_percent,
                       t.zvs_margin_s, t.charge_left_c, t.energy_left_j});
    } else {
      const TurnOff& t = s.turn_offs[off++];
      edges.push_back({false, t.start, kNone, t.current_a, t.energy_j, "", t.terminal_energy_j});
    }
  }
  return edges;
}

std::string field(double value) {
  return std::isnan(value) ? std::string() : shortest_text(value);
}

}  // namespace

std::string edges_csv_heading() {
  return "table,step,switch,edge,time_s,voltage_v,current_a,energy_j,verdict,terminal_energy_j,"
         "voltage_percent,zvs_margin_s,charge_left_c,energy_left_j\n";
}

// The 14 fields must keep the heading's order. A turn-off's line ends in four commas, its last
// four figures being empty, and a step of 0 leaves the step field empty.
std::string edges_csv_lines(const TableResult& r) {
  if (!r.ok || !r.breakdown) return {};
  const std::string head =
      csv_text(r.table) + "," + (r.step > 0 ? std::to_string(r.step) : std::string()) + ",";
  std::string out;
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? r.breakdown->low_side : r.breakdown->high_side;
    for (const Edge& e : edges_of(s)) {
      out += head + (low ? "low_side," : "high_side,") + (e.turn_on ? "turn_on," : "turn_off,") +
             field(e.time) + "," + field(e.voltage) + "," + field(e.current) + "," +
             field(e.energy) + "," + e.verdict + "," + field(e.terminal_energy) + "," +
             field(e.voltage_percent) + "," + field(e.zvs_margin) + "," + field(e.charge_left) +
             "," + field(e.energy_left) + "\n";
    }
  }
  return out;
}

nlohmann::ordered_json edges_json(const SwitchBreakdown& s) {
  // Made an array at once, so that a switch without edges gives [] and not null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Edge& e : edges_of(s)) {
    nlohmann::ordered_json j;
    j["edge"] = e.turn_on ? "turn_on" : "turn_off";
    j["time_s"] = json_number(e.time);
    j["voltage_v"] = json_number(e.voltage);
    j["current_a"] = json_number(e.current);
    j["energy_j"] = json_number(e.energy);
    j["verdict"] = e.turn_on ? nlohmann::ordered_json(e.verdict) : nlohmann::ordered_json();
    j["terminal_energy_j"] = json_number(e.terminal_energy);
    j["voltage_percent"] = json_number(e.voltage_percent);
    j["zvs_margin_s"] = json_number(e.zvs_margin);
    j["charge_left_c"] = json_number(e.charge_left);
    j["energy_left_j"] = json_number(e.energy_left);
    list.push_back(std::move(j));
  }
  return list;
}

}  // namespace rerorev
