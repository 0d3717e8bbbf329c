// The analysis mode's files: an existing file opened for reading only. Nothing is ever
// created, and another program may go on writing or holding the file.
#ifndef RERO_PLATFORM_INPUT_FILE_H_
#define RERO_PLATFORM_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform_file.h"

namespace rerorev {

struct InputFile {
  FileHandle handle = kNoFile;
  std::int64_t size = -1;  // bytes, for a regular file; -1 when the system cannot tell
};

// Opens `path` for reading. False with the system's reason ("No such file or directory")
// when it cannot be opened or is a directory.
bool open_input_file(const std::string& path, InputFile* file, std::string* reason);

// Moves the position the file's block reads (platform_read) go on from. False when the
// system refuses.
bool seek_input_file(FileHandle file, std::uint64_t offset);

// A handle on the same open file for reads at given offsets, from several threads at
// once, that leaves the position of the file's own block reads alone (on some systems
// the file itself, on others a second handle); kNoFile when there is none. Closed with
// close_offset_reader.
FileHandle open_offset_reader(FileHandle file);
void close_offset_reader(FileHandle file, FileHandle reader) noexcept;

// Reads up to `size` bytes at `offset`: the count read, 0 at the end of the file, -1 when
// the read fails.
std::ptrdiff_t read_at(FileHandle reader, std::uint64_t offset, char* buffer, std::size_t size);

}  // namespace rerorev

#endif  // RERO_PLATFORM_INPUT_FILE_H_
