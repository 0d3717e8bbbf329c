#include "cli/result_format.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/breakdown_format.h"
#include "cli/json_number.h"
#include "util/shortest.h"

namespace rerorev {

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
  return measured ? shortest_text(value) + " " + unit : std::string("not measured");
}

std::string csv_figure(double value, bool measured) {
  return measured ? shortest_text(value) : std::string();
}

nlohmann::ordered_json json_figure(double value, bool measured) {
  return measured ? json_number(value) : nlohmann::ordered_json(nullptr);
}

bool percent_measured(const TableResult& r) {
  return r.low_side_measured && r.high_side_measured && r.load_measured;
}

// The result's value of each named parameter, as CSV fields after the table's: a number
// in its shortest exact form, text quoted where it must be, nothing where it has none.
std::string parameter_fields(const TableResult& r, const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    out += ',';
    for (const Parameter& p : r.parameters) {
      if (p.name != name) continue;
      out += p.is_number ? shortest_text(p.number) : csv_text(p.text);
      break;
    }
  }
  return out;
}

}  // namespace

std::string text_block(const TableResult& r) {
  if (!r.ok) return {};
  const LossFigures& f = r.figures;
  std::string out = result_name(r) + "\n";
  if (!r.parameters.empty()) {
    out += "  parameters:";
    for (std::size_t k = 0; k < r.parameters.size(); ++k) {
      const Parameter& p = r.parameters[k];
      out += (k > 0 ? ", " : " ") + p.name + "=" + (p.is_number ? shortest_text(p.number) : p.text);
    }
    out += "\n";
  }
  out += "  " + std::to_string(r.rows) + " rows; window " + shortest_text(r.window.from) +
         " s to " + shortest_text(r.window.to) + " s; rule " + rule_name(r.rule) + "\n";
  out += "  low-side switch loss    " + text_figure(f.low_side_loss_w, r.low_side_measured, "W") +
         "\n";
  out += "  high-side switch loss   " + text_figure(f.high_side_loss_w, r.high_side_measured, "W") +
         "\n";
  out += "  load power              " + text_figure(f.load_power_w, r.load_measured, "W") + "\n";
  out += "  switching loss          " +
         text_figure(f.switching_loss_percent, percent_measured(r), "%") + "\n";
  if (r.breakdown) out += breakdown_text(*r.breakdown);
  return out;
}

std::string csv_heading(bool breakdown, const std::vector<std::string>& parameters, bool device) {
  std::string names;
  for (const std::string& name : parameters) names += "," + csv_text(name);
  return "table" + names +
         std::string(
             ",step,rows,from,to,rule,low_side_loss_w,high_side_loss_w,"
             "load_power_w,switching_loss_percent") +
         (breakdown ? breakdown_csv_heading() : std::string()) +
         (breakdown && device ? device_csv_heading() : std::string()) + ",error\n";
}

std::string csv_line(const TableResult& r, bool breakdown,
                     const std::vector<std::string>& parameters, bool device) {
  const std::string device_empty = breakdown && device ? device_csv_empty() : std::string();
  const std::string step = r.step > 0 ? std::to_string(r.step) : std::string();
  const std::string table = csv_text(r.table) + parameter_fields(r, parameters);
  if (!r.ok) {
    return table + "," + step + ",,,,,,,," + (breakdown ? breakdown_csv_empty() : std::string()) +
           device_empty + "," + csv_text(r.error) + "\n";
  }
  const LossFigures& f = r.figures;
  const std::string figures = table + "," + step + "," + std::to_string(r.rows) + "," +
                              shortest_text(r.window.from) + "," + shortest_text(r.window.to) +
                              "," + rule_name(r.rule) + "," +
                              csv_figure(f.low_side_loss_w, r.low_side_measured) + "," +
                              csv_figure(f.high_side_loss_w, r.high_side_measured) + "," +
                              csv_figure(f.load_power_w, r.load_measured) + "," +
                              csv_figure(f.switching_loss_percent, percent_measured(r));
  // A picture that could not be written: its message beside the figures.
  const std::string end = "," + csv_text(r.error) + "\n";
  if (!breakdown) return figures + end;
  if (!r.breakdown) return figures + breakdown_csv_empty() + device_empty + end;
  auto device_fields = [&](const SwitchBreakdown& s) {
    return device ? device_csv_fields(s) : std::string();
  };
  // One line per switch measured.
  std::string lines;
  if (r.breakdown->low_side.measured) {
    lines += figures + breakdown_csv_fields(r.breakdown->low_side, "low_side") +
             device_fields(r.breakdown->low_side) + end;
  }
  if (r.breakdown->high_side.measured) {
    lines += figures + breakdown_csv_fields(r.breakdown->high_side, "high_side") +
             device_fields(r.breakdown->high_side) + end;
  }
  return lines.empty() ? figures + breakdown_csv_empty() + device_empty + end : lines;
}

std::string json_object(const TableResult& r, int indent) {
  nlohmann::ordered_json j;
  j["table"] = r.table;
  if (r.step > 0) j["step"] = r.step;
  if (!r.parameters.empty()) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const Parameter& p : r.parameters) {
      if (p.is_number) {
        values[p.name] = json_number(p.number);
      } else {
        values[p.name] = p.text;
      }
    }
    j["parameters"] = values;
  }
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
  j["low_side_loss_w"] = json_figure(f.low_side_loss_w, r.low_side_measured);
  j["high_side_loss_w"] = json_figure(f.high_side_loss_w, r.high_side_measured);
  j["load_power_w"] = json_figure(f.load_power_w, r.load_measured);
  j["switching_loss_percent"] = json_figure(f.switching_loss_percent, percent_measured(r));
  j["duration_s"] = json_number(f.duration);
  j["low_side_energy_j"] = json_figure(f.low_side_energy, r.low_side_measured);
  j["high_side_energy_j"] = json_figure(f.high_side_energy, r.high_side_measured);
  j["load_energy_j"] = json_figure(f.load_energy, r.load_measured);
  nlohmann::ordered_json columns;
  for (std::size_t q = 0; q < quantities_read(r.columns); ++q) {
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
