/*
 * Renders an already computed Breakdown in four forms: indented console text, CSV columns, JSON,
 * and tables and settings for a report. Small helpers turn one group of figures into words, and
 * the console and report functions share them, so a change of wording shows in both. NaN marks a
 * figure that was not measured; the helpers test for it and write words, an empty field or
 * nothing. Each CSV group has a heading, a fields and an empty function, which must agree on the
 * number and order of columns.
 */
#include "analysis_mode/breakdown_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis_mode/edges.h"
#include "analysis_mode/json_number.h"
#include "analysis_mode/result_format.h"
#include "analysis_mode/text_layout.h"
#include "breakdown/steady_state.h"
#include "pictures/number_format.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

// The empty fields of a row under `heading`: one comma for each of its commas.
std::string commas_of(const std::string& heading) {
  // Every heading passed here opens with a comma, so its commas equal its columns: ",a,b" gives
  // ",,", which adds two empty fields to a row. A comma inside a column's name would add a field
  // too many.
  return std::string(static_cast<std::size_t>(std::count(heading.begin(), heading.end(), ',')),
                     ',');
}

// An ordered_json keeps its keys in the order they are assigned, so mean, min and max come out in
// this order.
nlohmann::ordered_json spread(const Spread& s) {
  nlohmann::ordered_json j;
  j["mean"] = json_number(s.mean);
  j["min"] = json_number(s.min);
  j["max"] = json_number(s.max);
  return j;
}

// A figure for reading: four significant digits with an SI prefix (-2.182 µJ, 624.4 mW).
std::string si(double value, const char* unit) {
  return figure_text(value, unit);
}

// A CSV field: the exact number, or nothing where nothing was measured.
std::string csv_number(double value) {
  return std::isnan(value) ? std::string() : shortest_text(value);
}

// Whether the energy per cycle stays within the steady state's spread: true or false, and
// null (JSON) or nothing (CSV) where it cannot be told.
nlohmann::ordered_json steady_json(const SwitchBreakdown& s) {
  const SteadyState state = steady_state(s);
  if (state.verdict == SteadyState::Verdict::kUnknown) return nullptr;
  return state.verdict == SteadyState::Verdict::kSteady;
}

std::string steady_csv(const SwitchBreakdown& s) {
  switch (steady_state(s).verdict) {
    case SteadyState::Verdict::kSteady:
      return "true";
    case SteadyState::Verdict::kUnsteady:
      return "false";
    // Leaves the switch for the empty field below. Without a default label, a compiler can warn
    // when a verdict is added to the enumeration and not handled here.
    case SteadyState::Verdict::kUnknown:
      break;
  }
  return {};
}

// Indexed by the same p as kPhases and the phases arrays, so the order here must match theirs. The
// strings become parts of CSV columns and JSON keys, as in turn_on_w or terminal_turn_on_w, and
// renaming one changes the output for its readers.
constexpr const char* kKeys[kPhaseCount] = {"turn_on", "conduction", "reverse_conduction",
                                            "turn_off", "off_state"};

const char* side_title(bool low) {
  return low ? "low-side switch" : "high-side switch";
}

