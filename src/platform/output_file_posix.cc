/*
 * Replaces a file by filling a hidden temporary in the same folder and renaming it over the
 * target, since rename cannot cross file systems. Opening makes the temporary, writing appends to
 * it and keeps the first error in failure_, and committing syncs, closes and renames; abandon
 * clears up whatever is left. A file's identity is its device and inode numbers, or its path when
 * stat fails.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/output_file.h"

namespace rerorev {

namespace {

std::string reason(int error) {
  return std::strerror(error);
}

}  // namespace

std::string file_identity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  return path_identity(path);
}

void FileReplacement::abandon() noexcept {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool FileReplacement::open(const std::string& path, std::string* error) {
  abandon();
  path_ = path;
  target_ = path;
  failure_ = 0;
  struct stat info {};
  // lstat sees the link itself. Without resolving it, the rename would put the new file in the
  // link's place and leave the linked file untouched.
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) target_ = resolved;
  }
  if (::stat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    *error = path + ": not a regular file; a picture only replaces a file";
    return false;
  }
  const std::filesystem::path target_path(target_);
  std::string folder = target_path.parent_path().string();
  if (folder.empty()) folder = ".";
  // For "out/plot.png" the template is "out/.plot.png.XXXXXX"; mkstemp overwrites the six X's in
  // place, so the string then holds the real name.
  std::string temporary = folder + "/." + target_path.filename().string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    *error = path + ": " + reason(errno);
    return false;
  }
  // mkstemp makes the file private; a picture gets the permissions a new file would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  handle_ = fd;
  temporary_ = temporary;
  return true;
}

void FileReplacement::write(std::string_view bytes) {
  std::size_t done = 0;
  while (failure_ == 0 && handle_ >= 0 && done < bytes.size()) {
    const ssize_t count =
        ::write(static_cast<int>(handle_), bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // A write that returns 0 sets no errno, so it is recorded as a full disk.
      failure_ = count < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(count);
  }
}

bool FileReplacement::commit(std::string* error) {
  if (handle_ < 0) {
    *error = path_ + ": " + reason(EBADF);
    return false;
  }
  int failure = static_cast<int>(failure_);
  const int fd = static_cast<int>(handle_);
  // Given up before the close, so that abandon after a failure only unlinks and does not close the
  // descriptor twice.
  handle_ = -1;
  // EINVAL means the descriptor does not support syncing, which does not count as a failed write.
  if (failure == 0 && ::fsync(fd) != 0 && errno != EINVAL) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
  if (failure != 0) {
    abandon();
    *error = path_ + ": " + reason(failure);
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace rerorev
