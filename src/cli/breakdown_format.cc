/*
 * Turns one Breakdown into aligned text, CSV columns, a JSON object and report tables. The text,
 * JSON and report writers visit the low side first and then the high side, while the CSV writer
 * handles the one switch its caller passes. Text and report show rounded figures; CSV goes through
 * shortest_text and JSON through json_number. The CSV pieces begin with a comma because they
 * continue a line already begun, and heading, fields and empty fields must agree column by column.
 */
#include "cli/breakdown_format.h"

#include <cmath>
#include <cstdio>

#include "cli/json_number.h"
#include "cli/result_format.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

nlohmann::ordered_json spread(const Spread& s) {
  nlohmann::ordered_json j;
  j["mean"] = json_number(s.mean);
  j["min"] = json_number(s.min);
  j["max"] = json_number(s.max);
  return j;
}

// Readable text: six significant digits, engineering style.
std::string short_number(double value) {
  // For a finite double %.6g needs at most 13 characters, as in -1.23457e-308, so 40 leaves ample
  // room. 0.000123456789 comes out as 0.000123457.
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Paired by position with kPhases and SwitchBreakdown::phases. A change in the order of the phases
// has to be made here as well, or CSV and JSON would put figures under another phase's name.
constexpr const char* kKeys[kPhaseCount] = {"turn_on", "conduction", "reverse_conduction",
                                            "turn_off", "off_state"};

const char* side_title(bool low) {
  return low ? "low-side switch" : "high-side switch";
}

std::string verdicts(const SwitchBreakdown& s) {
  std::string out = std::to_string(s.zvs_turn_ons) + " zero-voltage and " +
                    std::to_string(s.hard_turn_ons) + " hard turn-ons";
  // The worst voltage is quoted only when there is a hard turn-on to which it can belong. Without
  // one the text stops at the counts: "12 zero-voltage and 0 hard turn-ons".
  if (s.hard_turn_ons > 0) out += " (worst at " + short_number(s.worst_turn_on_voltage_v) + " V)";
  return out;
}

}  // namespace

std::string breakdown_text(const Breakdown& b) {
  std::string out;
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? b.low_side : b.high_side;
    out += std::string("  breakdown, ") + side_title(low) + ": " + std::to_string(s.cycles) +
           " cycles at " + short_number(s.switching_frequency_hz) + " Hz; " + verdicts(s) + "\n";
    char line[160];
    // The widths here match those of the phase rows and the total row below, so a change to one
    // format has to be made in all three. At these widths a row takes 92 characters with its line
    // feed; snprintf cuts anything beyond the buffer.
    std::snprintf(line, sizeof line, "    %-20s %14s %14s %14s %12s %8s\n", "phase", "J/cycle",
                  "min J", "max J", "W", "share %");
    out += line;
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      const PhaseFigures& f = s.phases[p];
      std::snprintf(line, sizeof line, "    %-20s %14.6g %14.6g %14.6g %12.6g %8.3f\n",
                    std::string(phase_name(kPhases[p])).c_str(), f.energy_j.mean, f.energy_j.min,
                    f.energy_j.max, f.power_w, f.share_percent);
      out += line;
    }
    std::snprintf(line, sizeof line, "    %-20s %14.6g %14.6g %14.6g %12.6g %8.3f\n", "total",
                  s.total.energy_j.mean, s.total.energy_j.min, s.total.energy_j.max,
                  s.total.power_w, s.total.share_percent);
    out += line;
    out += "    turn-off current " + short_number(s.turn_off_current_a.mean) + " A (" +
           short_number(s.turn_off_current_a.min) + " to " +
           short_number(s.turn_off_current_a.max) + ")\n";
  }
  // Written once, after both switches, because each gap runs from one switch's turn-off to the
  // other's turn-on. Only the means appear here; breakdown_json gives the smallest and largest as
  // well.
  out += "  dead time, high side off to low side on: " +
         short_number(b.low_on_after_high_off.seconds.mean) +
         " s; low side off to high side on: " + short_number(b.high_on_after_low_off.seconds.mean) +
         " s (from the voltages)\n";
  return out;
}

std::string breakdown_csv_heading() {
  // The five phases make 28 columns: 3 for switch, cycles and frequency, 5 phase powers, 5 from
  // total_w to turn_off_current_a, and 5 times 3 energies.
  std::string h = ",switch,cycles,switching_frequency_hz";
  for (const char* k : kKeys) h += std::string(",") + k + "_w";
  h += ",total_w,zvs_turn_ons,hard_turn_ons,worst_turn_on_voltage_v,turn_off_current_a";
  for (const char* k : kKeys) {
    for (const char* which : {"mean", "min", "max"}) h += std::string(",") + k + "_j_" + which;
  }
  return h;
}

