/*
 * Turns the text of a device's JSON file into a Device. parse_device first settles what the whole
 * file depends on (syntax, the object 'switch', t_j_max) and returns false on a fault there; it
 * then runs one reader per part through read_part. A reader returns false for a part left out,
 * returns true for one it has filled, and throws FieldFault for a faulty one, which read_part
 * keeps as that part's error, so one bad part leaves the others readable. The readers share
 * helpers that check numbers and curves, and hand the field's path down so that messages can name
 * the place.
 */
#include "formats/device_file.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "formats/whole_file.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

using Json = nlohmann::json;

// A fault in one part: the field's path and what is wrong with it.
struct FieldFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Leaves through as many helpers as are on the stack, up to the catch in read_part or the one
// around t_j_max in parse_device; both put the file's path in front.
[[noreturn]] void fault(const std::string& field, const std::string& what) {
  throw FieldFault(field + ": " + what);
}

// A missing key, a null value and an `object` that is no JSON object all give nullptr, so callers
// treat them alike as left out. The pointer goes into the parsed tree and holds only as long as
// that tree does.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// The message quotes the value's own JSON text, quotes included: not a number ("hot"). What passes
// is finite, so the comparisons made on curve points later need not allow for NaN.
double number(const Json& value, const std::string& field) {
  if (!value.is_number()) fault(field, "not a number (" + value.dump() + ")");
  const double v = value.get<double>();
  if (!std::isfinite(v)) fault(field, "not a finite number");
  return v;
}

// Left out or null gives kNoFigure, a NaN, which callers must allow for; a value of another type
// is still a fault.
double optional_number(const Json& object, const char* key, const std::string& field) {
  const Json* v = member(object, key);
  return v ? number(*v, field + "." + key) : kNoFigure;
}

// An empty list passes and gives an empty vector; callers that need elements look at the size
// themselves.
std::vector<double> numbers(const Json& value, const std::string& field) {
  if (!value.is_array()) fault(field, "not a list of numbers");
  std::vector<double> out;
  for (std::size_t k = 0; k < value.size(); ++k) {
    out.push_back(number(value[k], field + "[" + std::to_string(k) + "]"));
  }
  return out;
}

// "energy" becomes "energies", "voltage" becomes "voltages". `name` must not be empty, as its last
// character is read.
std::string plural(const char* name) {
  std::string s = name;
  return s.back() == 'y' ? s.substr(0, s.size() - 1) + "ies" : s + "s";
}

// A curve [[x...], [y...]] of at least two points; `x_name`, `y_name` for the messages.
struct Curve {
  std::vector<double> x, y;
};
// On return both rows have the same length, which lets callers index `x` and `y` together. The
// order of the points is left to check_rising, because read_soa has to cut an outline before its
// order can be checked.
Curve curve(const Json& value, const std::string& field, const char* x_name, const char* y_name) {
  if (!value.is_array() || value.size() != 2) {
    fault(field,
          "not a curve: a list of two lists, the " + plural(x_name) + " and the " + plural(y_name));
  }
  Curve c{numbers(value[0], field + "[0]"), numbers(value[1], field + "[1]")};
  if (c.x.size() != c.y.size()) {
    fault(field, std::to_string(c.x.size()) + " " + plural(x_name) + " but " +
                     std::to_string(c.y.size()) + " " + plural(y_name));
  }
  if (c.x.size() < 2) fault(field, "fewer than two points");
  return c;
}

// Strict: a repeated abscissa is a fault too. Points in the message count from 1, so k = 1
// compares point 2 with point 1.
void check_rising(const Curve& c, const std::string& field, const char* x_name) {
  for (std::size_t k = 1; k < c.x.size(); ++k) {
    if (c.x[k] > c.x[k - 1]) continue;
    fault(field, std::string("the ") + x_name + " " + message_number(c.x[k]) + " at point " +
                     std::to_string(k + 1) + " is not above " + message_number(c.x[k - 1]) +
                     " at point " + std::to_string(k) + ": the points go from the lowest " +
                     x_name + " up");
  }
}

// Zero passes. The place is given as an index from 0 on the field's path, as in r_th_vector[1],
// not as a point counted from 1.
void check_not_negative(const std::vector<double>& values, const std::string& field,
                        const char* what) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values[k] >= 0) continue;
    fault(field + "[" + std::to_string(k) + "]",
          std::string("a negative ") + what + " (" + message_number(values[k]) + ")");
  }
}

// A share in % to three significant digits: "1.27 %".
std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %%", share * 100);
  return text;
}

