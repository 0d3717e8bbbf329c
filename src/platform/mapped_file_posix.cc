// POSIX: mmap(2) for regular files, read(2) into memory for the rest.
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/mapped_file.h"

namespace rerorev {

namespace {

bool fail(const std::string& path, int number, std::string* error) {
  *error = path + ": " + std::strerror(number);
  return false;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

MappedFile::~MappedFile() {
  release();
}

void MappedFile::release() noexcept {
  if (mapping_ != nullptr) munmap(mapping_, size_);
  mapping_ = nullptr;
  data_ = nullptr;
  size_ = 0;
  buffer_.clear();
}

bool MappedFile::open(const std::string& path, std::string* error) {
  release();
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(path, errno, error);
  Descriptor file(fd);
  struct stat info;
  if (fstat(fd, &info) != 0) return fail(path, errno, error);
  if (S_ISDIR(info.st_mode)) return fail(path, EISDIR, error);
  if (S_ISREG(info.st_mode)) {
    if (info.st_size == 0) return true;
    if (static_cast<unsigned long long>(info.st_size) > static_cast<std::size_t>(-1)) {
      return fail(path, EFBIG, error);
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) {
      mapping_ = mapping;
      data_ = static_cast<const char*>(mapping);
      size_ = size;
      return true;
    }
    // Some file systems cannot map: read the file instead.
  }
  char block[64 * 1024];
  for (;;) {
    const ssize_t count = read(fd, block, sizeof block);
    if (count < 0) {
      if (errno == EINTR) continue;
      const int number = errno;
      buffer_.clear();
      return fail(path, number, error);
    }
    if (count == 0) break;
    buffer_.append(block, static_cast<std::size_t>(count));
  }
  data_ = buffer_.data();
  size_ = buffer_.size();
  return true;
}

void MappedFile::will_read_all() const noexcept {
  if (mapping_ != nullptr) {
    madvise(mapping_, size_, MADV_SEQUENTIAL);
    madvise(mapping_, size_, MADV_WILLNEED);
  }
}

void prefer_huge_pages(const void* data, std::size_t size) noexcept {
#if defined(MADV_HUGEPAGE)
  // The whole pages inside the range.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  char* const first = static_cast<char*>(const_cast<void*>(data));
  const std::size_t skip = (page - reinterpret_cast<std::uintptr_t>(first) % page) % page;
  if (size <= skip) return;
  const std::size_t length = (size - skip) / page * page;
  if (length > 0) madvise(first + skip, length, MADV_HUGEPAGE);
#else
  static_cast<void>(data);
  static_cast<void>(size);
#endif
}

}  // namespace rerorev
