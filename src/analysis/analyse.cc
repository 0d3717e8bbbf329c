#include "analysis/analyse.h"

#include <charconv>
#include <cmath>

#include "analysis/processors.h"
#include "analysis/text_table.h"

namespace rerorev {

namespace {

std::string number_text(double value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

void warn_time_order(const Waveforms& w, const std::string& table,
                     std::vector<std::string>* warnings) {
  for (std::size_t k = 1; k < w.rows(); ++k) {
    if (!(w.time[k] > w.time[k - 1])) {
      warnings->push_back(table + ": the time does not increase at row " + std::to_string(k + 1) +
                          " (" + number_text(w.time[k]) + " after " + number_text(w.time[k - 1]) +
                          ")");
      return;
    }
  }
}

void warn_figures(const TableResult& r, std::vector<std::string>* warnings) {
  const LossFigures& f = r.figures;
  if (f.low_side_energy < 0) {
    warnings->push_back(r.table + ": the low-side switch's summed power is negative (" +
                        number_text(f.low_side_energy) +
                        " J) before its absolute value is taken: is its current probe reversed?");
  }
  if (f.high_side_energy < 0) {
    warnings->push_back(r.table + ": the high-side switch's summed power is negative (" +
                        number_text(f.high_side_energy) +
                        " J) before its absolute value is taken: is its current probe reversed?");
  }
  if (r.rule == Rule::kLegacy && f.drain_max - f.drain_min > 0.05 * std::fabs(f.supply)) {
    warnings->push_back(r.table + ": the high-side drain voltage varies from " +
                        number_text(f.drain_min) + " to " + number_text(f.drain_max) +
                        " V over the window, more than 5 % of the supply the legacy rule takes "
                        "as constant (" +
                        number_text(f.supply) +
                        " V at the window's end); --rule trapezoid "
                        "takes each row's");
  }
}

}  // namespace

void analyse_waveforms(const AnalysisSettings& settings, TableResult* result) {
  const Waveforms& w = result->waveforms;
  result->rows = w.rows();
  result->rule = settings.rule;
  if (w.rows() == 0) {
    result->error = result->table + ": the table holds no rows after its heading";
    return;
  }
  warn_time_order(w, result->table, &result->warnings);
  result->window.from = settings.from.value_or(w.time.front());
  result->window.to = settings.to.value_or(w.time.back());
  WindowRows rows;
  std::string error;
  if (!place_window(w, result->window, &rows, &error)) {
    result->error = result->table + ": " + error;
    return;
  }
  result->figures = integrate_window(w, rows, settings.rule);
  warn_figures(*result, &result->warnings);
  result->ok = true;
}

TableResult analyse_table(const std::string& path, const AnalysisSettings& settings) {
  TableResult result;
  result.table = path;
  TextTable table;
  if (!table.open(path, &result.error)) return result;
  if (!resolve_columns(settings.columns, settings.defaults, table.names(), path, &result.columns,
                       &result.error)) {
    return result;
  }
  if (!table.read(result.columns, &result.waveforms, &result.warnings, &result.error,
                  settings.threads > 0 ? settings.threads : available_processors())) {
    return result;
  }
  analyse_waveforms(settings, &result);
  return result;
}

}  // namespace rerorev
