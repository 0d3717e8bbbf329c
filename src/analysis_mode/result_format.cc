/*
 * Turns one table's result into a text block, CSV lines, a JSON object or the report's tables. A
 * figure that was not measured is marked in each form's own way: words in text and in the report,
 * an empty field in CSV, null in JSON. The CSV heading and lines are assembled separately from the
 * same flags and parameter names, so both must be called with equal arguments and changed
 * together, or values slip under the wrong columns. One list of budget parts sets their order for
 * the CSV heading, the CSV fields and the JSON object.
 */
#include "analysis_mode/result_format.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <tuple>

#include "analysis_mode/breakdown_format.h"
#include "analysis_mode/json_number.h"
#include "analysis_mode/text_layout.h"
#include "util/shortest.h"

namespace rerorev {

// Quotes only a field holding a comma, a quote or a line break, and doubles the quotes inside: a"b
// becomes "a""b". Other text is returned unchanged.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A text field (a table's name, a message) that a spreadsheet would run as a formula
// (=, +, -, @, or a tab or CR before one) is kept as text by a leading apostrophe.
std::string csv_text(const std::string& text) {
  // The apostrophe goes on before the quoting, so that it ends up inside the quotes: -5,x becomes
  // "'-5,x". Figures do not pass through here, so a negative number stays a number.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    return csv_field("'" + text);
  }
  return csv_field(text);
}