// Only exactly one takes the singular: "1 hard turn-on", but "0 hard turn-ons".
std::string count_of(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string verdicts(const SwitchBreakdown& s) {
  std::string out = std::to_string(s.zvs_turn_ons) + " zero-voltage, " +
                    std::to_string(s.partial_turn_ons) + " partial and " +
                    count_of(s.hard_turn_ons, "hard turn-on", "hard turn-ons");
  // The worst voltage is given only if some turn-on was partial or hard; with zero-voltage
  // turn-ons alone the phrase is left out.
  if (s.partial_turn_ons + s.hard_turn_ons > 0) {
    out += " (worst at " + si(s.worst_turn_on_voltage_v, "V") + ")";
  }
  out += ", current threshold " + si(s.current_threshold_a, "A");
  return out;
}

// "3 complete cycles from 100 µs to 130 µs at 100.0 kHz", or the words for none.
std::string span_words(const SwitchBreakdown& s) {
  // Comes first so that no start, end or frequency is printed for a span without cycles.
  if (s.cycles == 0) return "no complete switching cycle";
  return count_of(s.cycles, "complete cycle", "complete cycles") + " from " +
         time_text(s.first_cycle_start) + " to " + time_text(s.last_cycle_end) + " at " +
         si(s.switching_frequency_hz, "Hz");
}

std::string currents_words(const SwitchBreakdown& s) {
  std::string out = "turn-off current ";
  // The mean stands for the whole spread: if it is NaN, min and max are not printed either.
  if (std::isnan(s.turn_off_current_a.mean)) {
    out += "not measured";
  } else {
    out += si(s.turn_off_current_a.mean, "A") + " (" + si(s.turn_off_current_a.min, "A") + " to " +
           si(s.turn_off_current_a.max, "A") + ")";
  }
  // Peak and RMS currents are tied to complete cycles, whereas the turn-off current above is given
  // whenever it was measured.
  if (s.cycles > 0) {
    out += "; peak current " + si(s.peak_current_a, "A") + ", RMS " + si(s.rms_current_a, "A");
  }
  return out;
}

// "turn-on voltage 1.200 V (0.3000 % of the bus), -0.7 V to 3.1 V; ZVS margin 12.00 ns
// (min 10.00 ns)", with what a partial or hard turn-on leaves in the output capacitance.
std::string turn_on_words(const SwitchBreakdown& s) {
  if (std::isnan(s.turn_on_voltage_v.mean)) return "turn-on voltage not measured";
  // From here each part is added on its own test, so a voltage can appear without its percentage
  // of the bus, and the margin or the energy left can be missing alone. The mean energy also
  // decides for the charge printed beside it.
  std::string out = "turn-on voltage " + si(s.turn_on_voltage_v.mean, "V");
  if (!std::isnan(s.turn_on_voltage_percent.mean)) {
    out += " (" + format_significant(s.turn_on_voltage_percent.mean, 4) + " % of the bus)";
  }
  out += ", " + si(s.turn_on_voltage_v.min, "V") + " to " + si(s.turn_on_voltage_v.max, "V");
  if (!std::isnan(s.zvs_margin_s.mean)) {
    out += "; ZVS margin " + si(s.zvs_margin_s.mean, "s") + " (min " + si(s.zvs_margin_s.min, "s") +
           ")";
  }
  if (!std::isnan(s.energy_left_j.mean)) {
    out += "; left in the output capacitance " + si(s.charge_left_c.mean, "C") + ", " +
           si(s.energy_left_j.mean, "J") + " (max " + si(s.energy_left_j.max, "J") + ")";
  }
  return out;
}

// The terminals' split, beside the channel's, or the note that the split is at them.
std::string terminal_words(const SwitchBreakdown& s) {
  // Without the channel's own split the main phases already are the terminals' figures, so a note
  // takes the place of a second set of numbers.
  if (!s.channel) {
    return "the split is at the terminals: turn-on and turn-off include the output "
           "capacitance's charge and discharge (--coss gives the channel's own)";
  }
  std::string out = "at the terminals, per cycle:";
  for (std::size_t p = 0; p < kPhaseCount; ++p) {
    out += std::string(p == 0 ? " " : ", ") + std::string(phase_name(kPhases[p])) + " " +
           si(s.terminal_phases[p].energy_j.mean, "J");
  }
  return out + " (the output capacitance's charge and discharge included)";
}

// A share, or words for a phase that gives energy back.
std::string share_text(const PhaseFigures& f) {
  // Tested before the share, so a phase with negative energy or power reads "returns" whatever its
  // share is. Comparisons with NaN are false, so an unmeasured phase passes on to the next test
  // and gets an empty cell.
  if (f.energy_j.mean < 0.0 || f.power_w < 0.0) return "returns";
  if (std::isnan(f.share_percent)) return "";
  return percent_text(f.share_percent);
}

std::string transition_words(const DeadTime& d) {
  // Decided by the count and not by NaN, so with no transitions counted the spread is not read.
  if (d.count == 0) return "not measured";
  return time_text(d.seconds.mean) + " (" + time_text(d.seconds.min) + " to " +
         time_text(d.seconds.max) + ")";
}

std::string gate_words(const Breakdown& b) {
  return "from the gates at " + si(b.low_gate_level_v, "V") + " (low side) and " +
         si(b.high_gate_level_v, "V") + " (high side)";
}

// "45.20 µJ at 12.30 A and 400.0 V (25 °C, 2.5 Ω), measured 51.00 µJ: 1.128 times"
std::string energy_words(const EnergyComparison& e) {
  // Has to come before the test of compared, or a zero-voltage turn-on without a comparison would
  // read "not measured".
  if (e.zero_voltage) return "zero-voltage (the datasheet's E_on is a hard turn-on's)";
  if (!e.compared) return "not measured";
  std::string conditions = si(e.t_j_c, "°C");
  if (!std::isnan(e.r_g_ohm)) conditions += ", " + si(e.r_g_ohm, "Ω");
  // The ratio is tested with isfinite, which keeps out an infinite ratio as well as NaN; the
  // sentence then ends after the measured energy.
  return si(e.datasheet_j, "J") + " at " + si(e.current_a, "A") + " and " + si(e.voltage_v, "V") +
         " (" + conditions + ", scaled from " + si(e.v_supply_v, "V") +
         (e.beyond_curve ? ", past the curve's currents" : "") + "), measured " +
         si(e.measured_j, "J") +
         (std::isfinite(e.ratio) ? ": " + format_significant(e.ratio, 4) + " times" : "");
}

// Each line depends on its own group of figures, so a switch with no device figures gives an empty
// string and adds no lines to the console text.
std::string device_text(const SwitchBreakdown& s) {
  const SwitchDeviceFigures& d = s.device;
  std::string out;
  if (d.thermal) {
    out += "    junction temperature: mean " + si(d.mean_c, "°C") + ", peak " + si(d.peak_c, "°C") +
           ", ripple " + si(d.ripple_k, "K") + " (case " + si(d.case_c, "°C") + "; " +
           si(d.from_mean_loss_c, "°C") + " from the mean loss alone)\n      network " + d.network +
           "\n";
  }
  if (!d.conduction.empty()) {
    out += "    conduction from the " + d.conduction + " at " + si(d.conduction_t_j_c, "°C");
    // The step count belongs to the search for the mean junction temperature, so it is added only
    // when there is a thermal result; otherwise the line ends with the curve's temperature.
    if (d.thermal) {
      out += ", the mean junction temperature after " + std::to_string(d.steps) +
             (d.steps == 1 ? " step" : " steps") + (d.converged ? "" : " (not settled)");
    }
    out += "\n";
  }
  // A zero-voltage turn-on still gets its line, with words in place of figures. The turn-off below
  // is printed only when it was compared.
  if (d.turn_on.compared || d.turn_on.zero_voltage) {
    out += "    datasheet turn-on " + energy_words(d.turn_on) + "\n";
  }
  if (d.turn_off.compared) out += "    datasheet turn-off " + energy_words(d.turn_off) + "\n";
  if (!d.soa.empty()) out += "    safe operating area " + d.soa + "\n";
  if (!d.overrides.empty()) {
    out += "    device " + d.device + ":";
    for (std::size_t k = 0; k < d.overrides.size(); ++k) {
      out += (k > 0 ? "; " : " ") + d.overrides[k];
    }
    out += "\n";
  }
  return out;
}

// The result has one of three types: the string "zero_voltage", null when nothing was compared, or
// an object with the figures. Readers of the JSON have to tell them apart.
nlohmann::ordered_json energy_json(const EnergyComparison& e) {
  if (e.zero_voltage) return "zero_voltage";
  if (!e.compared) return nullptr;
  nlohmann::ordered_json j;
  j["current_a"] = json_number(e.current_a);
  j["voltage_v"] = json_number(e.voltage_v);
  j["datasheet_j"] = json_number(e.datasheet_j);
  j["measured_j"] = json_number(e.measured_j);
  j["ratio"] = json_number(e.ratio);
  j["v_supply_v"] = json_number(e.v_supply_v);
  j["t_j_c"] = json_number(e.t_j_c);
  j["r_g_ohm"] = json_number(e.r_g_ohm);
  j["beyond_curve"] = e.beyond_curve;
  return j;
}

// Writes into the switch's own object, so the keys stand beside its other figures. A group without
// data leaves its keys out altogether instead of setting them to null.
void device_json(const SwitchDeviceFigures& d, nlohmann::ordered_json* o) {
  if (d.thermal) {
    nlohmann::ordered_json t;
    t["mean"] = json_number(d.mean_c);
    t["peak"] = json_number(d.peak_c);
    t["ripple"] = json_number(d.ripple_k);
    (*o)["junction_temp_c"] = t;
    (*o)["junction_temp_from_mean_loss_c"] = json_number(d.from_mean_loss_c);
    (*o)["case_temp_c"] = json_number(d.case_c);
    (*o)["thermal_network"] = d.network;
    // These two describe the temperature steps behind the conduction curve, so they need both a
    // thermal result and a curve, the same condition as in device_text.
    if (!d.conduction.empty()) {
      (*o)["temperature_steps"] = d.steps;
      (*o)["temperature_settled"] = d.converged;
    }
  }
  if (!d.conduction.empty()) {
    (*o)["conduction_curve"] = d.conduction;
    (*o)["conduction_curve_temp_c"] = json_number(d.conduction_t_j_c);
  }
  // One known side is enough for the object, and energy_json fills in the other: if only the
  // turn-off was compared, turn_on is null.
  if (d.turn_on.compared || d.turn_on.zero_voltage || d.turn_off.compared) {
    nlohmann::ordered_json e;
    e["turn_on"] = energy_json(d.turn_on);
    e["turn_off"] = energy_json(d.turn_off);
    (*o)["datasheet_energy"] = e;
  }
  if (!d.soa.empty()) (*o)["safe_operating_area"] = d.soa;
  if (!d.overrides.empty()) (*o)["device_overrides"] = d.overrides;
}

}  // namespace

