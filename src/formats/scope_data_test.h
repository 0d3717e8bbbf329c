// Test support for the readers' checks against real captures: the shared data folder
// (RERO_SCOPE_DATA names it; by default it is looked for beside the source tree), a file's
// bytes, and every trace of a capture read as the analysis mode reads it.
#ifndef RERO_FORMATS_SCOPE_DATA_TEST_H_
#define RERO_FORMATS_SCOPE_DATA_TEST_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/formats.h"

namespace rerorev {

// The shared folder of real captures; empty when it is not here.
inline std::filesystem::path scope_data_folder() {
  if (const char* given = std::getenv("RERO_SCOPE_DATA")) return given;
  const std::filesystem::path source = RERO_SOURCE_DIR;
  for (const char* up : {"../shared/data/scope", "../../shared/data/scope"}) {
    if (std::filesystem::is_directory(source / up)) return source / up;
  }
  return {};
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lists the capture at `path` and reads all its traces: true when both succeed without a
// warning and give one table (a failure is reported to the test).
inline bool read_all(const std::filesystem::path& path, ColumnList* list,
                     std::vector<ColumnData>* data) {
  std::string error;
  std::vector<std::string> warnings;
  if (!list_columns(path.string(), {}, list, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  std::vector<std::size_t> wanted(list->names.size());
  for (std::size_t k = 0; k < wanted.size(); ++k) wanted[k] = k;
  if (!read_columns(path.string(), {}, wanted, data, &warnings, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  EXPECT_TRUE(warnings.empty());
  return data->size() == 1;
}

}  // namespace rerorev

#endif  // RERO_FORMATS_SCOPE_DATA_TEST_H_