std::string breakdown_csv_fields(const SwitchBreakdown& s, const char* switch_name) {
  // Follows breakdown_csv_heading column for column; a column added there needs its value at the
  // same place here. The switch name is written without quoting, so it must not contain a comma.
  std::string f = std::string(",") + switch_name + "," + std::to_string(s.cycles) + "," +
                  shortest_text(s.switching_frequency_hz);
  for (const PhaseFigures& p : s.phases) f += "," + shortest_text(p.power_w);
  f += "," + shortest_text(s.total.power_w) + "," + std::to_string(s.zvs_turn_ons) + "," +
       std::to_string(s.hard_turn_ons) + "," + shortest_text(s.worst_turn_on_voltage_v) + "," +
       shortest_text(s.turn_off_current_a.mean);
  for (const PhaseFigures& p : s.phases) {
    f += "," + shortest_text(p.energy_j.mean) + "," + shortest_text(p.energy_j.min) + "," +
         shortest_text(p.energy_j.max);
  }
  return f;
}

std::string breakdown_csv_empty() {
  // Counting the heading's commas keeps this in step when columns are added. It works because each
  // column brings one leading comma and no column name contains one: 28 columns give 28 commas.
  std::string heading = breakdown_csv_heading();
  std::string empty;
  for (char c : heading) {
    if (c == ',') empty += ',';
  }
  return empty;
}

nlohmann::ordered_json breakdown_json(const Breakdown& b) {
  // An ordered_json keeps its keys in the order of insertion, so the sequence of assignments below
  // is the order a reader of the output sees.
  nlohmann::ordered_json j;
  j["bus_v"] = json_number(b.bus_v);
  j["on_level_v"] = json_number(b.levels.on_v);
  j["off_level_v"] = json_number(b.levels.off_v);
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? b.low_side : b.high_side;
    nlohmann::ordered_json o;
    o["cycles"] = s.cycles;
    o["switching_frequency_hz"] = json_number(s.switching_frequency_hz);
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      o[std::string(kKeys[p]) + "_w"] = json_number(s.phases[p].power_w);
    }
    o["total_w"] = json_number(s.total.power_w);
    o["zvs_turn_ons"] = s.zvs_turn_ons;
    o["hard_turn_ons"] = s.hard_turn_ons;
    o["worst_turn_on_voltage_v"] = json_number(s.worst_turn_on_voltage_v);
    o["turn_off_current_a"] = json_number(s.turn_off_current_a.mean);
    o["turn_off_current_spread_a"] = spread(s.turn_off_current_a);
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      o[std::string(kKeys[p]) + "_j"] = spread(s.phases[p].energy_j);
    }
    o["total_j"] = spread(s.total.energy_j);
    // The shares sit in an object of their own, keyed by the bare phase names, which need no
    // suffix there as the object's name gives the unit.
    nlohmann::ordered_json shares;
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      shares[kKeys[p]] = json_number(s.phases[p].share_percent);
    }
    o["share_percent"] = shares;
    o["conduction_corrected"] = s.conduction_corrected;
    o["first_cycle_start_s"] = json_number(s.first_cycle_start);
    o["last_cycle_end_s"] = json_number(s.last_cycle_end);
    j[low ? "low_side" : "high_side"] = o;
  }
  nlohmann::ordered_json dead;
  dead["high_off_to_low_on_s"] = spread(b.low_on_after_high_off.seconds);
  dead["low_off_to_high_on_s"] = spread(b.high_on_after_low_off.seconds);
  j["dead_time"] = dead;
  j["messages"] = b.messages;
  return j;
}

std::vector<ReportTable> breakdown_report_tables(const Breakdown& b) {
  std::vector<ReportTable> tables;
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? b.low_side : b.high_side;
    ReportTable t;
    t.title = std::string("Breakdown, ") + side_title(low) + ": " + std::to_string(s.cycles) +
              " cycles at " + short_number(s.switching_frequency_hz) + " Hz, " + verdicts(s);
    t.header = {"phase", "energy per cycle (J)", "min (J)", "max (J)", "power (W)", "share (%)"};
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      const PhaseFigures& f = s.phases[p];
      t.rows.push_back({std::string(phase_name(kPhases[p])), short_number(f.energy_j.mean),
                        short_number(f.energy_j.min), short_number(f.energy_j.max),
                        short_number(f.power_w), short_number(f.share_percent)});
    }
    t.rows.push_back({"total", short_number(s.total.energy_j.mean),
                      short_number(s.total.energy_j.min), short_number(s.total.energy_j.max),
                      short_number(s.total.power_w), short_number(s.total.share_percent)});
    // A current below the energy rows: it borrows their mean, min and max columns, so its unit
    // stands in the first cell.
    t.rows.push_back({"turn-off current (A)", short_number(s.turn_off_current_a.mean),
                      short_number(s.turn_off_current_a.min),
                      short_number(s.turn_off_current_a.max)});
    tables.push_back(std::move(t));
  }
  return tables;
}

}  // namespace rerorev
