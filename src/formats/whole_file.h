// A small input file read whole, opened once: a sweep file, a simulator's log, a safe
// operating area. Works from a pipe or a device as from a regular file.
#ifndef RERO_FORMATS_WHOLE_FILE_H_
#define RERO_FORMATS_WHOLE_FILE_H_

#include <cstddef>
#include <string>

namespace rerorev {

// The bytes of `path` into `content`. False with a message naming `path` when it cannot be
// opened or read ("a.csv: No such file or directory"), or when it holds more than `most`
// bytes (a whole number of MiB): "a.csv: the file is larger than 1 MiB".
bool read_whole_file(const std::string& path, std::size_t most, std::string* content,
                     std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_WHOLE_FILE_H_
