// Test support: a file with given bytes in a fresh temporary directory, connected as a unit.
#ifndef RERO_TEXTIO_TEST_FILE_H_
#define RERO_TEXTIO_TEST_FILE_H_

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "textio/file_units.h"

namespace rerorev {

// Patterns for diagnostics that name a full path: where one begins ("/" or a drive such
// as "C:\"), the directory separator, and any run of characters within one line (the
// test framework's regular expressions on Windows have no bracket expressions; their
// "." never matches a line feed).
#if defined(_WIN32)
inline constexpr const char* kFullPathStartRe = "\\w:\\\\";
inline constexpr const char* kSeparatorRe = "\\\\";
inline constexpr const char* kWithinLineRe = ".*";
#else
inline constexpr const char* kFullPathStartRe = "/";
inline constexpr const char* kSeparatorRe = "/";
inline constexpr const char* kWithinLineRe = "[^\n]*";
#endif

class TestFile {
 public:
  static constexpr int kUnit = 50;

  explicit TestFile(const std::string& bytes) {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("rerorev-unit-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "data.txt").string();
    std::ofstream(path_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    open_or_create(kUnit, path_.data(), path_.size());
  }
  ~TestFile() {
    close_unit(kUnit);
    std::filesystem::remove_all(dir_);
  }
  const std::string& path() const { return path_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace rerorev

#endif  // RERO_TEXTIO_TEST_FILE_H_
