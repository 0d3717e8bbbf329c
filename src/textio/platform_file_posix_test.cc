/*
 * Checks how opening a unit behaves when POSIX permissions stand in the way: a file that refuses
 * writes is still read, and one that refuses reads ends the run. Both tests build their file in a
 * TestFile directory and skip where the refusal cannot be set up, which depends on whether the
 * user is root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "textio/test_file.h"
#include "textio/units.h"

namespace rerorev {
namespace {

// Makes `path` refuse write access: read-only permissions for a normal user; for root,
// who passes permission bits, the immutable attribute where the file system has it.
bool refuse_writes(const std::string& path, bool on) {
  if (geteuid() != 0) return chmod(path.c_str(), on ? 0444 : 0644) == 0;
  std::string command = std::string("chattr ") + (on ? "+i" : "-i") + " '" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

TEST(OpenPosix, RetriesForReadingWhenWriteAccessIsRefused) {
  TestFile dir_holder("");
  std::string path = (dir_holder.dir() / "locked.txt").string();
  std::ofstream(path) << "heading\n1 2 3\n";
  if (!refuse_writes(path, true)) GTEST_SKIP() << "cannot make a file refuse writes here";
  open_or_create(61, path.data(), path.size());
  std::string first(next_record(61).value_or("(none)"));
  std::string second(next_record(61).value_or("(none)"));
  close_unit(61);
  // Undone before the checks, since an immutable file cannot be deleted even by root.
  refuse_writes(path, false);
  EXPECT_EQ(first, "heading");
  EXPECT_EQ(second, "1 2 3");
}

TEST(OpenPosixDeathTest, UnreadableFileIsPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TestFile dir_holder("");
  std::string path = (dir_holder.dir() / "secret.txt").string();
  std::ofstream(path) << "x\n";
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // The open runs in a child process, whose exit code and message are matched. The closing slash
  // requires the file to be named by its absolute path.
  EXPECT_EXIT(open_or_create(192, path.data(), path.size()), testing::ExitedWithCode(9),
              "^forrtl: severe \\(9\\): permission to access file denied, unit 192, file /");
}

}  // namespace
}  // namespace rerorev
