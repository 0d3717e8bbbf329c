// The analysis mode's written files (its pictures): each replaced whole or not at all, and
// the identity of a file, by which an output is told from an input under any spelling.
#ifndef RERO_PLATFORM_OUTPUT_FILE_H_
#define RERO_PLATFORM_OUTPUT_FILE_H_

#include <string>
#include <string_view>

namespace rerorev {

// What `path` names: the device and file number of the file it reaches (through links)
// when it exists, else its full path with its folders' links resolved. Two paths with the
// same identity are the same file.
std::string file_identity(const std::string& path);

// Writes `bytes` to a new file in the folder of `path` and renames it over `path`, so
// that a reader sees the old file or the whole new one and a failed write leaves the old
// file as it was. A link is followed: the file it names is replaced. Something other than
// a regular file at `path` (a folder, a device) is refused. False with a message that
// names `path` and the system's reason.
bool replace_file(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace rerorev

#endif  // RERO_PLATFORM_OUTPUT_FILE_H_
