/*
 * Opens a file read-only for the analysis or gives the reason it could not; on success the caller
 * owns the handle and must close it.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "analysis/input_file.h"

namespace rerorev {

bool open_input_file(const std::string& path, InputFile* file, std::string* reason) {
  // c_str() ends at the first NUL, so a shorter name would be opened without this check.
  if (path.find('\0') != std::string::npos) {
    *reason = "the name holds a NUL character";
    return false;
  }
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  struct stat status {};
  // A read-only open succeeds on a directory, so it is caught here.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    *reason = std::strerror(EISDIR);
    return false;
  }
  file->handle = fd;
  file->size = S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : -1;
  return true;
}

}  // namespace rerorev