namespace {

// JSON text is UTF-8: bytes that are not (a Latin-1 file name, a heading or a value quoted
// from a binary file) become U+FFFD rather than stopping the output.
// `indent` spaces a level, or one line with -1.
std::string json_text(const nlohmann::ordered_json& j, int indent) {
  return j.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A figure the table cannot give (a quantity left out): "not measured" in the text,
// an empty CSV field, null in JSON.
std::string text_figure(double value, bool measured, const char* unit) {
  return measured ? figure_text(value, unit) : std::string("not measured");
}

std::string text_percent(double value, bool measured) {
  return measured ? percent_text(value) + " %" : std::string("not measured");
}

// The input power, the efficiency and, with the bus current, where the input goes.
std::string budget_text(const PowerBudget& b) {
  // Without a bus current no share of the input can be given, so the whole table of parts is left
  // out.
  if (!b.measured) {
    return "  input power             not measured (no bus current, ibus)\n"
           "  efficiency              not measured\n";
  }
  std::string out = "  input power             " + figure_text(b.input_power_w, "W") +
                    " (from the bus supply into the half bridge)\n";
  out += "  efficiency              " + percent_text(b.efficiency_percent) +
         " % (load power of the input power)\n";
  TextGrid grid({"  power budget", "power", "% of input"});
  // A part that is NaN gets its words in the power column and no percentage cell.
  auto row = [&](const char* name, const BudgetPart& part) {
    if (std::isnan(part.power_w)) {
      grid.add({name, "not measured"});
    } else {
      grid.add({name, figure_text(part.power_w, "W"), percent_text(part.percent)});
    }
  };
  // The indentation of the names shows the nesting: switching and conduction are parts of the
  // switches' row.
  row("    load", b.load);
  row("    switches", b.switches);
  row("      switching", b.switching);
  row("      conduction and off state", b.switch_conduction);
  row("    rest (magnetics, rectifier, wiring)", b.rest);
  row("    total loss", b.total_loss);
  return out + grid.render(0);
}

// With no period there is no mean or range to print, so words take the place of the numbers.
std::string frequency_text(const SwitchingFrequency& f) {
  if (f.periods == 0) return "not measured (fewer than two rising edges of the switch node)";
  return figure_text(f.mean_hz, "Hz") + " (" + figure_text(f.min_hz, "Hz") + " to " +
         figure_text(f.max_hz, "Hz") + " over " + std::to_string(f.periods) +
         (f.periods == 1 ? " period" : " periods") + " of the switch node)";
}

// The load voltage's and current's ripple: a small table.
std::string ripple_text(const TableResult& r) {
  // One line replaces the table only when both ripples are missing.
  if (std::isnan(r.load_voltage_ripple.peak_to_peak) &&
      std::isnan(r.load_current_ripple.peak_to_peak)) {
    return "  ripple                  not measured\n";
  }
  TextGrid grid({"  ripple", "mean", "peak-to-peak", "RMS"});
  for (const auto& [name, ripple, unit] :
       {std::tuple{"    load voltage", &r.load_voltage_ripple, "V"},
        std::tuple{"    load current", &r.load_current_ripple, "A"}}) {
    grid.add({name, figure_text(ripple->mean, unit), figure_text(ripple->peak_to_peak, unit),
              figure_text(ripple->rms, unit)});
  }
  return grid.render(0);
}

// The flag decides, not the value: an unmeasured figure is left empty even if the field holds a
// number. csv_value below serves figures that carry NaN instead of a flag.
std::string csv_figure(double value, bool measured) {
  return measured ? shortest_text(value) : std::string();
}

nlohmann::ordered_json json_figure(double value, bool measured) {
  return measured ? json_number(value) : nlohmann::ordered_json(nullptr);
}

// The budget's parts in the order of CSV's columns and JSON's object.
struct NamedPart {
  // The key becomes part of a CSV column name and is a JSON key as it stands, so renaming one
  // changes both outputs.
  const char* key;
  const BudgetPart* part;
};

// The entries point into `b`, which has to outlive the list; passing a temporary and keeping the
// result would leave them dangling. Moving or adding an entry here changes the CSV heading, the
// CSV fields and the JSON alike.
std::vector<NamedPart> budget_parts(const PowerBudget& b) {
  return {{"load", &b.load},
          {"total_loss", &b.total_loss},
          {"switches", &b.switches},
          {"switching", &b.switching},
          {"switch_conduction", &b.switch_conduction},
          {"rest", &b.rest}};
}

// NaN (not measured) as an empty CSV field, a number as its shortest exact text.
std::string csv_value(double value) {
  return std::isnan(value) ? std::string() : shortest_text(value);
}

// JSON has no NaN, so null takes its place.
nlohmann::ordered_json json_value(double value) {
  return std::isnan(value) ? nlohmann::ordered_json(nullptr) : json_number(value);
}

// The columns after the losses (and the breakdown's): the budget, the ripple and the
// switch node's frequency.
std::string output_csv_heading() {
  // Starts with a comma because it is appended to earlier columns. The order must match
  // output_csv_fields.
  std::string h = ",input_power_w,efficiency_percent";
  // Only the keys are used here, so a default budget will do; it is a named variable because the
  // list points into it.
  PowerBudget none;
  for (const NamedPart& p : budget_parts(none))
    h += std::string(",budget_") + p.key + "_w,budget_" + p.key + "_percent";
  for (const char* which : {"load_voltage", "load_current"}) {
    // The sixth character tells the two apart: "load_voltage" has 'v' there and gets the unit v,
    // "load_current" has 'c' and gets a. The names come out as load_voltage_mean_v or
    // load_current_ripple_pp_a.
    const char* unit = which[5] == 'v' ? "v" : "a";
    for (const char* figure : {"mean", "ripple_pp", "ripple_rms"})
      h += std::string(",") + which + "_" + figure + "_" + unit;
  }
  h += ",node_frequency_hz_mean,node_frequency_hz_min,node_frequency_hz_max";
  return h;
}

// Writes one field per column of output_csv_heading, each with its comma in front: 2 for input
// power and efficiency, 12 for the six budget parts, 6 for the ripples and 3 for the frequency, 23
// in all.
std::string output_csv_fields(const TableResult& r) {
  const PowerBudget& b = r.budget;
  std::string f = "," + csv_value(b.input_power_w) + "," + csv_value(b.efficiency_percent);
  for (const NamedPart& p : budget_parts(b))
    f += "," + csv_value(p.part->power_w) + "," + csv_value(p.part->percent);
  for (const Ripple* ripple : {&r.load_voltage_ripple, &r.load_current_ripple}) {
    f += "," + csv_value(ripple->mean) + "," + csv_value(ripple->peak_to_peak) + "," +
         csv_value(ripple->rms);
  }
  f += "," + csv_value(r.frequency.mean_hz) + "," + csv_value(r.frequency.min_hz) + "," +
       csv_value(r.frequency.max_hz);
  return f;
}

// Counts the heading's commas, so a failed table's row keeps its width when columns are added.
// This works because each column brings exactly one comma and no name contains one.
std::string output_csv_empty() {
  std::string empty;
  for (char c : output_csv_heading()) {
    if (c == ',') empty += ',';
  }
  return empty;
}

// Adds its keys to the object the caller is building, in the order they are to appear. The input
// energy is given here but has no CSV column.
void add_output_json(const TableResult& r, nlohmann::ordered_json* j) {
  const PowerBudget& b = r.budget;
  (*j)["input_power_w"] = json_value(b.input_power_w);
  (*j)["input_energy_j"] = json_value(b.input_energy_j);
  (*j)["efficiency_percent"] = json_value(b.efficiency_percent);
  nlohmann::ordered_json budget;
  for (const NamedPart& p : budget_parts(b)) {
    nlohmann::ordered_json part;
    part["power_w"] = json_value(p.part->power_w);
    part["percent"] = json_value(p.part->percent);
    budget[p.key] = part;
  }
  (*j)["budget"] = budget;
  nlohmann::ordered_json ripple;
  // The unit is a suffix of the key, giving mean_v for the voltage and mean_a for the current.
  for (const auto& [key, figures, unit] :
       {std::tuple{"load_voltage", &r.load_voltage_ripple, "_v"},
        std::tuple{"load_current", &r.load_current_ripple, "_a"}}) {
    nlohmann::ordered_json o;
    o[std::string("mean") + unit] = json_value(figures->mean);
    o[std::string("peak_to_peak") + unit] = json_value(figures->peak_to_peak);
    o[std::string("rms") + unit] = json_value(figures->rms);
    ripple[key] = o;
  }
  (*j)["ripple"] = ripple;
  nlohmann::ordered_json frequency;
  // The number of periods is written even when it is 0; the three frequencies beside it are null
  // when they are NaN.
  frequency["periods"] = r.frequency.periods;
  frequency["mean"] = json_value(r.frequency.mean_hz);
  frequency["min"] = json_value(r.frequency.min_hz);
  frequency["max"] = json_value(r.frequency.max_hz);
  (*j)["node_frequency_hz"] = frequency;
}

// The percentage relates both switches' losses to the load power, so one missing quantity is
// enough to make it unmeasured.
bool percent_measured(const TableResult& r) {
  return r.low_side_measured && r.high_side_measured && r.load_measured;
}

// The result's value of each named parameter, as CSV fields after the table's: a number
// in its shortest exact form, text quoted where it must be, nothing where it has none.
std::string parameter_fields(const TableResult& r, const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    // The comma is written before the search, so a parameter the result lacks leaves an empty
    // field and later columns stay in place.
    out += ',';
    for (const Parameter& p : r.parameters) {
      // The first parameter with the name wins.
      if (p.name != name) continue;
      out += p.is_number ? shortest_text(p.number) : csv_text(p.text);
      break;
    }
  }
  return out;
}

}  // namespace

