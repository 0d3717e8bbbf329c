/*
 * Takes one table path through loading, column resolution, window placement and integration,
 * giving one result per text table or per simulator step. analyse_table reads the first bytes to
 * settle the format and picks the text route or the trace route; both fill a TableResult's
 * waveforms and end in analyse_waveforms. A failure comes back as a result with an error text and
 * ok still false, while warnings gather beside the figures.
 */
#include "analysis/analyse.h"

#include <charconv>
#include <cmath>

#include "formats/text_table.h"
#include "model/deskew.h"
#include "platform/input_file.h"
#include "platform/processors.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

void warn_time_order(const Waveforms& w, const std::string& table,
                     std::vector<std::string>* warnings) {
  for (std::size_t k = 1; k < w.rows(); ++k) {
    // Negated rather than written as <=, so that a NaN time also counts as not increasing. With
    // times 0, 2, 2 the warning comes at k = 2 and names row 3.
    if (!(w.time[k] > w.time[k - 1])) {
      warnings->push_back(table + ": the time does not increase at row " + std::to_string(k + 1) +
                          " (" + shortest_text(w.time[k]) + " after " +
                          shortest_text(w.time[k - 1]) + ")");
      // Stops at the first such row, so a table out of order throughout yields one line instead of
      // one per row.
      return;
    }
  }
}

// Reads the signed sums, since their sign is what hints at a reversed probe; it adds text and
// changes no figure.
void warn_figures(const TableResult& r, std::vector<std::string>* warnings) {
  const LossFigures& f = r.figures;
  const std::string name = result_name(r);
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
  // The legacy rule uses one supply value for the whole window, so a drain voltage that moves
  // makes its figure doubtful. With a 400 V supply the limit is 20 V: a drain from 385 to 410 V
  // spans 25 V and warns. fabs keeps the limit positive for a negative supply.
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

}  // namespace

void analyse_waveforms(const AnalysisSettings& settings, TableResult* result) {
  const Waveforms& w = result->waveforms;
  result->rows = w.rows();
  result->rule = settings.rule;
  // Must come before front() and back() below, which are undefined on an empty vector and are
  // evaluated even when both window ends are set.
  if (w.rows() == 0) {
    result->error = result_name(*result) + ": the table holds no rows after its heading";
    return;
  }
  warn_time_order(w, result_name(*result), &result->warnings);
  // w refers to the same waveforms, so the window and the integration below see them as this call
  // leaves them; the time check has already run on the table as loaded.
  if (settings.deskew != 0) deskew_currents(result->waveforms, settings.deskew);
  result->window.from = settings.from.value_or(w.time.front());
  result->window.to = settings.to.value_or(w.time.back());
  WindowRows rows;
  std::string error;
  if (!place_window(w, result->window, &rows, &error)) {
    result->error = result_name(*result) + ": " + error;
    return;
  }
  result->figures = integrate_window(w, rows, settings.rule);
  warn_figures(*result, &result->warnings);
  // Set before the breakdown, whose messages are added as warnings and cannot turn a table with
  // figures into a failed one.
  result->ok = true;
  if (settings.breakdown) {
    Breakdown b = compute_breakdown(w, result->window, *settings.breakdown);
    for (const std::string& m : b.messages) {
      result->warnings.push_back(result_name(*result) + ": breakdown: " + m);
    }
    result->breakdown = std::move(b);
  }
}

std::string result_name(const TableResult& r) {
  return r.step > 0 ? r.table + " (step " + std::to_string(r.step) + ")" : r.table;
}

