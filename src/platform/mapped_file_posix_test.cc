// The file map under a file that changes: shortened under the map (SIGBUS on every page
// past the new end), a stream taken over after its first bytes, a file read only as far
// as a reader needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/mapped_file.h"

namespace rerorev {
namespace {

// A file with given bytes in a fresh temporary folder, removed at the end.
class TestFile {
 public:
  explicit TestFile(const std::string& bytes) {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("rerorev-map-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "data.txt").string();
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TestFile() { std::filesystem::remove_all(dir_); }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

TEST(MappedFilePosix, ShortenedUnderTheMapReadsZerosAndTellsItChanged) {
  const std::string content(std::size_t{1} << 20, 'x');
  TestFile file(content);
  MappedFile map;
  std::string error;
  ASSERT_TRUE(map.open(file.path(), &error)) << error;
  EXPECT_FALSE(map.changed());
  ASSERT_EQ(truncate(file.path().c_str(), 4096), 0);
  // Every page past the new end would end the process without the guard.
  std::size_t x_count = 0;
  for (char c : map.bytes()) x_count += c == 'x';
  EXPECT_EQ(x_count, 4096u);
  EXPECT_TRUE(map.changed());
  // A second map of a file that stays as it was is not marked by the first one's fault.
  TestFile other(content);
  MappedFile steady;
  ASSERT_TRUE(steady.open(other.path(), &error)) << error;
  std::size_t steady_count = 0;
  for (char c : steady.bytes()) steady_count += c == 'x';
  EXPECT_EQ(steady_count, content.size());
  EXPECT_FALSE(steady.changed());
}

TEST(MappedFilePosix, AdoptedStreamGoesOnAfterTheBytesAlreadyRead) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "head|rest", 9), 9);
  close(ends[1]);
  char first[5];
  ASSERT_EQ(read(ends[0], first, 5), 5);
  MappedFile map;
  std::string error;
  ASSERT_TRUE(map.adopt({ends[0], -1}, "pipe", std::string_view(first, 5), &error, 2)) << error;
  EXPECT_EQ(map.bytes(), "head|rest");  // a stream is never cut: it cannot be read again
  EXPECT_TRUE(map.whole());
  EXPECT_FALSE(map.changed());
}

TEST(MappedFilePosix, GrownFileTellsItChanged) {
  TestFile file("0123456789");
  MappedFile map;
  std::string error;
  ASSERT_TRUE(map.open(file.path(), &error)) << error;
  EXPECT_EQ(map.bytes(), "0123456789");
  const int fd = open(file.path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "ab", 2), 2);
  close(fd);
  EXPECT_TRUE(map.changed());
}

}  // namespace
}  // namespace rerorev