// Gives the low side first, then the high side, then the transitions between them. An unmeasured
// switch gets a single line, and the closing lines follow in either case.
std::string breakdown_text(const Breakdown& b) {
  std::string out;
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? b.low_side : b.high_side;
    if (!s.measured) {
      out += std::string("  breakdown, ") + side_title(low) + ": not measured\n";
      continue;
    }
    out += std::string("  breakdown, ") + side_title(low) + ": " + span_words(s) + "; " +
           verdicts(s) + "\n";
    if (s.cycles > 0) {
      TextGrid grid({"    phase", "per cycle", "min", "max", "power", "share %"});
      grid.set_min_widths({22, 10, 10, 10, 10, 8});
      // Runs one step past the phases: p from 0 to kPhaseCount - 1 gives the phase rows, and p
      // equal to kPhaseCount gives the total. The conditionals keep that last p from indexing the
      // arrays.
      for (std::size_t p = 0; p <= kPhaseCount; ++p) {
        const PhaseFigures& f = p < kPhaseCount ? s.phases[p] : s.total;
        const std::string phase = p < kPhaseCount ? std::string(phase_name(kPhases[p])) : "total";
        grid.add({"    " + phase, si(f.energy_j.mean, "J"), si(f.energy_j.min, "J"),
                  si(f.energy_j.max, "J"), si(f.power_w, "W"), share_text(f)});
      }
      out += grid.render(0);
      out += "    " + terminal_words(s) + "\n";
    }
    // Outside the test for cycles, because turn-offs and turn-ons can have figures without a
    // complete cycle; the helpers supply the words where they have none.
    out += "    " + currents_words(s) + "\n";
    out += "    " + turn_on_words(s) + "\n";
    out += device_text(s);
  }
  out += "  node transition, high side off to low side on: " +
         transition_words(b.low_on_after_high_off) +
         "; low side off to high side on: " + transition_words(b.high_on_after_low_off) +
         " (from the voltages)\n";
  // Dead times and gate levels have a meaning only when b.gates is set; the node transitions above
  // come from the voltages and are printed regardless.
  if (b.gates) {
    out += "  dead time, high side off to low side on: " + transition_words(b.high_off_to_low_on) +
           "; low side off to high side on: " + transition_words(b.low_off_to_high_on) + " (" +
           gate_words(b) + "; the turn-off currents at the gates' turn-offs)\n";
  }
  out +=
      "  the breakdown covers each switch's complete cycles; the losses above cover the whole "
      "window\n";
  return out;
}

