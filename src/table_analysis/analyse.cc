#include "table_analysis/analyse.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

#include "formats/table_input.h"
#include "model/deskew.h"
#include "model/power_waveform.h"
#include "model/task_list.h"
#include "platform/processors.h"
#include "table_analysis/device_analysis.h"
#include "table_analysis/joined.h"
#include "table_analysis/mapping_check.h"
#include "util/shortest.h"
#include "util/si_text.h"

namespace rerorev {

namespace {

// The first row whose time does not increase on the row before; the rows when none.
std::size_t first_time_fault(std::span<const double> time) noexcept {
  for (std::size_t k = 1; k < time.size(); ++k) {
    if (!(time[k] > time[k - 1])) return k;
  }
  return time.size();
}

void warn_time_order(const WaveformView& w, std::size_t k, const std::string& table,
                     std::vector<std::string>* warnings) {
  if (k >= w.rows()) return;
  warnings->push_back(table + ": the time does not increase at row " + std::to_string(k + 1) +
                      " (" + shortest_text(w.time[k]) + " after " + shortest_text(w.time[k - 1]) +
                      ")");
}

void warn_figures(const TableResult& r, bool values_finite, std::vector<std::string>* warnings) {
  const LossFigures& f = r.figures;
  const std::string name = result_name(r);
  // Finite values whose products or sums pass a double's range (--bus 1e308).
  for (auto [measured, value, what] :
       {std::tuple{r.low_side_measured, f.low_side_loss_w, "the low-side switch's loss"},
        std::tuple{r.high_side_measured, f.high_side_loss_w, "the high-side switch's loss"},
        std::tuple{r.load_measured, f.load_power_w, "the load power"}}) {
    if (!values_finite || !measured || std::isfinite(value)) continue;
    warnings->push_back(name + ": " + what + " is " + shortest_text(value) +
                        ": the powers overflow a double (are --bus and the probe factors "
                        "right?)");
  }
  if (f.low_side_energy < 0) {
    warnings->push_back(name + ": the low-side switch's summed power is negative (" +
                        shortest_text(f.low_side_energy) +
                        " J) before its absolute value is taken: is its current probe reversed?");
  }
  if (f.high_side_energy < 0) {
    warnings->push_back(name + ": the high-side switch's summed power is negative (" +
                        shortest_text(f.high_side_energy) +
                        " J) before its absolute value is taken: is its current probe reversed?");
  }
  if (r.rule == Rule::kLegacy && f.drain_max - f.drain_min > 0.05 * std::fabs(f.supply)) {
    warnings->push_back(name + ": the high-side drain voltage varies from " +
                        shortest_text(f.drain_min) + " to " + shortest_text(f.drain_max) +
                        " V over the window, more than 5 % of the supply the legacy rule takes "
                        "as constant (" +
                        shortest_text(f.supply) +
                        " V at the window's end); --rule trapezoid "
                        "takes each row's");
  }
}

const char* dimension_name(Dimension d) {
  switch (d) {
    case Dimension::kTime:
      return "a time";
    case Dimension::kVoltage:
      return "a voltage";
    case Dimension::kCurrent:
      return "a current";
    case Dimension::kPower:
      return "a power";
    case Dimension::kIndex:
      return "a sample number";
    case Dimension::kUnknown:
      break;
  }
  return "unknown";
}

// Each quantity brought to seconds, volts and amperes by its column's unit (--time-unit
// forces the time's); a column whose unit is another quantity's is called out. A time
// column whose heading names a unit that is not one of time's ("time (h)") is an error:
// its values are never taken as seconds.
bool apply_units(const AnalysisSettings& settings, bool scale, TableResult* r) {
  const auto targets = quantity_columns(&r->waveforms);
  const int read = static_cast<int>(quantities_read(r->columns));
  for (int q = 0; q < read; ++q) {
    SignalUnit& unit = r->column_units[static_cast<std::size_t>(q)];
    if (q == 0 && settings.time_exponent && scale) {
      unit = SignalUnit{Dimension::kTime, *settings.time_exponent, unit.text, "--time-unit"};
    }
    if (q == 0 && unit.dimension == Dimension::kUnknown) {
      const std::optional<std::string> named = unit_text_in_name(r->column_names[0]);
      if (named && !named->empty()) {
        r->error = result_name(*r) + ": column " + std::to_string(r->columns[0]) + " '" +
                   r->column_names[0] + "' for time is in '" + *named +
                   "', which is not a unit of time that is read (s, ms, us, ns, ps; or give "
                   "--time-unit)";
        return false;
      }
    }
    const Dimension dimension = kQuantityTable[q].dimension;
    if (unit.dimension != Dimension::kUnknown && unit.dimension != dimension) {
      r->warnings.push_back(result_name(*r) + ": column " + std::to_string(r->columns[q]) + " '" +
                            r->column_names[static_cast<std::size_t>(q)] + "' for " +
                            kQuantityKeys[q] + " is in " + unit.text + ", not " +
                            dimension_name(dimension));
      continue;
    }
    if (!scale || unit.exponent == 0) continue;
    for (double& value : *targets[static_cast<std::size_t>(q)]) {
      value = to_base_unit(value, unit.exponent);
    }
  }
  return true;
}

// --invert, --scale and --offset on each column they name.
void correct_probes(const AnalysisSettings& settings, Waveforms* w) {
  for (std::size_t q = 1; q < settings.corrections.size(); ++q) {
    const ProbeCorrection& c = settings.corrections[q];
    if (c.factor == 1 && c.offset == 0) continue;
    for (double& value : samples_of(*w, q)) value = value * c.factor + c.offset;
  }
}

// The quantities a table does not hold: zeros (the drain voltage: --bus), so that the
// rules run unchanged; the figures that need them are then marked as not measured.
void fill_missing(const AnalysisSettings& settings, TableResult* r) {
  Waveforms& w = r->waveforms;
  for (std::size_t q = 1; q < kQuantities; ++q) {  // the gates are not filled in: left out
    if (r->columns[q] != 0) continue;
    const double value = q == 2 && settings.bus ? *settings.bus : 0.0;
    samples_of(w, q).assign(w.time.size(), value);
    r->column_names[q].clear();
    r->column_units[q] = SignalUnit{};
  }
  // An optional quantity read in the time's place (one after it was given): left out.
  for (std::size_t q = kQuantities; q < static_cast<std::size_t>(kAllQuantities); ++q) {
    if (r->columns[q] != 0) continue;
    samples_of(w, q).clear();
    r->column_names[q].clear();
    r->column_units[q] = SignalUnit{};
  }
  r->drain_measured = r->columns[2] != 0 || settings.bus;
  r->low_side_measured = r->columns[3] != 0;
  r->high_side_measured = r->columns[4] != 0 && r->drain_measured;
  r->load_measured = r->columns[5] != 0 && r->columns[6] != 0;
}

void drop_unmeasured(const TableResult& r, LossFigures* f) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  if (!r.low_side_measured) f->low_side_energy = f->low_side_loss_w = none;
  if (!r.high_side_measured) f->high_side_energy = f->high_side_loss_w = none;
  if (!r.load_measured) f->load_energy = f->load_power_w = none;
  if (!r.low_side_measured || !r.high_side_measured || !r.load_measured) {
    f->switching_loss_percent = none;
  }
}

void drop_unmeasured(const TableResult& r, Breakdown* b) {
  for (auto [measured, side, name] :
       {std::tuple{r.low_side_measured, &b->low_side, "low side"},
        std::tuple{r.high_side_measured, &b->high_side, "high side"}}) {
    if (measured) continue;
    *side = SwitchBreakdown{};
    side->measured = false;
    const std::string_view prefix = name;  // a lambda cannot capture a structured binding
    std::erase_if(b->messages, [prefix](const std::string& m) { return m.rfind(prefix, 0) == 0; });
  }
  if (!r.drain_measured) {  // the node's transitions come from both switches' voltages
    const double none = std::numeric_limits<double>::quiet_NaN();
    // No bus is known, nor levels in % of it: null in JSON, never the zeros filled in.
    b->bus_v = none;
    if (!b->ok) {
      b->levels.on_v = b->levels.off_v = none;
      for (std::string& m : b->messages) {
        if (m.rfind("the bus voltage", 0) != 0) continue;
        m = "the table has no high-side drain voltage (vdhi=none): levels in % of the bus need "
            "--bus (levels in volts need none)";
      }
    }
    for (DeadTime* d : {&b->low_on_after_high_off, &b->high_on_after_low_off}) {
      d->count = 0;
      d->seconds = {none, none, none};
    }
  }
}

// A NaN or an infinity among the rows the window integrates makes every figure NaN or
// infinite: the first such row is named. Each column is searched on its own (a pass that
// may run beside the others); the first row, and in it the first quantity, is named.
struct NotFinite {
  std::array<std::size_t, kQuantities> row{};  // per quantity: the first row, or past the last
};

void add_not_finite_tasks(const WaveformView& w, const WindowRows& rows, TaskList* tasks,
                          NotFinite* found) {
  const std::span<const double> columns[] = {w.time, w.vm, w.vdhi, w.id1, w.id2, w.vload, w.iload};
  const std::size_t last = rows.end_on_row ? rows.last : std::min(rows.last + 1, w.rows() - 1);
  for (std::size_t q = 0; q < kQuantities; ++q) {
    tasks->add([column = columns[q], first = rows.first, last, row = &found->row[q]] {
      std::size_t k = first;
      while (k <= last && std::isfinite(column[k])) ++k;
      *row = k;
    });
  }
}

void warn_not_finite(const WaveformView& w, const WindowRows& rows, const NotFinite& found,
                     const std::string& name, std::vector<std::string>* warnings) {
  if (!std::isfinite(rows.to - rows.from)) {
    warnings->push_back(name + ": the window from " + shortest_text(rows.from) + " to " +
                        shortest_text(rows.to) +
                        " is not a finite length of time: the mean powers are not figures");
  }
  const std::span<const double> columns[] = {w.time, w.vm, w.vdhi, w.id1, w.id2, w.vload, w.iload};
  const auto first = std::min_element(found.row.begin(), found.row.end());
  const std::size_t last = rows.end_on_row ? rows.last : std::min(rows.last + 1, w.rows() - 1);
  if (*first > last) return;
  const auto q = static_cast<std::size_t>(first - found.row.begin());
  const std::size_t k = *first;
  warnings->push_back(name + ": row " + std::to_string(k + 1) + " of the window holds " +
                      shortest_text(columns[q][k]) + " for " + kQuantityKeys[q] +
                      ": the figures are not finite numbers");
}

// A row's time to six digits with an SI prefix, "12.3456 µs": enough to find the row.
std::string row_time(double t) {
  const int exponent = si_exponent(t);
  if (!has_si_prefix(exponent)) return message_number(t) + " s";
  const auto k = static_cast<std::size_t>((exponent - kSmallestSiExponent) / 3);
  return message_number(t / kSiScales[k]) + " " + std::string(kSiPrefixes[k]) + "s";
}

// "412 V, 3.21 A against a limit of 2.5 A": the current and its limit in one prefix; past
// the area's last voltage, where nothing is safe, that voltage.
std::string soa_point(const SafeOperatingArea& soa, double voltage_v, double current_a,
                      double limit_a) {
  const int amperes = si_exponent(std::fmax(std::fabs(current_a), std::fabs(limit_a)));
  std::string text =
      si_text(voltage_v, si_exponent(voltage_v), "V") + ", " + si_text(current_a, amperes, "A");
  if (limit_a == 0 && !soa.voltage_v.empty() && voltage_v > soa.voltage_v.back()) {
    const double last = soa.voltage_v.back();
    return text + " above the area's last voltage, " + si_text(last, si_exponent(last), "V");
  }
  return text + " against a limit of " + si_text(limit_a, amperes, "A");
}

// Each measured switch's rows of the window outside the safe operating area: how many,
// the first and the worst.
void warn_soa(const SafeOperatingArea* low, const SafeOperatingArea* high, const WaveformView& w,
              const TableResult& r, std::vector<std::string>* warnings) {
  for (auto [measured, trace, side, area] :
       {std::tuple{r.low_side_measured, low_side_power(w), "low side", low},
        std::tuple{r.high_side_measured, high_side_power(w), "high side", high}}) {
    if (!measured || !area) continue;
    const SafeOperatingArea& soa = *area;
    const SoaViolation v = check_soa(soa, trace, r.window);
    if (v.rows == 0) continue;
    std::string warning = result_name(r) + ": " + side + ": ";
    warning += v.rows == 1 ? "1 row lies" : std::to_string(v.rows) + " rows lie";
    warning += " outside the safe operating area of " + soa.name + ", ";
    warning += (v.rows == 1 ? "at " : "the first at ") + row_time(v.time_s) + " (" +
               soa_point(soa, v.voltage_v, v.current_a, v.limit_a) + ")";
    if (v.rows > 1) {
      warning += ", the worst at " + row_time(v.worst_time_s) + " (" +
                 soa_point(soa, v.worst_voltage_v, v.worst_current_a, v.worst_limit_a) + ")";
    }
    warnings->push_back(std::move(warning));
  }
}

// Each switch's rows against its device's safe operating area for its switching period
// (from the breakdown; else the window's length): the curve checked is named in the
// switch's device figures.
void warn_device_soa(const AnalysisSettings& settings, const WaveformView& w, TableResult* r) {
  const Device* devices[2] = {settings.device->low_side.get(), settings.device->high_side.get()};
  const SafeOperatingArea* areas[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    if (!devices[k] || !devices[k]->soa.usable()) continue;
    double period = r->window.to - r->window.from;
    SwitchBreakdown* s = nullptr;
    if (r->breakdown) s = k == 0 ? &r->breakdown->low_side : &r->breakdown->high_side;
    if (s && s->switching_frequency_hz > 0) period = 1.0 / s->switching_frequency_hz;
    const int chosen = soa_for_period(devices[k]->soa.value, period);
    if (chosen < 0) continue;
    const SoaCurve& curve = devices[k]->soa.value[static_cast<std::size_t>(chosen)];
    areas[k] = &curve.area;
    if (s) {
      s->device.soa = std::isinf(curve.pulse_s)
                          ? curve.area.name + " (DC)"
                          : curve.area.name + " (" +
                                si_text(curve.pulse_s, si_exponent(curve.pulse_s), "s") + " pulse)";
    }
  }
  warn_soa(areas[0], areas[1], w, *r, &r->warnings);
}

// The shifted currents only mean something where the shifted table still covers the
// window: none of it is an error, and a shift of more than a tenth of the window is
// suspect.
bool check_deskew(const WaveformView& w, const Window& window, double deskew,
                  const std::string& name, std::vector<std::string>* warnings, std::string* error) {
  const double first = w.time.front() + deskew;
  const double last = w.time.back() + deskew;
  if (!(first < window.to && last > window.from)) {
    *error = name + ": --deskew " + shortest_text(deskew) +
             " s moves the currents out of the window " + shortest_text(window.from) + " to " +
             shortest_text(window.to) + " s: no shifted row is left in it";
    return false;
  }
  if (std::fabs(deskew) > 0.1 * (window.to - window.from)) {
    warnings->push_back(name + ": --deskew " + shortest_text(deskew) +
                        " s is more than a tenth of the window (" +
                        shortest_text(window.to - window.from) + " s)");
  }
  return true;
}

// One warning for the signs that the columns are mapped to the wrong quantities.
void warn_mapping(const TableResult& r, const std::vector<std::string>& doubts,
                  std::vector<std::string>* warnings) {
  std::string warning = result_name(r) + ": the columns may be mapped wrong: ";
  for (std::size_t k = 0; k < doubts.size(); ++k) warning += (k > 0 ? "; " : "") + doubts[k];
  warnings->push_back(warning + " (rerorev --list-columns " + r.table +
                      " lists the table's columns; --columns maps them)");
}

// The switches' switching power (both turn-ons and turn-offs) from the breakdown; NaN
// without it or where a switch was not measured.
double switching_power(const TableResult& r) {
  if (!r.breakdown || !r.breakdown->ok) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (const SwitchBreakdown* s : {&r.breakdown->low_side, &r.breakdown->high_side}) {
    if (!s->measured) return std::numeric_limits<double>::quiet_NaN();
    sum += s->turn_on_w() + s->turn_off_w();
  }
  return sum;
}

// The power budget beside the losses, once the breakdown has given the switching power.
void budget_figures(const WaveformView& w, TableResult* result) {
  // The bus voltage: its own column, else the drain voltage (a constant with --bus).
  const std::span<const double> vbus = !w.vbus.empty() ? w.vbus : w.vdhi;
  result->budget = power_budget(w.time, vbus, 0.0, w.ibus, result->window, result->figures,
                                switching_power(*result));
  const std::vector<std::string> doubts =
      budget_doubts(result->budget, result->figures.load_power_w);
  if (!doubts.empty()) warn_mapping(*result, doubts, &result->warnings);
}

// The breakdown of both switches, with what a device's datasheet adds to it.
Breakdown table_breakdown(const AnalysisSettings& settings, const WaveformView& w,
                          const TableResult& result) {
  BreakdownOptions options = *settings.breakdown;
  options.threads = settings.threads;  // this table's share of the call's threads
  // With a channel curve the device's step computes the breakdown itself.
  Breakdown b = settings.device && computes_breakdown(*settings.device)
                    ? Breakdown{}
                    : compute_breakdown(w, result.window, options);
  if (settings.device) apply_device(w, result.window, options, *settings.device, &b, &b.messages);
  drop_unmeasured(result, &b);
  return b;
}

// What the passes over the window's rows give, each filled by a task of its own.
struct RowFigures {
  std::size_t time_fault = 0;
  NotFinite not_finite;
  MappingRows mapping;
  std::vector<std::string> soa_warnings;
  std::optional<Breakdown> breakdown;
};

// The passes over the rows, the longest first, so that a few threads finish together.
// Each reads the columns and writes only its own part of `out` or of `result`.
void add_row_tasks(const AnalysisSettings& settings, const WaveformView& w, const WindowRows& rows,
                   TableResult* result, RowFigures* out, TaskList* tasks) {
  const TableResult& r = *result;
  if (settings.breakdown) {
    tasks->add([&settings, w, &r, out] { out->breakdown = table_breakdown(settings, w, r); });
  }
  tasks->add([w, window = r.window, result] {
    result->frequency = switching_frequency(w.time, w.vm, window);
  });
  if (r.load_measured) {
    add_ripple_tasks(w.time, w.vload, r.window, tasks, &result->load_voltage_ripple);
    add_ripple_tasks(w.time, w.iload, r.window, tasks, &result->load_current_ripple);
  }
  add_integration_tasks(w, rows, settings.rule, tasks, &result->figures);
  add_mapping_tasks(w, rows, r.drain_measured, tasks, &out->mapping);
  add_not_finite_tasks(w, rows, tasks, &out->not_finite);
  if (settings.soa) {
    tasks->add([&settings, w, &r, out] {
      warn_soa(settings.soa.get(), settings.soa.get(), w, r, &out->soa_warnings);
    });
  }
}

// The figures of columns of equal length, wherever they are held. The passes over the
// rows run at once on the table's threads; the warnings follow in the order of the checks.
void analyse_columns(const AnalysisSettings& settings, const WaveformView& w, TableResult* result) {
  result->rows = w.rows();
  result->rule = settings.rule;
  if (w.rows() == 0) {
    result->error = result_name(*result) + ": the table holds no rows after its heading";
    return;
  }
  const int threads =
      threads_for_rows(settings.threads > 0 ? settings.threads : available_processors(), w.rows());
  const std::string name = result_name(*result);
  result->window.from = settings.from.value_or(w.time.front());
  result->window.to = settings.to.value_or(w.time.back());
  WindowRows rows;
  std::string error;
  const bool placed = place_window(w, result->window, &rows, &error);
  RowFigures found;
  TaskList tasks(threads);
  tasks.add([&w, &found] { found.time_fault = first_time_fault(w.time); });
  if (!placed) {
    tasks.run();
    warn_time_order(w, found.time_fault, name, &result->warnings);
    result->error = name + ": " + error;
    return;
  }
  // The currents are already shifted (the time is not): how far is judged on the time.
  std::vector<std::string> deskew_warnings;
  if (settings.deskew != 0 &&
      !check_deskew(w, result->window, settings.deskew, name, &deskew_warnings, &result->error)) {
    tasks.run();
    warn_time_order(w, found.time_fault, name, &result->warnings);
    return;
  }
  add_row_tasks(settings, w, rows, result, &found, &tasks);
  tasks.run();
  finish_integration(&result->figures);

  warn_time_order(w, found.time_fault, name, &result->warnings);
  result->warnings.insert(result->warnings.end(), deskew_warnings.begin(), deskew_warnings.end());
  const std::size_t warned = result->warnings.size();
  warn_not_finite(w, rows, found.not_finite, name, &result->warnings);
  drop_unmeasured(*result, &result->figures);
  warn_figures(*result, result->warnings.size() == warned, &result->warnings);
  const std::vector<std::string> doubts =
      mapping_doubts(found.mapping, result->figures, result->drain_measured);
  if (!doubts.empty()) warn_mapping(*result, doubts, &result->warnings);
  result->warnings.insert(result->warnings.end(), found.soa_warnings.begin(),
                          found.soa_warnings.end());
  result->ok = true;
  if (settings.device) {
    for (const std::string& note : settings.device->notes) {
      result->warnings.push_back(result_name(*result) + ": " + note);
    }
  }
  if (found.breakdown) {
    for (const std::string& m : found.breakdown->messages) {
      result->warnings.push_back(result_name(*result) + ": breakdown: " + m);
    }
    result->breakdown = std::move(found.breakdown);
  }
  if (settings.device && settings.device->soa && !settings.soa)
    warn_device_soa(settings, w, result);
  budget_figures(w, result);
}

}  // namespace

