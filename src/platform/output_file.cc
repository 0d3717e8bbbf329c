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

}  // namespace rerorev
