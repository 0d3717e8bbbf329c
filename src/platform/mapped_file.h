// A whole file's bytes, read-only, for the readers of the analysis mode. A regular file is
// memory-mapped where the platform allows it (its pages are read as they are touched);
// anything else (a pipe, a device) is read into memory. The bytes stay valid while the
// object lives; a file shortened by another program meanwhile is not guarded against.
#ifndef RERO_PLATFORM_MAPPED_FILE_H_
#define RERO_PLATFORM_MAPPED_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace rerorev {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // False with "PATH: reason" ("No such file or directory", "Is a directory", ...).
  bool open(const std::string& path, std::string* error);

  // Asks the system to read the rest of the file ahead: the whole content will be used.
  void will_read_all() const noexcept;

  std::string_view bytes() const noexcept { return {data_, size_}; }

 private:
  void release() noexcept;

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;  // the platform's mapping, when the bytes are mapped
  std::string buffer_;       // the bytes, when they were read instead
};

// Asks the system to back [data, data + size) of fresh memory with large pages, where it
// can: filling hundreds of megabytes then takes far fewer page faults.
void prefer_huge_pages(const void* data, std::size_t size) noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_MAPPED_FILE_H_
