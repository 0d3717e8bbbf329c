// POSIX files: open(2) with O_CREAT, read(2) in blocks, the working directory for the
// full path.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "checks/catalogue.h"
#include "textio/platform_file.h"

namespace rerorev {

namespace {

int refusal_message(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return msg::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return msg::kPermission;
    case ENXIO:
    case ENODEV:
      return msg::kNoDevice;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return msg::kBadFileName;
    default:  // too many open files, a directory, a loop of links, and the rest
      return msg::kOpenFailure;
  }
}

// A signal can interrupt open before it finishes, so EINTR means try again. The mode matters only
// when O_CREAT makes the file, and the umask still narrows it.
int open_retrying(const char* name, int flags) {
  int fd;
  do {
    fd = open(name, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

// Normalises by text alone, so the file need not exist: "a/../b.txt" under /tmp gives /tmp/b.txt.
// `full_path` is already overwritten when an overlong result returns false.
bool platform_full_path(std::string_view name, std::string& full_path) {
  if (name.empty()) return false;
  std::filesystem::path path(name);
  if (path.is_relative()) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    path = std::filesystem::path(cwd) / path;
  }
  full_path = path.lexically_normal().string();
  return full_path.size() <= kMaxFullPath;
}

OpenResult platform_open_or_create(const std::string& name) {
  int fd = open_retrying(name.c_str(), O_RDWR | O_CREAT);
  // The second try omits O_CREAT, so a missing file in a directory that refuses writes ends as
  // ENOENT and is reported as not found. The errno used below is that of the last attempt.
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = open_retrying(name.c_str(), O_RDONLY);
  }
  if (fd < 0) return {kNoFile, refusal_message(errno)};
  return {fd, 0};
}

// May return fewer bytes than asked for; 0 is the end of the file and -1 an error other than an
// interruption.
std::ptrdiff_t platform_read(FileHandle file, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t count = read(static_cast<int>(file), buffer, size);
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

void platform_close(FileHandle file) {
  close(static_cast<int>(file));
}

FileHandle platform_stdin() {
  return STDIN_FILENO;
}

void platform_console_init() {}

}  // namespace rerorev
