/*
 * Builds output paths from table paths by cutting each at its last separator, swapping the
 * extension and joining the result to a folder; the plural form also keeps the names of one run
 * distinct.
 */
#include "plot/output_names.h"

#include <set>

namespace rerorev {
namespace {

bool is_separator(char c) noexcept {
#ifdef _WIN32
  if (c == '\\') return true;
#endif
  return c == '/';
}

// Where the file name starts (after the last separator).
std::size_t name_start(std::string_view path) noexcept {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_separator(path[i - 1])) return i;
  }
  return 0;
}

// The file name without its last extension; a leading dot is part of the name.
std::string_view stem(std::string_view name) noexcept {
  const std::size_t dot = name.rfind('.');
  // Without the test for 0, ".hidden" would have an empty stem.
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

}  // namespace

std::string derived_output_path(std::string_view table_path, std::string_view extension,
                                std::string_view folder) {
  const std::size_t start = name_start(table_path);
  const std::string_view name = table_path.substr(start);
  std::string out;
  if (folder.empty()) {
    out = table_path.substr(0, start);
  } else {
    out = folder;
    // The folder is not empty here, so back() is valid; "plots/" gets no second separator.
    if (!is_separator(out.back())) out += '/';
  }
  std::string file(stem(name));
  file += extension;
  // Compares file names, not whole paths, as two spellings of a folder cannot be told apart here.
  if (file == name) {
    file = name;
    file += extension;
  }
  return out + file;
}

std::vector<std::string> derived_output_paths(const std::vector<std::string>& table_paths,
                                              std::string_view extension, std::string_view folder) {
  std::vector<std::string> out;
  std::set<std::string> taken;
  for (const std::string& table : table_paths) {
    std::string path = derived_output_path(table, extension, folder);
    if (taken.count(path) != 0) {
      // Each derived path ends with the extension, so cutting its length is in range.
      const std::string base = path.substr(0, path.size() - extension.size());
      for (int n = 2;; ++n) {
        std::string candidate = base + "-" + std::to_string(n) + std::string(extension);
        if (taken.count(candidate) == 0) {
          path = std::move(candidate);
          break;
        }
      }
    }
    // Must come before the move below, which empties path.
    taken.insert(path);
    out.push_back(std::move(path));
  }
  return out;
}

}  // namespace rerorev
