// A whole file's bytes, read-only, for the readers of the analysis mode. A regular file is
// memory-mapped where the platform allows it (its pages are read as they are touched);
// anything else (a pipe, a FIFO, a device) is read into memory, from the bytes already
// read off it onwards. The bytes stay valid while the object lives.
//
// A mapped file that another program shortens meanwhile never ends the process: a page
// past the new end reads as zeros, and changed() then tells the reader to throw away what
// it read.
#ifndef RERO_PLATFORM_MAPPED_FILE_H_
#define RERO_PLATFORM_MAPPED_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input_file.h"

namespace rerorev {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // False with "PATH: reason" ("No such file or directory", "Is a directory", ...).
  bool open(const std::string& path, std::string* error);

  // Takes over `file`, opened by open_input_file, whose first bytes `head` have already
  // been read off it (a regular file is mapped from its start whatever was read; a stream
  // goes on from there). The handle is closed here, on success or failure. Throws
  // std::bad_alloc when a stream's bytes do not fit in memory.
  // With `most` given, a regular file that cannot be mapped is read only up to `most`
  // bytes (for a reader that needs its beginning alone).
  bool adopt(const InputFile& file, const std::string& path, std::string_view head,
             std::string* error, std::size_t most = static_cast<std::size_t>(-1));

  // Asks the system to read the rest of the file ahead: the whole content will be used.
  void will_read_all() const noexcept;

  std::string_view bytes() const noexcept { return {data_, size_}; }
  // Whether bytes() holds the whole file (else its first `most` bytes).
  bool whole() const noexcept { return !cut_; }

  // Whether the file was shortened under the map or its size or time of change differs
  // from when it was opened: what was read from it may be wrong.
  bool changed() const noexcept;

 private:
  void release() noexcept;

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;      // the platform's mapping, when the bytes are mapped
  int guard_ = -1;               // the mapping's slot in the guard against shortened files
  FileHandle handle_ = kNoFile;  // kept open while mapped, to look at the file again
  std::int64_t size_seen_ = -1;
  std::int64_t changed_seen_ = 0;  // the file's time of change, in nanoseconds
  std::string buffer_;             // the bytes, when they were read instead
  bool cut_ = false;               // buffer_ holds only the file's beginning
};

// Asks the system to back [data, data + size) of fresh memory with large pages, where it
// can: filling hundreds of megabytes then takes far fewer page faults.
void prefer_huge_pages(const void* data, std::size_t size) noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_MAPPED_FILE_H_