namespace {

TableResult analyse_text_table(const std::string& path, const AnalysisSettings& settings) {
  TableResult result;
  result.table = path;
  TextTable table;
  if (!table.open(path, &result.error)) return result;
  if (!resolve_columns(settings.columns, settings.defaults, table.names(), path, &result.columns,
                       &result.error)) {
    return result;
  }
  for (std::size_t q = 0; q < result.columns.size(); ++q) {
    const auto index = static_cast<std::size_t>(result.columns[q] - 1);
    if (index < table.names().size()) result.column_names[q] = table.names()[index];
  }
  if (!table.read(result.columns, &result.waveforms, &result.warnings, &result.error,
                  settings.threads > 0 ? settings.threads : available_processors())) {
    return result;
  }
  analyse_waveforms(settings, &result);
  return result;
}

// A simulator's raw file or delimited text: its traces by number or name.
std::vector<TableResult> analyse_traces(const std::string& path, const TraceList& list,
                                        const ReadOptions& read, const AnalysisSettings& settings) {
  TableResult failed;
  failed.table = path;
  ColumnIndices columns{};
  if (!resolve_columns(settings.columns, settings.defaults, list.names, path, &columns,
                       &failed.error)) {
    return {failed};
  }
  std::vector<std::size_t> wanted;
  for (std::size_t q = 0; q < columns.size(); ++q) {
    // Column numbers start at 1 and trace indices at 0: with 7 traces, column 7 becomes index 6
    // and column 8 ends the file with an error.
    if (static_cast<std::size_t>(columns[q]) > list.names.size()) {
      failed.error = path + ": column " + std::to_string(columns[q]) + " for " + kQuantityKeys[q] +
                     " lies past the file's " + std::to_string(list.names.size()) + " traces";
      return {failed};
    }
    wanted.push_back(static_cast<std::size_t>(columns[q] - 1));
  }
  std::vector<TraceData> data;
  std::vector<std::string> warnings;
  if (!read_traces(path, read, wanted, &data, &warnings, &failed.error)) {
    failed.warnings = warnings;
    return {failed};
  }
  std::vector<TableResult> results;
  for (TraceData& d : data) {
    TableResult r;
    r.table = path;
    r.step = d.step;
    r.columns = columns;
    r.warnings = warnings;
    for (std::size_t q = 0; q < columns.size(); ++q) r.column_names[q] = list.names[wanted[q]];
    // The order must match that of the columns (time, vm, vdhi, id1, id2, vload, iload), since q
    // indexes both; a swap would put one quantity's samples under another's name.
    std::vector<double>* targets[] = {&r.waveforms.time, &r.waveforms.vm,  &r.waveforms.vdhi,
                                      &r.waveforms.id1,  &r.waveforms.id2, &r.waveforms.vload,
                                      &r.waveforms.iload};
    for (std::size_t q = 0; q < columns.size() && q < d.columns.size(); ++q) {
      *targets[q] = std::move(d.columns[q]);
    }
    analyse_waveforms(settings, &r);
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
  TableResult failed;
  failed.table = path;
  // The format from the first bytes alone: a text table is then read as a stream, never
  // mapped whole.
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    failed.error = path + ": " + reason;
    return {failed};
  }
  std::string head(kDetectBytes, '\0');
  std::size_t got = 0;
  // One read may return fewer bytes than asked for, so it repeats until the buffer is full; a file
  // shorter than that leaves head cut to what arrived.
  while (got < head.size()) {
    const std::ptrdiff_t count = platform_read(file.handle, head.data() + got, head.size() - got);
    if (count <= 0) break;
    got += static_cast<std::size_t>(count);
  }
  // Both routes below take the path, not this handle, so it is closed here.
  platform_close(file.handle);
  head.resize(got);
  // Built in place: a braced list would copy the waveforms.
  std::vector<TableResult> results;
  ReadOptions read = settings.read;
  read.format = resolve_format(head, settings.read);  // found once, from these bytes
  TraceList list;
  if (read.format == InputFormat::kText) {
    results.push_back(analyse_text_table(path, settings));
  } else if (!list_traces(path, read, &list, &failed.error)) {
    results.push_back(std::move(failed));
  } else {
    results = analyse_traces(path, list, read, settings);
  }
  return results;
}

}  // namespace rerorev