// Opens with a comma because it is appended to other columns. With five phases it names 52
// columns, in groups of 3, 5, 5, 15, 6, 1, 6, 6 and 5, and breakdown_csv_fields has to write the
// same groups in the same order.
std::string breakdown_csv_heading() {
  std::string h = ",switch,cycles,switching_frequency_hz";
  for (const char* k : kKeys) h += std::string(",") + k + "_w";
  h += ",total_w,zvs_turn_ons,hard_turn_ons,worst_turn_on_voltage_v,turn_off_current_a";
  for (const char* k : kKeys) {
    for (const char* which : {"mean", "min", "max"}) h += std::string(",") + k + "_j_" + which;
  }
  h += ",peak_current_a,rms_current_a,current_threshold_a,first_cycle_start_s,last_cycle_end_s,"
       "steady_state";
  // The partial count stands here, apart from the zero-voltage and hard counts, and the fields
  // follow suit; moving it in one function alone would put values under the wrong names.
  h += ",partial_turn_ons";
  for (const char* which : {"mean", "min", "max"}) h += std::string(",turn_on_voltage_v_") + which;
  for (const char* which : {"mean", "min", "max"}) {
    h += std::string(",turn_on_voltage_percent_") + which;
  }
  // Not full spreads: the margin has mean and min, the charge only its mean, and the energy left
  // mean and max.
  h += ",zvs_margin_s_mean,zvs_margin_s_min,charge_left_c_mean,energy_left_j_mean,"
       "energy_left_j_max,dissipated_j";
  for (const char* k : kKeys) h += std::string(",terminal_") + k + "_w";
  return h;
}