std::string text_block(const TableResult& r) {
  // A failed table has no figures to show, and its error is not reported through this text.
  if (!r.ok) return {};
  const LossFigures& f = r.figures;
  std::string out = result_name(r) + "\n";
  if (!r.parameters.empty()) {
    out += "  parameters:";
    for (std::size_t k = 0; k < r.parameters.size(); ++k) {
      const Parameter& p = r.parameters[k];
      // Numbers are given in their shortest exact form and not rounded as the figures below are
      // laid out for reading: "  parameters: a=1, b=x".
      out += (k > 0 ? ", " : " ") + p.name + "=" + (p.is_number ? shortest_text(p.number) : p.text);
    }
    out += "\n";
  }
  out += "  " + std::to_string(r.rows) + " rows; window " + time_text(r.window.from) + " to " +
         time_text(r.window.to) + "; rule " + rule_name(r.rule) + "\n";
  out += "  low-side switch loss    " + text_figure(f.low_side_loss_w, r.low_side_measured, "W") +
         "\n";
  out += "  high-side switch loss   " + text_figure(f.high_side_loss_w, r.high_side_measured, "W") +
         "\n";
  out += "  load power              " + text_figure(f.load_power_w, r.load_measured, "W") + "\n";
  out += "  switching loss          " +
         text_percent(f.switching_loss_percent, percent_measured(r)) +
         " (both switches' losses of the load power)\n";
  out += budget_text(r.budget);
  out += "  switching frequency     " + frequency_text(r.frequency) + "\n";
  out += ripple_text(r);
  // Present only when a breakdown was computed for this table.
  if (r.breakdown) out += breakdown_text(*r.breakdown);
  return out;
}

