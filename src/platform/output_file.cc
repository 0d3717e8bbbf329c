/*
 * Names a file by its path alone, and replaces a whole file in one call by running a
 * FileReplacement through open, write and commit.
 */
#include "platform/output_file.h"

#include <filesystem>
#include <system_error>

namespace rerorev {

std::string path_identity(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path full = std::filesystem::absolute(path, ignored);
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(full, ignored);
  return "path " + (resolved.empty() ? full : resolved).lexically_normal().string();
}

bool replace_file(const std::string& path, std::string_view bytes, std::string* error) {
  FileReplacement file;
  if (!file.open(path, error)) return false;
  // A failed write is not seen here; commit returns it.
  file.write(bytes);
  return file.commit(error);
}

FileReplacement::~FileReplacement() {
  abandon();
}

}  // namespace rerorev