// One row's values for breakdown_csv_heading. Every value brings its own leading comma, so an
// unmeasured figure still holds its place as an empty field. switch_name is written without quotes
// and must not contain a comma.
std::string breakdown_csv_fields(const SwitchBreakdown& s, const char* switch_name) {
  std::string f = std::string(",") + switch_name + "," + std::to_string(s.cycles) + "," +
                  csv_number(s.switching_frequency_hz);
  for (const PhaseFigures& p : s.phases) f += "," + csv_number(p.power_w);
  f += "," + csv_number(s.total.power_w) + "," + std::to_string(s.zvs_turn_ons) + "," +
       std::to_string(s.hard_turn_ons) + "," + csv_number(s.worst_turn_on_voltage_v) + "," +
       csv_number(s.turn_off_current_a.mean);
  // Energies go phase by phase, with mean, min and max together, which matches the nested loops of
  // the heading.
  for (const PhaseFigures& p : s.phases) {
    f += "," + csv_number(p.energy_j.mean) + "," + csv_number(p.energy_j.min) + "," +
         csv_number(p.energy_j.max);
  }
  f += "," + csv_number(s.peak_current_a) + "," + csv_number(s.rms_current_a) + "," +
       csv_number(s.current_threshold_a) + "," + csv_number(s.first_cycle_start) + "," +
       csv_number(s.last_cycle_end) + "," + steady_csv(s);
  f += "," + std::to_string(s.partial_turn_ons);
  // The volts come first, then the percentages, three fields each, as in the two loops of the
  // heading.
  for (const Spread* x : {&s.turn_on_voltage_v, &s.turn_on_voltage_percent}) {
    f += "," + csv_number(x->mean) + "," + csv_number(x->min) + "," + csv_number(x->max);
  }
  f += "," + csv_number(s.zvs_margin_s.mean) + "," + csv_number(s.zvs_margin_s.min) + "," +
       csv_number(s.charge_left_c.mean) + "," + csv_number(s.energy_left_j.mean) + "," +
       csv_number(s.energy_left_j.max) + "," + csv_number(s.dissipated_j);
  for (const PhaseFigures& p : s.terminal_phases) f += "," + csv_number(p.power_w);
  return f;
}

