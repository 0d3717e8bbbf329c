// The files of the plots and reports when one run draws several tables: each named after
// its table (--plot and --report with several tables, --plot-dir).
#ifndef RERO_PLOT_OUTPUT_NAMES_H_
#define RERO_PLOT_OUTPUT_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

namespace rerorev {

// The table's file name with its extension replaced by `extension` (".svg", ".html"), in
// `folder` when one is given, else beside the table: ("runs/wave.txt", ".svg", "") is
// "runs/wave.svg", ("runs/wave.txt", ".svg", "plots") "plots/wave.svg". A name that
// would be the table's own file name keeps the table's extension, in any folder (the
// folder may be the table's by another spelling): "plot.svg" gives "plot.svg.svg".
// Folders are separated by '/' (and by '\' on Windows).
std::string derived_output_path(std::string_view table_path, std::string_view extension,
                                std::string_view folder);

// derived_output_path for each table, in order; a name already given to an earlier table
// (two tables named alike in different folders, drawn into one folder) gets "-2", "-3", ...
// before its extension.
std::vector<std::string> derived_output_paths(const std::vector<std::string>& table_paths,
                                              std::string_view extension, std::string_view folder);

}  // namespace rerorev

#endif  // RERO_PLOT_OUTPUT_NAMES_H_
