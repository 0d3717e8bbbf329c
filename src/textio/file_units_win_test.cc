// The Windows file layer as the units open through it: full paths by the system's own
// rules, the refusals of the open and its retry for reading only.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "diagnostics/fatal.h"
#include "platform/platform_file.h"
#include "textio/file_units.h"
#include "textio/test_file.h"

namespace rerorev {
namespace {

std::string full_path(const std::string& name) {
  std::string full;
  EXPECT_TRUE(platform_full_path(name, full)) << name;
  return full;
}

// `text` matched literally by the test framework's regular expressions.
std::string literally(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\.()[]{}*+?^$|").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

TEST(FileUnitsWinFullPath, KeepsDrivesBackslashesAndBlanks) {
  std::string cwd = std::filesystem::current_path().string();
  std::string drive = cwd.substr(0, 2);
  EXPECT_EQ(full_path("C:\\runs\\t.txt"), "C:\\runs\\t.txt");
  EXPECT_EQ(full_path("sub dir\\table 1.txt"), cwd + "\\sub dir\\table 1.txt");
  EXPECT_EQ(full_path("sub dir/table 1.txt"), cwd + "\\sub dir\\table 1.txt");
  EXPECT_EQ(full_path("\\runs\\.\\old\\..\\t.txt"), drive + "\\runs\\t.txt");
  std::string full;
  EXPECT_TRUE(platform_full_path("C:\\" + std::string(253, 'n'), full));  // 256 characters
  EXPECT_EQ(full.size(), 256u);
  EXPECT_FALSE(platform_full_path("C:\\" + std::string(254, 'n'), full));
}

TEST(FileUnitsWinOpen, ReadsAFileThatAnotherProgramHoldsForReadingOnly) {
  TestFile made("");
  std::string name = (made.dir() / "held.txt").string();
  HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(writer, "first\r\nsecond\r\n", 15, &written, nullptr);
  CloseHandle(writer);
  // Held open for reading by someone who lets others read but not write.
  HANDLE holder =
      CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  open_or_create(61, name.data(), name.size());
  auto first = next_record(61);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "first");
  auto second = next_record(61);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "second");
  EXPECT_FALSE(next_record(61));
  close_unit(61);
  CloseHandle(holder);
}

char missing_drive() {
  for (char letter = 'Y'; letter > 'D'; --letter) {
    const char root[] = {letter, ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) return letter;
  }
  return '\0';
}

TEST(FileUnitsWinOpenDeathTest, Refusals) {
  char letter = missing_drive();
  ASSERT_NE(letter, '\0');
  std::string on_missing_drive = std::string(1, letter) + ":\\runs\\t.txt";
  EXPECT_EXIT(end_like_console(
                  [&] { open_or_create(192, on_missing_drive.data(), on_missing_drive.size()); }),
              testing::ExitedWithCode(42),
              "^forrtl: severe \\(42\\): no such device, unit 192, file " +
                  literally(on_missing_drive) + "\n");
  // The child that runs a death test makes a directory of its own: match the name's end.
  TestFile made("");
  std::string invalid = (made.dir() / "a<b>.txt").string();
  EXPECT_EXIT(end_like_console([&] { open_or_create(192, invalid.data(), invalid.size()); }),
              testing::ExitedWithCode(43),
              std::string("^forrtl: severe \\(43\\): file name specification error, unit 192, "
                          "file ") +
                  kFullPathStartRe + ".*" + kSeparatorRe + "a<b>\\.txt\n");
}

}  // namespace
}  // namespace rerorev
