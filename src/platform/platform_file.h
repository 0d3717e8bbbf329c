// What the unit table needs from the operating system: full paths, opening with
// open-or-create, block reads, standard input, console output. One implementation per
// platform.
#ifndef RERO_PLATFORM_PLATFORM_FILE_H_
#define RERO_PLATFORM_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rerorev {

using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Longest full path that diagnostics show; a longer one falls back to the trimmed name.
inline constexpr std::size_t kMaxFullPath = 256;

// The full path of `name` by the platform's rules, without touching the file system
// beyond asking for the working directory. False when none can be built.
bool platform_full_path(std::string_view name, std::string& full_path);

struct OpenResult {
  FileHandle handle;
  int message;  // 0 on success, else the catalogue number of the refusal
};

// Opens `name` for reading only. A missing file is created empty, exclusively: a name
// that exists but leads nowhere (a link to a missing file) is refused as not found and
// nothing is made at the link's target.
OpenResult platform_open_or_create(const std::string& name);

// Reads up to `size` bytes: the count read, 0 at end of file, -1 when the read fails.
std::ptrdiff_t platform_read(FileHandle file, char* buffer, std::size_t size);

void platform_close(FileHandle file);

// Standard input, for the console unit.
FileHandle platform_stdin();

// Writes all of `data` to standard output, as it is. False when any of it cannot be
// written: the stream is closed or not open for writing, a device or non-blocking pipe is
// full, a pipe has no reader, a file reached its size limit.
bool platform_write_stdout(const char* data, std::size_t size);

// Readies the standard streams before anything else runs. A closed one is opened on the
// null device for reading only, so that no file opened later takes its place: input from
// it ends at once and output to it fails. Every byte written to them goes out as it is.
void platform_console_init();

}  // namespace rerorev

#endif  // RERO_PLATFORM_PLATFORM_FILE_H_
