#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/input_file.h"
#include "platform/wait_check.h"

namespace rerorev {

bool open_input_file(const std::string& path, InputFile* file, std::string* reason) {
  if (path.find('\0') != std::string::npos) {
    *reason = "the name holds a NUL character";
    return false;
  }
  // A FIFO's open waits for a writer. When a caller checks its waits, the FIFO is opened
  // without waiting and each read waits in slices instead (wait_until_readable).
  struct stat named {};
  const bool fifo =
      wait_check() != nullptr && stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    *reason = std::strerror(EISDIR);
    return false;
  }
  file->handle = fd;
  file->size = S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : -1;
  return true;
}

bool seek_input_file(FileHandle file, std::uint64_t offset) {
  return lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

// pread leaves the file's position alone: the file itself serves.
FileHandle open_offset_reader(FileHandle file) {
  return file;
}

void close_offset_reader(FileHandle, FileHandle) noexcept {}

std::ptrdiff_t read_at(FileHandle reader, std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = pread(static_cast<int>(reader), buffer, size, static_cast<off_t>(offset));
    if (count >= 0 || errno != EINTR) return count;
  }
}

}  // namespace rerorev