// One part read by `read`, its fault kept as the part's error.
template <typename T, typename Read>
void read_part(const std::string& path, DevicePart<T>* part, Read read) {
  try {
    // The reader fills the value in place, so a fault halfway leaves the elements read before it
    // in `value`; a non-empty `error` is the sign not to use them.
    part->present = read(&part->value);
  } catch (const FieldFault& f) {
    // The throw skipped the assignment above. Without this line a faulty part would look like one
    // left out.
    part->present = true;
    part->error = path + ": " + f.what();
  }
}

// Picks the network from two sources, the element vectors and the step response. With both, the
// vectors stay if their worst error is at most 0.05, else the curve is fitted; with one, that one
// is used; with neither, the part counts as left out. `how` records in words which way was taken.
bool read_thermal(const Json& sw, ThermalPart* out) {
  const Json* tf = member(sw, "thermal_foster");
  if (!tf) return false;
  const std::string field = "switch.thermal_foster";
  const Json* r = member(*tf, "r_th_vector");
  const Json* tau = member(*tf, "tau_vector");
  const Json* c = member(*tf, "c_th_vector");
  const Json* graph = member(*tf, "graph_t_rthjc");
  bool vectors = false;
  // r_th_vector needs a partner: tau_vector, or c_th_vector when there is no tau_vector. If both
  // are given, c_th_vector is not looked at; r_th_vector without a partner is passed over without
  // a fault.
  if (r && (tau || c)) {
    out->network.r_k_per_w = numbers(*r, field + ".r_th_vector");
    check_not_negative(out->network.r_k_per_w, field + ".r_th_vector", "resistance");
    const char* key = tau ? "tau_vector" : "c_th_vector";
    std::vector<double> second = numbers(tau ? *tau : *c, field + "." + key);
    check_not_negative(second, field + "." + key, tau ? "time constant" : "heat capacity");
    if (second.size() != out->network.r_k_per_w.size()) {
      fault(field, std::to_string(out->network.r_k_per_w.size()) + " resistances but " +
                       std::to_string(second.size()) + " values in " + key);
    }
    // Heat capacities become time constants by tau = r * c, element by element: 0.5 K/W with 0.02
    // J/K gives 0.01 s. The size check above must come first, since this loop indexes the
    // resistances by the length of `second`.
    if (!tau) {
      for (std::size_t k = 0; k < second.size(); ++k) second[k] *= out->network.r_k_per_w[k];
    }
    out->network.tau_s = std::move(second);
    // Two empty lists get through the checks but make no network, so they count as no vectors.
    vectors = !out->network.r_k_per_w.empty();
  }
  if (graph) {
    const Curve g = curve(*graph, field + ".graph_t_rthjc", "time", "impedance");
    check_rising(g, field + ".graph_t_rthjc", "time");
    // A point at 0 s or 0 K/W is a fault here, unlike a point at 0 V in read_output_capacitance,
    // which is passed over.
    for (std::size_t k = 0; k < g.x.size(); ++k) {
      if (g.x[k] > 0 && g.y[k] > 0) continue;
      fault(field + ".graph_t_rthjc",
            "point " + std::to_string(k + 1) + " is not above 0 in time and impedance");
    }
    out->curve_t_s = g.x;
    out->curve_k_per_w = g.y;
  }
  const std::size_t points = out->curve_t_s.size();
  if (vectors && points > 0) {
    const double worst = worst_relative_error(out->network, out->curve_t_s, out->curve_k_per_w);
    if (worst <= 0.05) {
      out->how = std::to_string(out->network.r_k_per_w.size()) + " elements, within " +
                 percent(worst) + " of graph_t_rthjc";
      return true;
    }
    // The fit goes into a network of its own and then replaces the vectors. `how` gives both
    // figures: the error of the fit and the departure of the vectors it replaced.
    double fitted_worst = 0.0;
    FosterNetwork fitted;
    fit_foster(out->curve_t_s, out->curve_k_per_w, &fitted, &fitted_worst);
    out->network = std::move(fitted);
    out->how = std::to_string(out->network.r_k_per_w.size()) +
               " elements fitted to graph_t_rthjc (within " + percent(fitted_worst) +
               "): r_th_vector and tau_vector depart from it by up to " + percent(worst);
    return true;
  }
  if (vectors) {
    out->how = std::to_string(out->network.r_k_per_w.size()) + " elements";
    return true;
  }
  if (points > 0) {
    double fitted_worst = 0.0;
    fit_foster(out->curve_t_s, out->curve_k_per_w, &out->network, &fitted_worst);
    out->how = std::to_string(out->network.r_k_per_w.size()) +
               " elements fitted to graph_t_rthjc (within " + percent(fitted_worst) + ")";
    return true;
  }
  return false;
}

