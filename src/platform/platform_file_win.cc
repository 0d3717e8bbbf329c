// Windows files: CreateFileA for reading with every kind of sharing (open-existing, or
// create-new for a missing file), ReadFile in blocks, GetFullPathNameA for the full path,
// WriteFile for the console output. Names are single-byte texts passed to the ANSI calls
// as they are.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "diagnostics/catalogue.h"
#include "platform/platform_file.h"

namespace rerorev {

namespace {

HANDLE as_handle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

bool is_directory(const std::string& name) {
  DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A path this long cannot be opened without the long-path prefix; the system then
// reports it as not found, but it is the name that is at fault.
bool is_too_long(const std::string& name) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
  return length == 0 || length >= MAX_PATH;
}

// A path on a drive letter that names no drive is reported as a path not found.
bool is_on_missing_drive(const std::string& name) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
  if (length < 3 || length >= MAX_PATH || full[1] != ':' || full[2] != '\\') return false;
  const char root[] = {full[0], ':', '\\', '\0'};
  return GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR;
}

int refusal_message(DWORD error, const std::string& name) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      if (is_too_long(name)) return msg::kBadFileName;
      return is_on_missing_drive(name) ? msg::kNoDevice : msg::kNotFound;
    case ERROR_ACCESS_DENIED:
      // A directory is refused as access denied; it is no file to open at all.
      return is_directory(name) ? msg::kOpenFailure : msg::kPermission;
    case ERROR_WRITE_PROTECT:
      return msg::kPermission;
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
      return msg::kNoDevice;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return msg::kBadFileName;
    default:  // too many open files, a sharing conflict, and the rest
      return msg::kOpenFailure;
  }
}

// For reading only, sharing reading, writing and deleting: a program that holds the file
// open (a spreadsheet, a simulator still writing) keeps it, and the run may read it.
HANDLE open_file(const std::string& name, DWORD disposition) {
  return CreateFileA(name.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool platform_full_path(std::string_view name, std::string& full_path) {
  if (name.empty()) return false;
  // The system's names end at a NUL: the part before one is resolved and the rest kept
  // as it stands, so that the diagnostic shows the whole name (the open refuses it).
  std::size_t nul = name.find('\0');
  std::string text(name.substr(0, nul));
  std::string_view rest = nul == std::string_view::npos ? "" : name.substr(nul);
  char full[kMaxFullPath + 1];
  DWORD length = text.empty() ? 0 : GetFullPathNameA(text.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length + rest.size() > kMaxFullPath) return false;
  full_path.assign(full, length);
  full_path.append(rest);
  return true;
}

OpenResult platform_open_or_create(const std::string& name) {
  // A second round follows only when the file appeared between the two opens.
  for (int round = 0; round < 2; ++round) {
    HANDLE handle = open_file(name, OPEN_EXISTING);
    if (handle != INVALID_HANDLE_VALUE) return {reinterpret_cast<FileHandle>(handle), 0};
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return {kNoFile, refusal_message(error, name)};
    handle = open_file(name, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) return {reinterpret_cast<FileHandle>(handle), 0};
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return {kNoFile, refusal_message(error, name)};
    }
    // There, but not to be opened: a link to a missing file.
    DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return {kNoFile, msg::kNotFound};
    }
  }
  return {kNoFile, msg::kOpenFailure};
}

std::ptrdiff_t platform_read(FileHandle file, char* buffer, std::size_t size) {
  constexpr std::size_t kLargestRead = 1u << 30;
  DWORD wanted = static_cast<DWORD>(size < kLargestRead ? size : kLargestRead);
  DWORD count = 0;
  HANDLE handle = as_handle(file);
  if (ReadFile(handle, buffer, wanted, &count, nullptr)) {
    // A console read broken off by control-C returns nothing while the event's own thread
    // is about to end the run: give it the time to do so before this reads as end of file.
    if (count == 0 && is_console(handle)) Sleep(500);
    return static_cast<std::ptrdiff_t>(count);
  }
  DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  if (error == ERROR_OPERATION_ABORTED && is_console(handle)) {
    Sleep(500);
    return 0;
  }
  return -1;
}

void platform_close(FileHandle file) {
  CloseHandle(as_handle(file));
}

FileHandle platform_stdin() {
  HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return kNoFile;
  return reinterpret_cast<FileHandle>(handle);
}

bool platform_write_stdout(const char* data, std::size_t size) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
  constexpr std::size_t kLargestWrite = 1u << 30;
  while (size > 0) {
    DWORD written = 0;
    DWORD wanted = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
    if (!WriteFile(output, data, wanted, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

void platform_console_init() {
  // Console lines carry their own CR LF and diagnostics their LF: no translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace rerorev