std::string breakdown_csv_empty() {
  // Derived from the heading, so a column added there is counted here without a further change.
  return commas_of(breakdown_csv_heading());
}

// Nine columns: five for temperatures, then the datasheet energy and the ratio for turn-on and for
// turn-off.
std::string device_csv_heading() {
  return ",junction_temp_mean_c,junction_temp_peak_c,junction_temp_ripple_k,"
         "junction_temp_from_mean_loss_c,case_temp_c,turn_on_datasheet_j,turn_on_ratio,"
         "turn_off_datasheet_j,turn_off_ratio";
}

std::string device_csv_fields(const SwitchBreakdown& s) {
  const SwitchDeviceFigures& d = s.device;
  // The flag decides and not the value, so a figure from a group that was not computed stays empty
  // even if it holds a number. A known figure that is NaN is emptied by csv_number.
  auto figure = [](bool known, double value) { return known ? csv_number(value) : std::string(); };
  // A zero-voltage turn-on that was not compared leaves its two fields empty here; the CSV has no
  // word for it, unlike the text and the JSON.
  return "," + figure(d.thermal, d.mean_c) + "," + figure(d.thermal, d.peak_c) + "," +
         figure(d.thermal, d.ripple_k) + "," + figure(d.thermal, d.from_mean_loss_c) + "," +
         figure(d.thermal, d.case_c) + "," + figure(d.turn_on.compared, d.turn_on.datasheet_j) +
         "," + figure(d.turn_on.compared, d.turn_on.ratio) + "," +
         figure(d.turn_off.compared, d.turn_off.datasheet_j) + "," +
         figure(d.turn_off.compared, d.turn_off.ratio);
}

std::string device_csv_empty() {
  return commas_of(device_csv_heading());
}

namespace {

// Three fields with a leading comma each, in the mean, min, max order of the timing heading.
std::string spread_fields(const Spread& s) {
  return "," + csv_number(s.mean) + "," + csv_number(s.min) + "," + csv_number(s.max);
}

}  // namespace

// Four quantities with three figures each make twelve columns. The falling transition is
// low_on_after_high_off and the rising one high_on_after_low_off, the order in which the fields
// are written.
std::string breakdown_timing_csv_heading() {
  std::string h;
  for (const char* which : {"node_transition_falling_s", "node_transition_rising_s",
                            "dead_time_high_off_to_low_on_s", "dead_time_low_off_to_high_on_s"}) {
    for (const char* figure : {"mean", "min", "max"}) h += std::string(",") + which + "_" + figure;
  }
  return h;
}

std::string breakdown_timing_csv_fields(const Breakdown& b) {
  std::string f = spread_fields(b.low_on_after_high_off.seconds) +
                  spread_fields(b.high_on_after_low_off.seconds);
  if (b.gates) {
    f += spread_fields(b.high_off_to_low_on.seconds) + spread_fields(b.low_off_to_high_on.seconds);
  } else {
    // Six commas stand for the two dead-time spreads of three fields, so the row keeps its twelve
    // columns without gates.
    f += ",,,,,,";
  }
  return f;
}

std::string breakdown_timing_csv_empty() {
  return commas_of(breakdown_timing_csv_heading());
}