// Keeps the file's order, one curve per entry. A missing graph_v_i is a fault, while t_j and v_g
// may be missing and are then NaN.
bool read_channel(const Json& sw, std::vector<ChannelCurve>* out) {
  const Json* list = member(sw, "channel");
  if (!list || !list->is_array() || list->empty()) return false;
  for (std::size_t k = 0; k < list->size(); ++k) {
    const std::string field = "switch.channel[" + std::to_string(k) + "]";
    const Json& item = (*list)[k];
    const Json* graph = member(item, "graph_v_i");
    if (!graph) fault(field, "no graph_v_i");
    ChannelCurve c;
    c.t_j_c = optional_number(item, "t_j", field);
    c.v_g_v = optional_number(item, "v_g", field);
    const Curve g = curve(*graph, field + ".graph_v_i", "voltage", "current");
    check_rising(g, field + ".graph_v_i", "voltage");
    c.voltage_v = g.x;
    c.current_a = g.y;
    out->push_back(std::move(c));
  }
  return true;
}

// Serves e_on and e_off, with `key` used for the lookup and for the paths. `k` counts the file's
// entries, those passed by included, so an index in a message fits the file and may differ from
// the one in `out`.
bool read_energies(const Json& sw, const char* key, std::vector<EnergyCurve>* out) {
  const Json* list = member(sw, key);
  if (!list || !list->is_array()) return false;
  for (std::size_t k = 0; k < list->size(); ++k) {
    const std::string field = std::string("switch.") + key + "[" + std::to_string(k) + "]";
    const Json& item = (*list)[k];
    const Json* type = member(item, "dataset_type");
    // An entry whose dataset_type is missing or no string is passed by as well.
    if (!type || *type != "graph_i_e") continue;
    const Json* graph = member(item, "graph_i_e");
    if (!graph) fault(field, "no graph_i_e");
    EnergyCurve e;
    e.v_supply_v = optional_number(item, "v_supply", field);
    e.t_j_c = optional_number(item, "t_j", field);
    e.r_g_ohm = optional_number(item, "r_g", field);
    e.v_g_v = optional_number(item, "v_g", field);
    // Written as !(x > 0) so that the NaN of a missing v_supply fails too; x <= 0 would let it
    // through.
    if (!(e.v_supply_v > 0)) fault(field + ".v_supply", "no supply voltage above 0");
    const Curve g = curve(*graph, field + ".graph_i_e", "current", "energy");
    check_rising(g, field + ".graph_i_e", "current");
    check_not_negative(g.y, field + ".graph_i_e[1]", "energy");
    e.current_a = g.x;
    e.energy_j = g.y;
    out->push_back(std::move(e));
  }
  // A list with datasets of other types alone leaves `out` empty and counts as left out, not as
  // faulty.
  return !out->empty();
}

// The outline up to its highest voltage: the points after it are the vertical edge at
// the switch's largest voltage, left out.
Curve without_closing_edge(Curve c) {
  // `top` becomes the first point at the highest voltage, since > keeps the earlier of two equal
  // ones. Voltages 1, 100, 600, 590 give top = 2 and keep three points.
  std::size_t top = 0;
  for (std::size_t k = 1; k < c.x.size(); ++k) {
    if (c.x[k] > c.x[top]) top = k;
  }
  c.x.resize(top + 1);
  c.y.resize(top + 1);
  return c;
}

bool read_soa(const Json& sw, const std::string& path, std::vector<SoaCurve>* out) {
  const Json* list = member(sw, "soa");
  if (!list || !list->is_array() || list->empty()) return false;
  for (std::size_t k = 0; k < list->size(); ++k) {
    const std::string field = "switch.soa[" + std::to_string(k) + "]";
    const Json& item = (*list)[k];
    const Json* graph = member(item, "graph_i_v");
    if (!graph) fault(field, "no graph_i_v");
    SoaCurve s;
    const double pulse = optional_number(item, "time_pulse", field);
    // Null or missing leaves pulse_s at its default, which stands for DC.
    if (!std::isnan(pulse)) {
      if (!(pulse > 0)) fault(field + ".time_pulse", "not above 0");
      s.pulse_s = pulse;
    }
    // The edge is cut before the order is checked, because its falling voltages would fail
    // check_rising. A fall before the highest voltage is still caught: in 1, 0.5, 600 point 2 is
    // not above point 1.
    const Curve g = without_closing_edge(curve(*graph, field + ".graph_i_v", "voltage", "current"));
    check_rising(g, field + ".graph_i_v", "voltage");
    for (std::size_t p = 0; p < g.x.size(); ++p) {
      if (g.x[p] > 0 && g.y[p] > 0) continue;
      fault(field + ".graph_i_v", "point " + std::to_string(p + 1) +
                                      " is not above 0 in voltage and current (the area is "
                                      "read on log-log axes)");
    }
    s.area.name = path;
    s.area.name += " ";
    s.area.name += field;
    s.area.voltage_v = g.x;
    s.area.current_a = g.y;
    out->push_back(std::move(s));
  }
  return true;
}

