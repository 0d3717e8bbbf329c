// POSIX files: open(2) for reading, or with O_CREAT | O_EXCL for a missing file, read(2) in
// blocks, the working directory for the full path; write(2) for the console output.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "diagnostics/catalogue.h"
#include "platform/platform_file.h"
#include "platform/wait_check.h"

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

int open_retrying(const char* name, int flags) {
  int fd;
  do {
    fd = open(name, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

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
  // Read only: so the run is no writer of a named pipe (which then ends when its writer
  // closes), no writer of a program being run, and no change to anyone watching the file.
  // A second round follows only when the file appeared between the two opens.
  for (int round = 0; round < 2; ++round) {
    int fd = open_retrying(name.c_str(), O_RDONLY | O_NOCTTY);
    if (fd >= 0) {
      struct stat status {};
      if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        return {kNoFile, msg::kOpenFailure};
      }
      return {fd, 0};
    }
    if (errno != ENOENT) return {kNoFile, refusal_message(errno)};
    fd = open_retrying(name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOCTTY);
    if (fd >= 0) return {fd, 0};
    if (errno != EEXIST) return {kNoFile, refusal_message(errno)};
    struct stat link {};
    if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return {kNoFile, msg::kNotFound};
  }
  return {kNoFile, msg::kOpenFailure};
}

std::ptrdiff_t platform_read(FileHandle file, char* buffer, std::size_t size) {
  for (;;) {
    if (!wait_until_readable(file)) {
      errno = EINTR;
      return -1;
    }
    ssize_t count = read(static_cast<int>(file), buffer, size);
    if (count >= 0) return count;
    if (errno == EAGAIN && wait_check() != nullptr) continue;  // a FIFO opened not to wait
    if (errno != EINTR) return -1;
  }
}

void platform_close(FileHandle file) {
  close(static_cast<int>(file));
}

FileHandle platform_stdin() {
  return STDIN_FILENO;
}

bool platform_write_stdout(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(STDOUT_FILENO, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void platform_console_init() {
  // The descriptors are taken in order, so each open gets the lowest free one: its own.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = open("/dev/null", O_RDONLY);
    if (held < 0) held = open("/", O_RDONLY | O_DIRECTORY);  // a system without the device
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

}  // namespace rerorev
