/*
 * Settles the file names for each table's plot and report, then draws a table and writes what was
 * asked for. picture_paths gives one entry per table, in table order, and write_pictures takes one
 * such entry, where an empty name means that picture is skipped. The SVG is rendered once, even
 * when only the report is wanted, because the report is built from it. Writing stops at the first
 * file that fails, so a failed plot means no report.
 */
#include "cli/pictures.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "plot/output_names.h"
#include "plot/plot.h"

namespace rerorev {

namespace {

#ifndef RERO_VERSION
#define RERO_VERSION "unknown"
#endif

bool write_file(const std::string& path, const std::string& bytes, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int saved = errno;
  // fclose stands first in the test so that the file is closed after a short write too. It may
  // change errno, hence the saved value for a failed write.
  if (std::fclose(file) != 0 || !written) {
    *error = path + ": " + std::strerror(written ? errno : saved);
    return false;
  }
  return true;
}

std::string folder_of(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

std::vector<PicturePaths> picture_paths(const std::vector<std::string>& tables,
                                        const PictureOptions& options) {
  std::vector<PicturePaths> paths(tables.size());
  const bool named_after_tables = tables.size() > 1 || !options.directory.empty();
  auto fill = [&](const std::string& given, const char* extension,
                  std::string PicturePaths::*member) {
    if (given.empty() && options.directory.empty()) return;
    if (!named_after_tables) {
      paths[0].*member = given;
      return;
    }
    // The directory wins over the folder of the given name. Without one, two tables and
    // "out/a.svg" give the folder "out", and a bare "a.svg" gives an empty folder.
    const std::string folder = !options.directory.empty() ? options.directory : folder_of(given);
    const std::vector<std::string> names = derived_output_paths(tables, extension, folder);
    for (std::size_t i = 0; i < tables.size(); ++i) paths[i].*member = names[i];
  };
  // Called even with no plot name, since a directory alone asks for plots; a report needs its own
  // option as well.
  fill(options.plot, ".svg", &PicturePaths::plot);
  if (!options.report.empty()) fill(options.report, ".html", &PicturePaths::report);
  return paths;
}

bool write_pictures(const TableResult& result, const PicturePaths& paths,
                    const PictureOptions& options, const std::vector<ReportSetting>& settings,
                    const std::vector<ReportTable>& tables, std::vector<std::string>* warnings,
                    std::string* error) {
  if (paths.plot.empty() && paths.report.empty()) return true;
  PlotRequest request;
  request.table_name = result.table;
  request.figures = result.figures;
  request.column_names = {result.column_names[1], result.column_names[2], result.column_names[3],
                          result.column_names[4], result.column_names[5], result.column_names[6]};
  if (result.breakdown) {
    const Breakdown& b = *result.breakdown;
    request.low_side_phases = b.low_side.spans;
    request.high_side_phases = b.high_side.spans;
    // The low side's frequency is used when positive, otherwise the high side's. 20000 Hz gives a
    // period of 0.00005 s; 0.0 means no usable frequency.
    const double f = b.low_side.switching_frequency_hz > 0 ? b.low_side.switching_frequency_hz
                                                           : b.high_side.switching_frequency_hz;
    request.switching_period = f > 0 && std::isfinite(f) ? 1.0 / f : 0.0;
  }
  request.from = options.from;
  request.to = options.to;
  const Plot plot = render_plot(result.waveforms, result.window, request);
  for (const std::string& w : plot.warnings) warnings->push_back(result.table + ": plot: " + w);
  if (!paths.plot.empty() && !write_file(paths.plot, plot.svg, error)) return false;
  if (!paths.report.empty()) {
    ReportInput input;
    input.table_name = result.table;
    input.figures = request.figures;
    input.tables = tables;
    input.settings = settings;
    input.warnings = result.warnings;
    for (const std::string& w : plot.warnings) input.warnings.push_back("plot: " + w);
    input.program = std::string("rerorev ") + RERO_VERSION;
    if (!write_file(paths.report, render_report(input, plot.svg), error)) return false;
  }
  return true;
}

}  // namespace rerorev