// Looks in the root, not in 'switch', and takes the first entry of the list; later entries are not
// read.
bool read_output_capacitance(const Json& root, OutputCapacitance* out) {
  const Json* list = member(root, "c_oss");
  if (!list || !list->is_array() || list->empty()) return false;
  const std::string field = "c_oss[0].graph_v_c";
  const Json* graph = member((*list)[0], "graph_v_c");
  if (!graph) fault("c_oss[0]", "no graph_v_c");
  Curve g = curve(*graph, field, "voltage", "capacitance");
  check_rising(g, field, "voltage");
  // The point at 0 V: the curve's capacitance below its first voltage stands for it.
  std::vector<double> v, c;
  for (std::size_t k = 0; k < g.x.size(); ++k) {
    // Drops negative voltages along with 0 V: of 0, 10, 400 V the points from 10 V on are handed
    // over.
    if (g.x[k] <= 0) continue;
    v.push_back(g.x[k]);
    c.push_back(g.y[k]);
  }
  try {
    *out = OutputCapacitance::curve(std::move(v), std::move(c));
  } catch (const std::invalid_argument& e) {
    // read_part catches FieldFault alone, so an std::invalid_argument has to be turned into one
    // here, or it would leave parse_device as an exception.
    fault(field, e.what());
  }
  return true;
}

}  // namespace

bool parse_device(std::string_view text, const std::string& path, Device* device,
                  std::string* error) {
  *device = Device();
  device->path = path;
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {  // a syntax error, or a number past a double's range
    std::string what = e.what();
    // Cuts the library's tag in front of a syntax error's text. The text for a number out of range
    // has no "parse error" in it and is kept whole.
    const std::size_t at = what.find("parse error");
    *error = path + ": not a JSON file: " + (at == std::string::npos ? what : what.substr(at));
    return false;
  }
  const Json* sw = member(root, "switch");
  if (!root.is_object() || !sw || !sw->is_object()) {
    *error = path +
             ": not a device file: it holds no object 'switch' (a transistor's JSON file "
             "of the open transistor database)";
    return false;
  }
  if (const Json* name = member(root, "name"); name && name->is_string()) {
    device->name = name->get<std::string>();
  }
  // t_j_max belongs to no part and has no `error` to keep its fault in, so a bad value fails the
  // whole file; a missing one becomes NaN.
  try {
    device->t_j_max_c = optional_number(*sw, "t_j_max", "switch");
  } catch (const FieldFault& f) {
    *error = path + ": " + f.what();
    return false;
  }
  // The readers do not depend on one another, and the result is true even when parts are faulty.
  read_part(path, &device->thermal, [&](ThermalPart* t) { return read_thermal(*sw, t); });
  read_part(path, &device->channel,
            [&](std::vector<ChannelCurve>* c) { return read_channel(*sw, c); });
  read_part(path, &device->e_on,
            [&](std::vector<EnergyCurve>* e) { return read_energies(*sw, "e_on", e); });
  read_part(path, &device->e_off,
            [&](std::vector<EnergyCurve>* e) { return read_energies(*sw, "e_off", e); });
  read_part(path, &device->soa, [&](std::vector<SoaCurve>* s) { return read_soa(*sw, path, s); });
  read_part(path, &device->c_oss,
            [&](OutputCapacitance* c) { return read_output_capacitance(root, c); });
  return true;
}

// A failed read leaves `*device` as it was, whereas parse_device resets it before anything else.
// The limit handed on is 16 << 20 = 16,777,216 bytes.
bool read_device_file(const std::string& path, Device* device, std::string* error) {
  std::string content;
  if (!read_whole_file(path, kMostDeviceBytes, &content, error)) return false;
  return parse_device(content, path, device, error);
}

}  // namespace rerorev
