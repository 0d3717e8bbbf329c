/*
 * Builds output file names purely from text, without touching the file system. Each function first
 * splits the path at the last separator, so that dots in folder names are never taken for
 * extensions, and then works on the file name's stem. derived_output_paths chains the steps: it
 * derives a name for each table and passes it through unique_output_path, with one set of taken
 * keys carried from table to table.
 */
#include "pictures/output_names.h"

#include <set>

namespace rerorev {
namespace {

bool is_separator(char c) noexcept {
#ifdef _WIN32
  // Elsewhere a backslash is an ordinary character of a file name.
  if (c == '\\') return true;
#endif
  return c == '/';
}

// Where the file name starts (after the last separator).
std::size_t name_start(std::string_view path) noexcept {
  // The index stands one past the character looked at, so the unsigned counter can stop at 0.
  // "runs/wave.txt" gives 5.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_separator(path[i - 1])) return i;
  }
  return 0;
}

// The file name without its last extension; a leading dot is part of the name.
std::string_view stem(std::string_view name) noexcept {
  const std::size_t dot = name.rfind('.');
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
    // Reading the last character requires a folder that is not empty, which the branch guarantees.
    if (!is_separator(out.back())) out += '/';
  }
  std::string file(stem(name));
  file += extension;
  // For "plot.svg" the stem plus ".svg" is the table's own name again, so the extension is added
  // to the full name.
  if (file == name) {
    file = name;
    file += extension;
  }
  return out + file;
}

std::string step_output_path(std::string_view path, int step) {
  const std::size_t start = name_start(path);
  const std::string_view name = path.substr(start);
  const std::size_t stem_size = stem(name).size();
  std::string out(path.substr(0, start + stem_size));
  out += "-step" + std::to_string(step);
  out += name.substr(stem_size);
  return out;
}

std::string unique_output_path(const std::string& path, const PathKey& key,
                               std::set<std::string>* taken) {
  // An empty key function means that the text itself is compared.
  const auto key_of = [&key](const std::string& p) { return key ? key(p) : p; };
  std::string chosen = path;
  std::string chosen_key = key_of(chosen);
  if (taken->count(chosen_key) != 0) {
    const std::size_t start = name_start(path);
    const std::size_t stem_end = start + stem(std::string_view(path).substr(start)).size();
    // Numbers are always put into the original path, so they do not pile up as "-2-3". The key
    // must tell the numbered names apart, or the search would not end.
    for (int n = 2;; ++n) {
      chosen = path.substr(0, stem_end) + "-" + std::to_string(n) + path.substr(stem_end);
      chosen_key = key_of(chosen);
      if (taken->count(chosen_key) == 0) break;
    }
  }
  taken->insert(std::move(chosen_key));
  return chosen;
}

// The set is taken by value, so the caller's copy stays unchanged. Order matters: the first table
// keeps the plain name and later ones of the same name get the numbers.
std::vector<std::string> derived_output_paths(const std::vector<std::string>& table_paths,
                                              std::string_view extension, std::string_view folder,
                                              const PathKey& key, std::set<std::string> taken) {
  std::vector<std::string> out;
  out.reserve(table_paths.size());
  for (const std::string& table : table_paths) {
    out.push_back(unique_output_path(derived_output_path(table, extension, folder), key, &taken));
  }
  return out;
}

}  // namespace rerorev