// Units are part of the key names, and the values are plain SI numbers without prefixes. Both
// switches always have a key, which is null for one that was not measured, so readers can look it
// up without testing for its presence.
nlohmann::ordered_json breakdown_json(const Breakdown& b) {
  nlohmann::ordered_json j;
  j["bus_v"] = json_number(b.bus_v);
  j["on_level_v"] = json_number(b.levels.on_v);
  j["off_level_v"] = json_number(b.levels.off_v);
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? b.low_side : b.high_side;
    if (!s.measured) {
      j[low ? "low_side" : "high_side"] = nullptr;
      continue;
    }
    nlohmann::ordered_json o;
    o["cycles"] = s.cycles;
    o["switching_frequency_hz"] = json_number(s.switching_frequency_hz);
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      o[std::string(kKeys[p]) + "_w"] = json_number(s.phases[p].power_w);
    }
    o["total_w"] = json_number(s.total.power_w);
    o["zvs_turn_ons"] = s.zvs_turn_ons;
    o["partial_turn_ons"] = s.partial_turn_ons;
    o["hard_turn_ons"] = s.hard_turn_ons;
    o["worst_turn_on_voltage_v"] = json_number(s.worst_turn_on_voltage_v);
    o["turn_on_voltage_v"] = spread(s.turn_on_voltage_v);
    o["turn_on_voltage_percent"] = spread(s.turn_on_voltage_percent);
    o["zvs_margin_s"] = spread(s.zvs_margin_s);
    o["charge_left_c"] = spread(s.charge_left_c);
    o["energy_left_j"] = spread(s.energy_left_j);
    o["current_threshold_a"] = json_number(s.current_threshold_a);
    // The mean stands alone under this key, and the full spread follows under a key of its own.
    o["turn_off_current_a"] = json_number(s.turn_off_current_a.mean);
    o["turn_off_current_spread_a"] = spread(s.turn_off_current_a);
    o["peak_current_a"] = json_number(s.peak_current_a);
    o["rms_current_a"] = json_number(s.rms_current_a);
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      o[std::string(kKeys[p]) + "_j"] = spread(s.phases[p].energy_j);
    }
    o["total_j"] = spread(s.total.energy_j);
    // Tells readers whether the phases above are the channel's own. The terminal figures below are
    // written in either case, whereas the console text replaces them with a note when this is
    // false.
    o["channel"] = s.channel;
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      o["terminal_" + std::string(kKeys[p]) + "_w"] = json_number(s.terminal_phases[p].power_w);
    }
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      o["terminal_" + std::string(kKeys[p]) + "_j"] = spread(s.terminal_phases[p].energy_j);
    }
    o["dissipated_j"] = json_number(s.dissipated_j);
    o["steady_state"] = steady_json(s);
    nlohmann::ordered_json shares;
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      shares[kKeys[p]] = json_number(s.phases[p].share_percent);
    }
    o["share_percent"] = shares;
    o["conduction_corrected"] = s.conduction_corrected;
    o["first_cycle_start_s"] = json_number(s.first_cycle_start);
    o["last_cycle_end_s"] = json_number(s.last_cycle_end);
    // Adds the device keys to this same object, so their names must not repeat one already set
    // above, which would be overwritten.
    device_json(s.device, &o);
    // The list of edges is left out unless b.list_edges asks for it.
    if (b.list_edges) o["edges"] = edges_json(s);
    j[low ? "low_side" : "high_side"] = o;
  }
  nlohmann::ordered_json transition;
  transition["falling_s"] = spread(b.low_on_after_high_off.seconds);
  transition["rising_s"] = spread(b.high_on_after_low_off.seconds);
  j["node_transition"] = transition;
  // Without gates the keys gate_level_v and dead_time are absent, not null; the CSV keeps empty
  // columns in this case.
  if (b.gates) {
    nlohmann::ordered_json levels;
    levels["low_side"] = json_number(b.low_gate_level_v);
    levels["high_side"] = json_number(b.high_gate_level_v);
    j["gate_level_v"] = levels;
    nlohmann::ordered_json dead;
    dead["high_off_to_low_on_s"] = spread(b.high_off_to_low_on.seconds);
    dead["low_off_to_high_on_s"] = spread(b.low_off_to_high_on.seconds);
    j["dead_time"] = dead;
  }
  j["messages"] = b.messages;
  return j;
}