std::string csv_heading(bool breakdown, const std::vector<std::string>& parameters, bool device) {
  // The columns from `step` on, with a leading comma. The breakdown's columns come in three runs,
  // the device's between the other two, and csv_line joins its fields in the same order.
  const std::string fixed = std::string(
                                ",step,rows,from,to,rule,low_side_loss_w,high_side_loss_w,"
                                "load_power_w,switching_loss_percent") +
                            (breakdown ? breakdown_csv_heading() : std::string()) +
                            (breakdown && device ? device_csv_heading() : std::string()) +
                            (breakdown ? breakdown_timing_csv_heading() : std::string()) +
                            output_csv_heading() + ",error";
  // A parameter named as one of the results' columns ("rows", "step") is told apart, so
  // that no heading names two columns.
  std::string names;
  for (const std::string& name : parameters) {
    // Commas on both sides make the search match whole names only: "from" is found and becomes
    // "from (parameter)", while "ro" inside "from" is not. `fixed` already begins with a comma, so
    // only the closing one is added. "table" is tested apart because it is not in `fixed`.
    const bool taken = name == "table" || (fixed + ",").find("," + name + ",") != std::string::npos;
    names += "," + csv_text(taken ? name + " (parameter)" : name);
  }
  return "table" + names + fixed + "\n";
}

// Returns one or two complete lines, each ending in a newline and as wide as the heading for the
// same arguments.
std::string csv_line(const TableResult& r, bool breakdown,
                     const std::vector<std::string>& parameters, bool device) {
  const std::string device_empty = breakdown && device ? device_csv_empty() : std::string();
  // Step 0 means the run is not stepped; the field is then empty.
  const std::string step = r.step > 0 ? std::to_string(r.step) : std::string();
  const std::string table = csv_text(r.table) + parameter_fields(r, parameters);
  if (!r.ok) {
    // The run of commas stands for the empty columns from `rows` to `switching_loss_percent`. A
    // column added there needs one more comma here.
    return table + "," + step + ",,,,,,,," + (breakdown ? breakdown_csv_empty() : std::string()) +
           device_empty + (breakdown ? breakdown_timing_csv_empty() : std::string()) +
           output_csv_empty() + "," + csv_text(r.error) + "\n";
  }
  const LossFigures& f = r.figures;
  // Built once and repeated at the start of both switches' lines, so each line can be read without
  // the other.
  const std::string figures = table + "," + step + "," + std::to_string(r.rows) + "," +
                              shortest_text(r.window.from) + "," + shortest_text(r.window.to) +
                              "," + rule_name(r.rule) + "," +
                              csv_figure(f.low_side_loss_w, r.low_side_measured) + "," +
                              csv_figure(f.high_side_loss_w, r.high_side_measured) + "," +
                              csv_figure(f.load_power_w, r.load_measured) + "," +
                              csv_figure(f.switching_loss_percent, percent_measured(r));
  // A picture that could not be written: its message beside the figures.
  const std::string end = output_csv_fields(r) + "," + csv_text(r.error) + "\n";
  if (!breakdown) return figures + end;
  const std::string no_breakdown =
      breakdown_csv_empty() + device_empty + breakdown_timing_csv_empty();
  // A breakdown was asked for but this table has none: its columns stay, empty.
  if (!r.breakdown) return figures + no_breakdown + end;
  // Empty when the run has no device columns, to agree with the heading.
  auto device_fields = [&](const SwitchBreakdown& s) {
    return device ? device_csv_fields(s) : std::string();
  };
  // One line per switch measured.
  std::string lines;
  // The low side comes first. The timing fields belong to the whole breakdown, so they are the
  // same on both lines.
  if (r.breakdown->low_side.measured) {
    lines += figures + breakdown_csv_fields(r.breakdown->low_side, "low_side") +
             device_fields(r.breakdown->low_side) + breakdown_timing_csv_fields(*r.breakdown) + end;
  }
  if (r.breakdown->high_side.measured) {
    lines += figures + breakdown_csv_fields(r.breakdown->high_side, "high_side") +
             device_fields(r.breakdown->high_side) + breakdown_timing_csv_fields(*r.breakdown) +
             end;
  }
  // With neither switch measured the table still gets one line, so its loss figures and its error
  // are not lost.
  return lines.empty() ? figures + no_breakdown + end : lines;
}

