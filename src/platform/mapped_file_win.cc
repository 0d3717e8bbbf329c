// Windows: the file is read into memory with the C library (the readers touch every byte
// of a binary file anyway; a mapping would save the copy only).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/mapped_file.h"

namespace rerorev {

MappedFile::~MappedFile() {
  release();
}

void MappedFile::release() noexcept {
  mapping_ = nullptr;  // never set here: the bytes are always read
  data_ = nullptr;
  size_ = 0;
  buffer_.clear();
}

bool MappedFile::open(const std::string& path, std::string* error) {
  release();
  std::error_code ignored;
  if (std::filesystem::is_directory(std::filesystem::path(path), ignored)) {
    *error = path + ": Is a directory";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  char block[64 * 1024];
  for (std::size_t count; (count = std::fread(block, 1, sizeof block, file)) > 0;) {
    buffer_.append(block, count);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    buffer_.clear();
    *error = path + ": the file cannot be read";
    return false;
  }
  data_ = buffer_.data();
  size_ = buffer_.size();
  return true;
}

void MappedFile::will_read_all() const noexcept {}

void prefer_huge_pages(const void*, std::size_t) noexcept {}

}  // namespace rerorev
