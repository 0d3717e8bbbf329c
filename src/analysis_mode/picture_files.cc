/*
 * Decides where each table's plot and report go, and writes them. Paths are chosen for the tables,
 * then checked against the inputs and one another; the check also fills the set `taken`, which the
 * naming of a stepped run's files relies on to avoid names already claimed, so it has to come
 * before the stepping. Writing turns one result into one plot request, renders it once, and uses
 * that rendering for both the SVG and the report. An empty path means that picture is skipped
 * throughout.
 */
#include "analysis_mode/picture_files.h"

#include <cmath>
#include <filesystem>
#include <map>

#include "analysis_mode/result_format.h"
#include "breakdown/steady_state.h"
#include "pictures/output_names.h"
#include "pictures/plot.h"
#include "platform/output_file.h"

namespace rerorev {

namespace {

#ifndef RERO_VERSION
// Stands in the report's program line when the build defines no version.
#define RERO_VERSION "unknown"
#endif

// Replaced whole or not at all; a --plot-dir folder is made only for a picture written.
bool write_file(const std::string& path, const std::string& bytes, const PictureOptions& options,
                std::string* error) {
  if (!options.directory.empty()) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code failure;
    // The error code is tested, not the return value: create_directories also returns false when
    // the folder is already there, which is no failure.
    if (!folder.empty()) std::filesystem::create_directories(folder, failure);
    if (failure) {
      *error = folder.string() + ": the folder cannot be made: " + failure.message();
      return false;
    }
  }
  return replace_file(path, bytes, error);
}

// A switch's breakdown as the charts take it.
SwitchChartData chart_data(const SwitchBreakdown& s) {
  SwitchChartData d;
  d.measured = s.measured;
  for (Phase p : kPhases) {
    // The arrays are indexed by the phase's enum value, so the values of kPhases must stay within
    // their size.
    d.power_w[static_cast<std::size_t>(p)] = s.phase(p).power_w;
    d.share_percent[static_cast<std::size_t>(p)] = s.phase(p).share_percent;
  }
  d.total_w = s.total_w();
  d.channel = s.channel;
  d.cycle_start_s = s.cycle_starts_s;
  d.cycle_energy_j = s.cycle_energies_j;
  d.last_cycle_end_s = s.last_cycle_end;
  d.steady_spread_percent = steady_state(s).spread_percent;
  d.spans = s.spans;
  // Without a thermal result the junction fields keep their defaults.
  if (s.device.thermal) {
    d.junction_time_s = s.device.time_s;
    d.junction_c = s.device.temperature_c;
    d.junction_mean_c = s.device.mean_c;
    d.t_j_max_c = s.device.t_j_max_c;
  }
  return d;
}

// Empty for a bare file name such as "x.svg".
std::string folder_of(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

std::vector<PicturePaths> picture_paths(const std::vector<std::string>& tables,
                                        const PictureOptions& options) {
  std::vector<PicturePaths> paths(tables.size());
  // With --plot-dir even a single table's picture is named after the table. With several tables
  // the file name given serves only for its folder: "out/x.svg" puts the pictures in "out".
  const bool named_after_tables = tables.size() > 1 || !options.directory.empty();
  auto fill = [&](const std::string& given, const char* extension,
                  std::string PicturePaths::*member) {
    // An empty `given` still goes on when there is a folder, which is how --plot-dir alone asks
    // for pictures.
    if (given.empty() && options.directory.empty()) return;
    if (!named_after_tables) {
      paths[0].*member = given;
      return;
    }
    // --plot-dir wins over the folder in the name given.
    const std::string folder = !options.directory.empty() ? options.directory : folder_of(given);
    const std::vector<std::string> names =
        derived_output_paths(tables, extension, folder, file_identity);
    for (std::size_t i = 0; i < tables.size(); ++i) paths[i].*member = names[i];
  };
  // The plot is filled for --plot-dir alone, the report only when --report is given: a folder by
  // itself yields SVG files and no HTML.
  fill(options.plot, ".svg", &PicturePaths::plot);
  if (!options.report.empty()) fill(options.report, ".html", &PicturePaths::report);
  return paths;
}

std::string check_picture_paths(const std::vector<std::string>& inputs,
                                const std::vector<PicturePaths>& paths,
                                std::set<std::string>* taken) {
  std::map<std::string, std::string> input_of;
  // Inputs that resolve to the same file share one entry, under the first name given; repeating an
  // input is no error here.
  for (const std::string& input : inputs) input_of.emplace(file_identity(input), input);
  std::map<std::string, std::string> output_of;
  for (const PicturePaths& p : paths) {
    for (const std::string* path : {&p.plot, &p.report}) {
      if (path->empty()) continue;
      const std::string key = file_identity(*path);
      if (const auto input = input_of.find(key); input != input_of.end()) {
        return "the picture '" + *path + "' would replace the input '" + input->second + "'";
      }
      if (const auto other = output_of.find(key); other != output_of.end()) {
        // The same spelling twice and two spellings of one file get different messages, since in
        // the second case the clash cannot be seen from the names.
        return other->second == *path
                   ? "'" + *path + "' is named for two pictures"
                   : "the pictures '" + other->second + "' and '" + *path + "' are one file";
      }
      output_of.emplace(key, *path);
    }
  }
  // By name too: a picture written by then has another file identity than its name had.
  for (const auto& [key, name] : input_of) taken->insert({key, path_identity(name)});
  for (const auto& [key, name] : output_of) taken->insert({key, path_identity(name)});
  // Reached only when no picture clashes, so a refused set of paths leaves `taken` as it was.
  return {};
}

PicturePaths step_picture_paths(const PicturePaths& paths, int step, std::set<std::string>* taken) {
  PicturePaths stepped;
  // Pointers, so that one loop body reads each original path and fills its stepped counterpart.
  for (auto [from, to] :
       {std::pair{&paths.plot, &stepped.plot}, std::pair{&paths.report, &stepped.report}}) {
    if (from->empty()) continue;
    // Taken by name, or by the file it names now: the pictures are written as the tables
    // finish, so another table's picture may stand there already under the name reserved
    // for it.
    for (;;) {
      *to = unique_output_path(step_output_path(*from, step), path_identity, taken);
      // The insert claims the file the name resolves to. If it fails, the file is claimed already
      // and the loop asks for another name, unless both identities are equal: then the entry found
      // is the name's own reservation and not a clash.
      if (taken->insert(file_identity(*to)).second || file_identity(*to) == path_identity(*to)) {
        break;
      }
    }
  }
  return stepped;
}

bool write_pictures(const TableResult& result, const PicturePaths& paths,
                    const PictureOptions& options, const std::vector<ReportSetting>& settings,
                    const std::vector<ReportTable>& tables, std::vector<std::string>* warnings,
                    std::string* error) {
  // Nothing is rendered when no picture is wanted, so no plot warnings arise either.
  if (paths.plot.empty() && paths.report.empty()) return true;
  PlotRequest request;
  request.table_name = result_name(result);  // with its step: two steps' plots differ
  request.figures = result.figures;
  request.column_names = {result.column_names[1], result.column_names[2], result.column_names[3],
                          result.column_names[4], result.column_names[5], result.column_names[6]};
  // `q` counts as result.columns does, where entry 0 is skipped, while left_out starts at 0: q = 1
  // fills left_out[0]. Quantity 2 goes by drain_measured instead of its column number; for the
  // others a column number of 0 means left out.
  for (std::size_t q = 1; q <= request.left_out.size(); ++q) {
    request.left_out[q - 1] = q == 2 ? !result.drain_measured : result.columns[q] == 0;
  }
  if (result.breakdown) {
    const Breakdown& b = *result.breakdown;
    request.low_side_phases = b.low_side.spans;
    request.high_side_phases = b.high_side.spans;
    // The low side's frequency comes first, the high side's when that is zero or NaN. A period of
    // 0 stands for no usable frequency; 100 kHz gives 1e-5 s.
    const double f = b.low_side.switching_frequency_hz > 0 ? b.low_side.switching_frequency_hz
                                                           : b.high_side.switching_frequency_hz;
    request.switching_period = f > 0 && std::isfinite(f) ? 1.0 / f : 0.0;
    // The phase spans above are passed on even when the breakdown is not ok; the charts need it to
    // be.
    if (b.ok) {
      ChartRequest charts;
      charts.low_side = chart_data(b.low_side);
      charts.high_side = chart_data(b.high_side);
      // A borrowed pointer, null without --soa: `options` has to stay alive until the plot is
      // rendered.
      charts.soa = options.soa.get();
      request.charts = std::move(charts);
    }
  }
  request.from = options.from;
  request.to = options.to;
  const Plot plot = render_plot(result.waveforms, result.window, request);
  for (const std::string& w : plot.warnings)
    warnings->push_back(result_name(result) + ": plot: " + w);
  // A plot that cannot be written ends the call before the report is tried.
  if (!paths.plot.empty() && !write_file(paths.plot, plot.svg, options, error)) return false;
  if (!paths.report.empty()) {
    ReportInput input;
    input.table_name = request.table_name;
    input.figures = request.figures;
    input.tables = tables;
    input.budget = output_report_tables(result);
    input.charts = plot.charts;
    input.settings = settings;
    // The report lists the analysis's own warnings first, then the plot's with a prefix to tell
    // them apart.
    input.warnings = result.warnings;
    for (const std::string& w : plot.warnings) input.warnings.push_back("plot: " + w);
    input.program = std::string("rerorev ") + RERO_VERSION;
    if (!write_file(paths.report, render_report(input, plot.panels), options, error)) return false;
  }
  return true;
}

}  // namespace rerorev
