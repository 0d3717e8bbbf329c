// A file the analysis mode writes whole: beside it first, then renamed over the name, so
// that a reader sees the old file or the new one, never a part.
#ifndef RERO_CLI_OUTPUT_FILE_H_
#define RERO_CLI_OUTPUT_FILE_H_

#include <string>

namespace rerorev {

// False with a message naming `path` when the file cannot be written; nothing is left
// beside it then.
bool replace_file(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace rerorev

#endif  // RERO_CLI_OUTPUT_FILE_H_
