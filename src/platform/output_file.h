// The analysis mode's written files (its pictures): each replaced whole or not at all, and
// the identity of a file, by which an output is told from an input under any spelling.
#ifndef RERO_PLATFORM_OUTPUT_FILE_H_
#define RERO_PLATFORM_OUTPUT_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace rerorev {

// What `path` names: the device and file number of the file it reaches (through links)
// when it exists, else its full path with its folders' links resolved. Two paths with the
// same identity are the same file.
std::string file_identity(const std::string& path);

// The identity of `path` by its name alone: its full path with its folders' links
// resolved, whether or not the file exists. A name reserved before its file is written
// keeps this identity after, where file_identity would change to the file's number.
std::string path_identity(const std::string& path);

// Writes `bytes` to a new file in the folder of `path` and renames it over `path`, so
// that a reader sees the old file or the whole new one and a failed write leaves the old
// file as it was. A link is followed: the file it names is replaced. Something other than
// a regular file at `path` (a folder, a device) is refused. False with a message that
// names `path` and the system's reason.
bool replace_file(const std::string& path, std::string_view bytes, std::string* error);

// The same in pieces, for an output written as it comes: the new file takes the pieces as
// they are given and replaces `path` at commit(); until then, and when any piece could not
// be written, `path` is as it was. An object destroyed uncommitted removes its new file.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Makes the new file. False with a message as replace_file gives it.
  bool open(const std::string& path, std::string* error);
  // Appends to the new file; a failure is kept for commit() to tell.
  void write(std::string_view bytes);
  // Puts the new file in place. False with a message (and `path` left as it was).
  bool commit(std::string* error);

 private:
  void abandon() noexcept;

  std::string path_;       // as given
  std::string target_;     // the file replaced (a link's target)
  std::string temporary_;  // the new file, empty when there is none
  std::intptr_t handle_ = -1;
  long failure_ = 0;  // the system's code of the first failed write
};

}  // namespace rerorev

#endif  // RERO_PLATFORM_OUTPUT_FILE_H_