void analyse_waveforms(const AnalysisSettings& settings, TableResult* result) {
  // The probes corrected, then the deskew. It does not change the time, so the time order
  // is judged the same before or after it.
  correct_probes(settings, &result->waveforms);
  if (settings.deskew != 0) deskew_currents(result->waveforms, settings.deskew);
  analyse_columns(settings, result->waveforms, result);
}

void analyse_view(const AnalysisSettings& settings, const WaveformView& view, TableResult* result) {
  const std::span<const double> columns[] = {view.time, view.vm,    view.vdhi, view.id1,
                                             view.id2,  view.vload, view.iload};
  for (std::size_t q = 1; q < kQuantities; ++q) {
    if (columns[q].size() != view.time.size()) {
      result->error = result_name(*result) + ": " + kQuantityKeys[q] + " holds " +
                      std::to_string(columns[q].size()) + " values and time " +
                      std::to_string(view.time.size()) + ": every column needs one per row";
      return;
    }
  }
  for (const auto& [key, column] : {std::pair{"ibus", view.ibus}, std::pair{"vbus", view.vbus}}) {
    if (!column.empty() && column.size() != view.time.size()) {
      result->error = result_name(*result) + ": " + key + " holds " +
                      std::to_string(column.size()) + " values and time " +
                      std::to_string(view.time.size()) + ": it is left out or holds one per row";
      return;
    }
  }
  if (view.vgs1.size() != view.vgs2.size() ||
      (!view.vgs1.empty() && view.vgs1.size() != view.time.size())) {
    result->error = result_name(*result) + ": vgs1 holds " + std::to_string(view.vgs1.size()) +
                    " values, vgs2 " + std::to_string(view.vgs2.size()) + " and time " +
                    std::to_string(view.time.size()) +
                    ": the gates are both left out or hold one value per row each";
    return;
  }
  if (settings.deskew == 0) {
    analyse_columns(settings, view, result);
    return;
  }
  // The view is never written: the shifted currents are copies in the result.
  Waveforms& own = result->waveforms;
  own.id1.assign(view.id1.begin(), view.id1.end());
  own.id2.assign(view.id2.begin(), view.id2.end());
  own.iload.assign(view.iload.begin(), view.iload.end());
  own.ibus.assign(view.ibus.begin(), view.ibus.end());
  if (!own.ibus.empty()) shift_in_time(view.time, own.ibus, settings.deskew);
  shift_in_time(view.time, own.id1, settings.deskew);
  shift_in_time(view.time, own.id2, settings.deskew);
  shift_in_time(view.time, own.iload, settings.deskew);
  WaveformView shifted = view;
  shifted.id1 = own.id1;
  shifted.id2 = own.id2;
  shifted.iload = own.iload;
  shifted.ibus = own.ibus;
  analyse_columns(settings, shifted, result);
}

