// The plot (SVG) and the report (HTML) of one analysed table, written to files.
#ifndef RERO_CLI_PICTURES_H_
#define RERO_CLI_PICTURES_H_

#include <optional>
#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "plot/plot.h"
#include "plot/report.h"

namespace rerorev {

struct PictureOptions {
  std::string plot;            // --plot FILE.svg
  std::string report;          // --report FILE.html
  std::string directory;       // --plot-dir DIR: every table's pictures, named after it, in DIR
  std::optional<double> from;  // --plot-from
  std::optional<double> to;    // --plot-to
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

// Draws and writes the pictures of `result`. `settings` are the options shown in the
// report. Plot warnings are added to `warnings`. False with a message when a file cannot
// be written.
bool write_pictures(const TableResult& result, const PicturePaths& paths,
                    const PictureOptions& options, const std::vector<ReportSetting>& settings,
                    const std::vector<ReportTable>& tables, std::vector<std::string>* warnings,
                    std::string* error);

}  // namespace rerorev

#endif  // RERO_CLI_PICTURES_H_
