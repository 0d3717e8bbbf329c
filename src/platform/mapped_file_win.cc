// Windows: the file is read into memory (the readers touch every byte of a binary file
// anyway; a mapping would save the copy only). A file another program shortens or grows
// during the read shows as a count of bytes other than its size at the open.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/mapped_file.h"

namespace rerorev {

MappedFile::~MappedFile() {
  release();
}

void MappedFile::release() noexcept {
  if (handle_ != kNoFile) platform_close(handle_);
  handle_ = kNoFile;
  mapping_ = nullptr;  // never set here: the bytes are always read
  data_ = nullptr;
  size_ = 0;
  size_seen_ = -1;
  cut_ = false;
  buffer_.clear();
}

bool MappedFile::open(const std::string& path, std::string* error) {
  release();
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  return adopt(file, path, {}, error);
}

bool MappedFile::adopt(const InputFile& file, const std::string& path, std::string_view head,
                       std::string* error, std::size_t most) {
  release();
  handle_ = file.handle;
  size_seen_ = file.size;
  if (size_seen_ < 0) most = static_cast<std::size_t>(-1);  // a stream is read once
  try {
    buffer_.assign(head.substr(0, std::min(head.size(), most)));
    char block[64 * 1024];
    while (buffer_.size() < most) {
      const std::ptrdiff_t count =
          platform_read(handle_, block, std::min(sizeof block, most - buffer_.size()));
      if (count < 0) {
        release();
        *error = path + ": the file cannot be read";
        return false;
      }
      if (count == 0) break;
      buffer_.append(block, static_cast<std::size_t>(count));
    }
  } catch (...) {
    release();
    throw;
  }
  platform_close(handle_);
  handle_ = kNoFile;
  cut_ = buffer_.size() == most && static_cast<std::int64_t>(most) < size_seen_;
  data_ = buffer_.data();
  size_ = buffer_.size();
  return true;
}

bool MappedFile::changed() const noexcept {
  return size_seen_ >= 0 && !cut_ && buffer_.size() != static_cast<std::size_t>(size_seen_);
}

void MappedFile::will_read_all() const noexcept {}

void prefer_huge_pages(const void*, std::size_t) noexcept {}

}  // namespace rerorev
