/*
 * Fills a sibling file and moves it over the target only once both the write and the close have
 * succeeded, so a failed write leaves the old target untouched.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace rerorev {

bool replace_file(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Kept before fclose, which may change errno.
  const int saved = errno;
  // Closing flushes buffered bytes, so a full disk may show only here.
  const bool closed = std::fclose(file) == 0;
  const int close_error = errno;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    *error = path + ": " + std::strerror(!written ? saved : close_error);
    return false;
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    std::remove(temporary.c_str());
    *error = path + ": " + code.message();
    return false;
  }
  return true;
}

}  // namespace rerorev