void analyse_read_columns(const AnalysisSettings& settings, bool in_base_units,
                          TableResult* result) {
  fill_missing(settings, result);
  if (!apply_units(settings, !in_base_units, result)) return;
  analyse_waveforms(settings, result);
}

std::string result_name(const TableResult& r) {
  return r.step > 0 ? r.table + " (step " + std::to_string(r.step) + ")" : r.table;
}

namespace {

// The traces by number or name; a text table's by its heading's words.
std::vector<TableResult> analyse_input(TableInput* input, const AnalysisSettings& settings) {
  const std::string& path = input->path();
  const bool text = input->format() == InputFormat::kText;
  if (!text && has_channel_times(input->list())) return {analyse_joined({input}, settings)};
  TableResult failed;
  failed.table = path;
  if (!input->empty_error().empty()) {
    failed.error = input->empty_error();  // before any column is looked for
    return {failed};
  }
  const std::vector<std::string>& names = input->column_names();
  ColumnIndices columns{};
  std::vector<std::string> notes;  // a number that a column's name is too
  if (!resolve_columns(settings.columns, settings.defaults, names, path, &columns, &failed.error,
                       &notes)) {
    return {failed};
  }
  if (settings.bus) columns[2] = 0;
  std::vector<std::size_t> wanted;
  for (std::size_t q = 0; q < quantities_read(columns); ++q) {
    if (columns[q] == 0) {  // left out: the time read again, replaced afterwards
      wanted.push_back(static_cast<std::size_t>(columns[0] - 1));
      continue;
    }
    if (!text && static_cast<std::size_t>(columns[q]) > names.size()) {
      failed.error = path + ": column " + std::to_string(columns[q]) + " for " + kQuantityKeys[q] +
                     " lies past the file's " + std::to_string(names.size()) + " traces";
      return {failed};
    }
    wanted.push_back(static_cast<std::size_t>(columns[q] - 1));
  }
  const int threads = settings.threads > 0 ? settings.threads : available_processors();
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  if (!read_table(input, wanted, threads, &data, &warnings, &failed.error)) {
    // A text table's warnings are those of the rows read, which are thrown away.
    if (!text) failed.warnings = std::move(warnings);
    return {failed};
  }
  std::vector<TableResult> results;
  for (ColumnData& d : data) {
    TableResult r;
    r.table = path;
    r.step = d.step;
    r.columns = columns;
    r.warnings = notes;
    r.warnings.insert(r.warnings.end(), warnings.begin(), warnings.end());
    for (std::size_t q = 0; q < wanted.size(); ++q) {
      if (wanted[q] >= names.size()) continue;
      r.column_names[q] = names[wanted[q]];
      if (text) {
        r.column_units[q] = unit_in_name(names[wanted[q]]).value_or(SignalUnit{});
      } else if (wanted[q] < input->list().units.size()) {
        r.column_units[q] = input->list().units[wanted[q]];
      }
    }
    const auto targets = quantity_columns(&r.waveforms);
    for (std::size_t q = 0; q < wanted.size() && q < d.columns.size(); ++q) {
      *targets[q] = std::move(d.columns[q]);
    }
    analyse_read_columns(settings, false, &r);
    results.push_back(std::move(r));
  }
  if (results.empty()) {
    failed.error = path + ": the file holds no points";
    return {failed};
  }
  return results;
}

}  // namespace

std::vector<TableResult> analyse_table(const std::string& path, const AnalysisSettings& settings) {
  TableInput input;
  TableResult failed;
  failed.table = path;
  if (!open_table(path, settings.read, &input, &failed.error)) return {failed};
  return analyse_input(&input, settings);
}

std::vector<TableResult> analyse_table(TableInput* input, const AnalysisSettings& settings) {
  return analyse_input(input, settings);
}

}  // namespace rerorev
