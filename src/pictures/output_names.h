// The files of the plots and reports when one run draws several tables: each named after
// its table (--plot and --report with several tables, --plot-dir).
#ifndef RERO_PICTURES_OUTPUT_NAMES_H_
#define RERO_PICTURES_OUTPUT_NAMES_H_

#include <functional>
#include <set>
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

// What a path names, for telling two names of one file apart (the identity by default:
// the text).
using PathKey = std::function<std::string(const std::string&)>;

// derived_output_path for each table, in order; a name whose key is taken (by an earlier
// table's picture: two tables named alike in different folders, drawn into one folder, or
// by a key in `taken`) gets "-2", "-3", ... before its extension.
std::vector<std::string> derived_output_paths(const std::vector<std::string>& table_paths,
                                              std::string_view extension, std::string_view folder,
                                              const PathKey& key = {},
                                              std::set<std::string> taken = {});

// `path` with "-stepN" before the extension of its file name (never in a folder's name):
// ("my.dir/plot", 1) is "my.dir/plot-step1", ("c/s.svg", 2) "c/s-step2.svg".
std::string step_output_path(std::string_view path, int step);

// `path` when its key is not in `taken`, else the first of "-2", "-3", ... before the
// extension of its file name that is not; the chosen key is added to `taken`.
std::string unique_output_path(const std::string& path, const PathKey& key,
                               std::set<std::string>* taken);

}  // namespace rerorev

#endif  // RERO_PICTURES_OUTPUT_NAMES_H_
