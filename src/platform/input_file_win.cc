#include <windows.h>

#include "platform/input_file.h"

namespace rerorev {

namespace {

std::string system_reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_SHARING_VIOLATION:
      return "The file is in use by another program";
    default:
      break;
  }
  char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == '.' || text[length - 1] == ' ')) {
    --length;
  }
  if (length == 0) return "system error " + std::to_string(error);
  return std::string(text, length);
}

}  // namespace

bool open_input_file(const std::string& path, InputFile* file, std::string* reason) {
  if (path.find('\0') != std::string::npos) {
    *reason = "the name holds a NUL character";
    return false;
  }
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *reason = "Is a directory";
    return false;
  }
  // Reading shares everything, so a spreadsheet or a simulator may hold the file open.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *reason = system_reason(GetLastError());
    return false;
  }
  LARGE_INTEGER size;
  file->handle = reinterpret_cast<FileHandle>(handle);
  file->size = GetFileSizeEx(handle, &size) ? static_cast<std::int64_t>(size.QuadPart) : -1;
  return true;
}

bool seek_input_file(FileHandle file, std::uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(reinterpret_cast<HANDLE>(file), distance, nullptr, FILE_BEGIN) != 0;
}

// A read at an offset moves the position of the handle it uses: a second handle on the
// same file keeps the file's own reads where they were.
FileHandle open_offset_reader(FileHandle file) {
  HANDLE reader = ReOpenFile(reinterpret_cast<HANDLE>(file), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  return reader == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(reader);
}

void close_offset_reader(FileHandle file, FileHandle reader) noexcept {
  if (reader != kNoFile && reader != file) CloseHandle(reinterpret_cast<HANDLE>(reader));
}

std::ptrdiff_t read_at(FileHandle reader, std::uint64_t offset, char* buffer, std::size_t size) {
  constexpr std::size_t kLargestRead = 1u << 30;
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  const DWORD wanted = static_cast<DWORD>(size < kLargestRead ? size : kLargestRead);
  if (ReadFile(reinterpret_cast<HANDLE>(reader), buffer, wanted, &count, &place)) {
    return static_cast<std::ptrdiff_t>(count);
  }
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace rerorev