// `indent` is passed to the JSON writer: with -1 the object takes a single line, which the
// one-object-per-line format depends on.
std::string json_object(const TableResult& r, int indent) {
  nlohmann::ordered_json j;
  j["table"] = r.table;
  // Left out, not null, for a result that has no step.
  if (r.step > 0) j["step"] = r.step;
  if (!r.parameters.empty()) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const Parameter& p : r.parameters) {
      if (p.is_number) {
        values[p.name] = json_number(p.number);
      } else {
        // Text goes in as it is: the JSON writer does the escaping, and a leading "=" needs no
        // apostrophe here.
        values[p.name] = p.text;
      }
    }
    j["parameters"] = values;
  }
  // A failed table gets no figure keys at all, not even as nulls, so a reader should look for
  // `error` before the figures. Warnings appear here only when there are some; a good result lists
  // them even when empty.
  if (!r.ok) {
    j["error"] = r.error;
    if (!r.warnings.empty()) j["warnings"] = r.warnings;
    return json_text(j, indent);
  }
  const LossFigures& f = r.figures;
  j["rows"] = r.rows;
  j["from"] = json_number(r.window.from);
  j["to"] = json_number(r.window.to);
  j["rule"] = rule_name(r.rule);
  // The keys stay in place with null for what was not measured, so every good result has the same
  // loss keys.
  j["low_side_loss_w"] = json_figure(f.low_side_loss_w, r.low_side_measured);
  j["high_side_loss_w"] = json_figure(f.high_side_loss_w, r.high_side_measured);
  j["load_power_w"] = json_figure(f.load_power_w, r.load_measured);
  j["switching_loss_percent"] = json_figure(f.switching_loss_percent, percent_measured(r));
  j["duration_s"] = json_number(f.duration);
  j["low_side_energy_j"] = json_figure(f.low_side_energy, r.low_side_measured);
  j["high_side_energy_j"] = json_figure(f.high_side_energy, r.high_side_measured);
  j["load_energy_j"] = json_figure(f.load_energy, r.load_measured);
  add_output_json(r, &j);
  nlohmann::ordered_json columns;
  for (std::size_t q = 0; q < quantities_read(r.columns); ++q) {
    // Column numbers count from 1; 0 means the table does not give the quantity, and its key is
    // kept with null.
    if (r.columns[q] > 0) {
      columns[kQuantityKeys[q]] = r.columns[q];
    } else {
      columns[kQuantityKeys[q]] = nullptr;
    }
  }
  j["columns"] = columns;
  if (r.breakdown) j["breakdown"] = breakdown_json(*r.breakdown);
  j["warnings"] = r.warnings;
  if (!r.error.empty()) j["error"] = r.error;  // a picture that could not be written
  return json_text(j, indent);
}

}  // namespace rerorev

namespace rerorev {

// Returns the budget and then the output table, with unrounded values left to the formatting
// helpers. Rows may have fewer cells than the header when there is nothing to put in them.
std::vector<ReportTable> output_report_tables(const TableResult& r) {
  std::vector<ReportTable> tables;
  const PowerBudget& b = r.budget;
  ReportTable budget;
  budget.header = {"", "power", "% of input"};
  if (!b.measured) {
    budget.title = "Power budget: not measured (the table holds no bus current, ibus)";
    // The switches' power does not depend on the bus current, so it is still shown, without a
    // share of an input that is unknown.
    budget.rows.push_back({"switches", figure_text(b.switches.power_w, "W")});
  } else {
    budget.title = "Power budget: input " + figure_text(b.input_power_w, "W") + ", efficiency " +
                   percent_text(b.efficiency_percent) + " %";
    for (const auto& [name, part] :
         {std::pair{"load", &b.load}, std::pair{"switches", &b.switches},
          std::pair{"switching", &b.switching},
          std::pair{"switches' conduction and off state", &b.switch_conduction},
          std::pair{"rest (magnetics, rectifier, wiring)", &b.rest},
          std::pair{"total loss", &b.total_loss}}) {
      // A single part can be missing even when the input power is known.
      if (std::isnan(part->power_w)) {
        budget.rows.push_back({name, "not measured"});
      } else {
        budget.rows.push_back({name, figure_text(part->power_w, "W"), percent_text(part->percent)});
      }
    }
  }
  tables.push_back(std::move(budget));
  ReportTable output;
  output.title = "Output ripple and switching frequency";
  output.header = {"", "mean", "peak-to-peak", "RMS"};
  for (const auto& [name, ripple, unit] :
       {std::tuple{"load voltage", &r.load_voltage_ripple, "V"},
        std::tuple{"load current", &r.load_current_ripple, "A"}}) {
    // Each ripple is judged by itself, so one can read "not measured" beside the other's figures.
    if (std::isnan(ripple->peak_to_peak)) {
      output.rows.push_back({name, "not measured"});
    } else {
      output.rows.push_back({name, figure_text(ripple->mean, unit),
                             figure_text(ripple->peak_to_peak, unit),
                             figure_text(ripple->rms, unit)});
    }
  }
  // The frequency is one sentence with its mean and range, so it fills a single cell and not the
  // three columns.
  output.rows.push_back({"switching frequency", frequency_text(r.frequency)});
  tables.push_back(std::move(output));
  return tables;
}

}  // namespace rerorev
