/*
 * Replaces a file by filling a temporary in the same folder and moving it over the path. Opening
 * claims an unused temporary name, writing appends in chunks and keeps the first error in
 * failure_, and committing closes the handle and makes the move; abandon closes and deletes
 * whatever is left. A file's identity is its volume serial and file index, or its path when these
 * cannot be had.
 */
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "platform/output_file.h"

namespace rerorev {

namespace {

std::string reason(DWORD code) {
  char text[256] = {};
  // Inserts are ignored because no arguments are passed for placeholders in the message. When no
  // text is found n is 0, and code 5, say, would come out as "error 5".
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, text, sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s.empty() ? "error " + std::to_string(code) : s;
}

}  // namespace

std::string file_identity(const std::string& path) {
  // Access 0 asks only for the file's attributes, and the backup flag lets a folder be opened too.
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (known) {
      return "file " + std::to_string(info.dwVolumeSerialNumber) + ":" +
             std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                            info.nFileIndexLow);
    }
  }
  return path_identity(path);
}

void FileReplacement::abandon() noexcept {
  // Closed before the delete: the handle was opened without sharing, so DeleteFileA would be
  // refused while it is open.
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
  temporary_.clear();
}

bool FileReplacement::open(const std::string& path, std::string* error) {
  abandon();
  path_ = path;
  target_ = path;
  failure_ = 0;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The invalid value has every bit set, so it is ruled out before the directory bit is tested; a
  // path that does not exist yet passes.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *error = path + ": not a regular file; a picture only replaces a file";
    return false;
  }
  const std::filesystem::path target(path);
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";
  HANDLE h = INVALID_HANDLE_VALUE;
  std::string temporary;
  // CREATE_NEW fails on a name already taken, so numbers 0 to 99 are tried in turn: process 1234
  // first tries ".plot.png.1234-0" for "plot.png". Any other error ends the search, as a new
  // number would not cure it.
  for (unsigned n = 0; n < 100 && h == INVALID_HANDLE_VALUE; ++n) {
    temporary = folder + "\\." + target.filename().string() + "." +
                std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
    h = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    *error = path + ": " + reason(GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  temporary_ = temporary;
  return true;
}

void FileReplacement::write(std::string_view bytes) {
  std::size_t done = 0;
  while (failure_ == 0 && handle_ != -1 && done < bytes.size()) {
    // WriteFile counts in a DWORD, so a large piece goes in steps of at most 1 GiB: 2.5 GiB takes
    // three calls when each writes all it is given.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data() + done, chunk, &written,
                  nullptr) == 0 ||
        written == 0) {
      failure_ = GetLastError() != 0 ? static_cast<long>(GetLastError()) : ERROR_DISK_FULL;
    }
    done += written;
  }
}

bool FileReplacement::commit(std::string* error) {
  if (handle_ == -1) {
    *error = path_ + ": " + reason(ERROR_INVALID_HANDLE);
    return false;
  }
  DWORD failure = static_cast<DWORD>(failure_);
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  // The handle must be closed before the move, which its lack of sharing would otherwise block. A
  // close error counts only if no write failed earlier.
  if (CloseHandle(h) == 0 && failure == 0) failure = GetLastError();
  if (failure == 0 &&
      MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
    failure = GetLastError();
  }
  if (failure != 0) {
    abandon();
    *error = path_ + ": " + reason(failure);
    return false;
  }
  // The temporary name no longer exists after the move; clearing it leaves the destructor nothing
  // to delete.
  temporary_.clear();
  return true;
}

}  // namespace rerorev
