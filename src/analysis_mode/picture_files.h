// The plot (SVG) and the report (HTML) of one analysed table, written to files.
#ifndef RERO_ANALYSIS_MODE_PICTURE_FILES_H_
#define RERO_ANALYSIS_MODE_PICTURE_FILES_H_

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/safe_operating_area.h"
#include "pictures/plot.h"
#include "pictures/report.h"
#include "table_analysis/analyse.h"

namespace rerorev {

struct PictureOptions {
  std::string plot;            // --plot FILE.svg
  std::string report;          // --report FILE.html
  std::string directory;       // --plot-dir DIR: every table's pictures, named after it, in DIR
  std::optional<double> from;  // --plot-from
  std::optional<double> to;    // --plot-to
  // --soa: the switches' safe operating area, drawn on the switching trajectory.
  std::shared_ptr<const SafeOperatingArea> soa;
  bool wanted() const { return !plot.empty() || !report.empty() || !directory.empty(); }
};

struct PicturePaths {
  std::string plot;  // empty: none
  std::string report;
};

// The files for each table, in order: with one table the names given; with several (or a
// folder), each named after its table, in the folder of the name given or in the folder.
std::vector<PicturePaths> picture_paths(const std::vector<std::string>& tables,
                                        const PictureOptions& options);

// Refuses, before anything is written, a picture that is one of `inputs` (the tables and
// the control file) or that another picture names too, by what the names resolve to: the
// message, or empty when every picture is its own new file. Every input's and picture's
// identity is then added to `taken`.
std::string check_picture_paths(const std::vector<std::string>& inputs,
                                const std::vector<PicturePaths>& paths,
                                std::set<std::string>* taken);

// The pictures of one step of a stepped run: "-stepN" in each file's name, made unique
// against `taken` (inputs and every other picture), to which they are added.
PicturePaths step_picture_paths(const PicturePaths& paths, int step, std::set<std::string>* taken);

// Draws and writes the pictures of `result`. `settings` are the options shown in the
// report. Plot warnings are added to `warnings`. False with a message when a file cannot
// be written.
bool write_pictures(const TableResult& result, const PicturePaths& paths,
                    const PictureOptions& options, const std::vector<ReportSetting>& settings,
                    const std::vector<ReportTable>& tables, std::vector<std::string>* warnings,
                    std::string* error);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_PICTURE_FILES_H_
