// The analysis mode's files: an existing file opened for reading only. Nothing is ever
// created, and another program may go on writing or holding the file.
#ifndef RERO_ANALYSIS_INPUT_FILE_H_
#define RERO_ANALYSIS_INPUT_FILE_H_

#include <cstdint>
#include <string>

#include "textio/platform_file.h"

namespace rerorev {

struct InputFile {
  FileHandle handle = kNoFile;
  std::int64_t size = -1;  // bytes, for a regular file; -1 when the system cannot tell
};

// Opens `path` for reading. False with the system's reason ("No such file or directory")
// when it cannot be opened or is a directory.
bool open_input_file(const std::string& path, InputFile* file, std::string* reason);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_INPUT_FILE_H_