// Returns no table for a switch that was not measured, so the result holds zero, one or two
// tables, with the low side first.
std::vector<ReportTable> breakdown_report_tables(const Breakdown& b) {
  std::vector<ReportTable> tables;
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? b.low_side : b.high_side;
    if (!s.measured) continue;
    ReportTable t;
    t.title =
        std::string("Breakdown, ") + side_title(low) + ": " + span_words(s) + ", " + verdicts(s);
    // Six columns, but many rows below have fewer cells: the peak current fills two and a terminal
    // phase five. Whatever draws the table has to accept short rows.
    t.header = {"phase", "energy per cycle", "min", "max", "power", "share (%)"};
    if (s.cycles > 0) {
      for (std::size_t p = 0; p <= kPhaseCount; ++p) {
        const PhaseFigures& f = p < kPhaseCount ? s.phases[p] : s.total;
        // The heading already carries the percent sign, so a share is written as a bare number
        // here. The word "returns" and the empty text for an unknown share pass through as
        // share_text gives them.
        t.rows.push_back({p < kPhaseCount ? std::string(phase_name(kPhases[p])) : "total",
                          si(f.energy_j.mean, "J"), si(f.energy_j.min, "J"),
                          si(f.energy_j.max, "J"), si(f.power_w, "W"),
                          share_text(f).empty() || share_text(f) == "returns"
                              ? share_text(f)
                              : format_significant(f.share_percent, 4)});
      }
      if (s.channel) {
        for (std::size_t p = 0; p < kPhaseCount; ++p) {
          const PhaseFigures& f = s.terminal_phases[p];
          t.rows.push_back({std::string(phase_name(kPhases[p])) + " at the terminals",
                            si(f.energy_j.mean, "J"), si(f.energy_j.min, "J"),
                            si(f.energy_j.max, "J"), si(f.power_w, "W")});
        }
      } else {
        // The whole note goes into the second cell, since there are no separate terminal figures
        // to fill the columns.
        t.rows.push_back({"split", terminal_words(s)});
      }
    }
    if (std::isnan(s.turn_off_current_a.mean)) {
      t.rows.push_back({"turn-off current", "not measured"});
    } else {
      // Uses the columns for mean, min and max, where currents_words puts the range in brackets.
      t.rows.push_back({"turn-off current", si(s.turn_off_current_a.mean, "A"),
                        si(s.turn_off_current_a.min, "A"), si(s.turn_off_current_a.max, "A")});
    }
    if (s.cycles > 0) {
      t.rows.push_back({"peak current", si(s.peak_current_a, "A")});
      t.rows.push_back({"RMS current", si(s.rms_current_a, "A")});
    }
    t.rows.push_back({"turn-on", turn_on_words(s)});
    tables.push_back(std::move(t));
  }
  return tables;
}

// Collects the conditions behind the tables: bus voltage, switching levels, transition times and
// the span of each switch.
std::vector<ReportSetting> breakdown_report_settings(const Breakdown& b) {
  std::vector<ReportSetting> settings;
  settings.push_back({"bus", si(b.bus_v, "V") + " (the high-side drain voltage's mean)"});
  settings.push_back(
      {"levels", "on below " + si(b.levels.on_v, "V") + ", off above " + si(b.levels.off_v, "V")});
  settings.push_back({"node transition", "falling " + transition_words(b.low_on_after_high_off) +
                                             ", rising " +
                                             transition_words(b.high_on_after_low_off)});
  if (b.gates) {
    settings.push_back(
        {"dead time", "high side off to low side on " + transition_words(b.high_off_to_low_on) +
                          ", low side off to high side on " +
                          transition_words(b.low_off_to_high_on) + " (" + gate_words(b) + ")"});
  }
  // Unlike the tables, this lists both switches without testing measured; one with zero cycles
  // reads "no complete switching cycle".
  for (bool low : {true, false}) {
    const SwitchBreakdown& s = low ? b.low_side : b.high_side;
    settings.push_back({std::string("breakdown span, ") + side_title(low),
                        span_words(s) + " (the losses above cover the whole window)"});
  }
  return settings;
}

}  // namespace rerorev
