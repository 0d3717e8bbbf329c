/*
 * Lists each switch's turn-ons and turn-offs as one sequence in time, for the edges CSV and for
 * JSON. edges_of merges the two lists into Edge records and both writers walk its result, so the
 * order and the missing figures are settled in one place. A figure that does not apply to an edge
 * is NaN.
 */
#include "cli/edges.h"

#include <cmath>
#include <limits>
#include <vector>

#include "cli/json_number.h"
#include "cli/result_format.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

struct Edge {
  bool turn_on = true;
  double time = 0.0;
  double voltage = 0.0;
  double current = 0.0;
  double energy = 0.0;
  const char* verdict = "";
};

std::vector<Edge> edges_of(const SwitchBreakdown& s) {
  std::vector<Edge> edges;
  std::size_t on = 0, off = 0;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  while (on < s.turn_ons.size() || off < s.turn_offs.size()) {
    // Merges two lists that must each be in rising start time. The first test guards the index
    // into turn_offs, the second the one into turn_ons. Turn-ons at 1 and 5 with a turn-off at 3
    // come out on, off, on; at equal starts the turn-on goes first.
    const bool take_on = off == s.turn_offs.size() ||
                         (on < s.turn_ons.size() && s.turn_ons[on].start <= s.turn_offs[off].start);
    if (take_on) {
      const TurnOn& t = s.turn_ons[on++];
      edges.push_back({true, t.start, t.zero_voltage ? kNone : t.voltage_v, kNone, t.energy_j,
                       t.zero_voltage ? "zvs" : "hard"});
    } else {
      const TurnOff& t = s.turn_offs[off++];
      edges.push_back({false, t.start, kNone, t.current_a, t.energy_j, ""});
    }
  }
  return edges;
}

std::string field(double value) {
  // An empty CSV field stands for a figure the edge does not have.
  return std::isnan(value) ? std::string() : shortest_text(value);
}

}  // namespace

std::string edges_csv_heading() {
  return "table,step,switch,edge,time_s,voltage_v,current_a,energy_j,verdict\n";
}

std::string edges_csv_lines(const TableResult& r) {
  if (!r.ok || !r.breakdown) return {};
  // The step field stays empty unless the step is above 0, but its comma remains.
  const std::string head =
      csv_text(r.table) + "," + (r.step > 0 ? std::to_string(r.step) : std::string()) + ",";
  std::string out;
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? r.breakdown->low_side : r.breakdown->high_side;
    for (const Edge& e : edges_of(s)) {
      out += head + (low ? "low_side," : "high_side,") + (e.turn_on ? "turn_on," : "turn_off,") +
             field(e.time) + "," + field(e.voltage) + "," + field(e.current) + "," +
             field(e.energy) + "," + e.verdict + "\n";
    }
  }
  return out;
}

nlohmann::ordered_json edges_json(const SwitchBreakdown& s) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Edge& e : edges_of(s)) {
    nlohmann::ordered_json j;
    j["edge"] = e.turn_on ? "turn_on" : "turn_off";
    j["time_s"] = json_number(e.time);
    j["voltage_v"] = json_number(e.voltage);
    j["current_a"] = json_number(e.current);
    j["energy_j"] = json_number(e.energy);
    // A turn-off has no verdict, so JSON gets null where the CSV field is empty.
    j["verdict"] = e.turn_on ? nlohmann::ordered_json(e.verdict) : nlohmann::ordered_json();
    list.push_back(std::move(j));
  }
  return list;
}

}  // namespace rerorev
