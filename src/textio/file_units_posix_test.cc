#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "diagnostics/fatal.h"
#include "textio/file_units.h"
#include "textio/test_file.h"

namespace rerorev {
namespace {

// Makes `path` refuse write access: read-only permissions for a normal user; for root,
// who passes permission bits, the immutable attribute where the file system has it.
bool refuse_writes(const std::string& path, bool on) {
  if (geteuid() != 0) return chmod(path.c_str(), on ? 0444 : 0644) == 0;
  std::string command = std::string("chattr ") + (on ? "+i" : "-i") + " '" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

TEST(FileUnitsPosixOpen, ReadsAFileThatRefusesWrites) {
  TestFile dir_holder("");
  std::string path = (dir_holder.dir() / "locked.txt").string();
  std::ofstream(path) << "heading\n1 2 3\n";
  if (!refuse_writes(path, true)) GTEST_SKIP() << "cannot make a file refuse writes here";
  open_or_create(61, path.data(), path.size());
  std::string first(next_record(61).value_or("(none)"));
  std::string second(next_record(61).value_or("(none)"));
  close_unit(61);
  refuse_writes(path, false);
  EXPECT_EQ(first, "heading");
  EXPECT_EQ(second, "1 2 3");
}

TEST(FileUnitsPosixOpenDeathTest, UnreadableFileIsPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TestFile dir_holder("");
  std::string path = (dir_holder.dir() / "secret.txt").string();
  std::ofstream(path) << "x\n";
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_EXIT(end_like_console([&] { open_or_create(192, path.data(), path.size()); }),
              testing::ExitedWithCode(9),
              "^forrtl: severe \\(9\\): permission to access file denied, unit 192, file /");
}

#if defined(__SANITIZE_ADDRESS__)
#define RERO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RERO_UNDER_ASAN 1
#endif
#endif

#if !defined(RERO_UNDER_ASAN)
// Virtual memory of this process in bytes, from the kernel's status file.
std::size_t virtual_size() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}
#endif

TEST(FileUnitsPosixRecordsDeathTest, BufferThatCannotGrowIsMessage98) {
#if defined(RERO_UNDER_ASAN)
  GTEST_SKIP() << "the address sanitizer reserves the address space a limit would cap";
#else
  // A record within the longest a unit holds, so that only the memory can refuse it.
  TestFile file("head\n" + std::string(std::size_t{60} << 20, 'x') + "\n");
  auto grow_under_a_limit = [] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = virtual_size() + (std::size_t{24} << 20);
    setrlimit(RLIMIT_AS, &limit);
    while (next_record(TestFile::kUnit)) {
    }
  };
  EXPECT_EXIT(end_like_console([&] { grow_under_a_limit(); }), testing::ExitedWithCode(98),
              "^forrtl: severe \\(98\\): cannot allocate memory for the file buffer - out of "
              "memory, unit 50, file /.*data.txt\n");
#endif
}

}  // namespace
}  // namespace rerorev
