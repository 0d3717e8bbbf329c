#include "textio/file_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/fatal.h"
#include "textio/test_file.h"

namespace rerorev {
namespace {

std::vector<std::string> records(const std::string& content) {
  TestFile file(content);
  std::vector<std::string> out;
  while (auto record = next_record(TestFile::kUnit)) out.emplace_back(*record);
  return out;
}

TEST(FileUnitsRecords, LineEnds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(records(""), V{});
  EXPECT_EQ(records("a\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(records("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(records("a\nlast"), (V{"a", "last"}));        // a last line without line feed
  EXPECT_EQ(records("\n\n"), (V{"", ""}));                // empty lines are records
  EXPECT_EQ(records("a\r\r\nb"), (V{"a\r", "b"}));        // only one CR is part of the end
  EXPECT_EQ(records("a\rb\rc\r"), (V{"a\rb\rc\r"}));      // CR alone is no line end
  EXPECT_EQ(records("a\n\x1a\nnever read\n"), (V{"a"}));  // the end-of-text mark
  EXPECT_EQ(records("a\n\x1a"), (V{"a"}));
  EXPECT_EQ(records("a\n\x1a\x1a\nb"), (V{"a", "\x1a\x1a", "b"}));
  EXPECT_EQ(records(std::string("n\0ul\n", 5)), (V{std::string("n\0ul", 4)}));
}

std::vector<std::string> own_records(const std::string& content) {
  TestFile file(content);
  UnitConnection* connection = units().find(TestFile::kUnit);
  connection->set_line_ends(LineEnds::kFileOwn);
  std::vector<std::string> out;
  while (auto record = connection->next_record()) out.emplace_back(*record);
  return out;
}

// The analysis mode's tables end their lines as their first line ends.
TEST(FileUnitsRecords, FileOwnLineEnds) {
  using V = std::vector<std::string>;
  const std::string block(128 * 1024 - 1, 'x');  // a CR as the read-ahead block's last byte
  struct Case {
    std::string content;
    V records;
  };
  const Case cases[] = {
      {"", V{}},
      {"a\nb\n", V{"a", "b"}},
      {"a\r\nb\r", V{"a", "b"}},  // a CR that ends the file ends its last line
      {"a\rb\rc\r", V{"a", "b", "c"}},
      {"a\rb\r\nc", V{"a", "b", "c"}},  // an LF right after a CR is part of its end
      {"a\nb\rc\n", V{"a", "b\rc"}},    // LF lines: a CR alone inside one stays
      {"a\r\r\nb", V{"a", "", "b"}},    // the first line's end decides
      {"\r\rx", V{"", "", "x"}},
      {"a\r\x1a\rnever read", V{"a"}},
      {block + "\r\nb\rc", V{block, "b\rc"}},
      {block + "\rb\rc", V{block, "b", "c"}},
      {block + "\r", V{block}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const V got = own_records(cases[i].content);
    EXPECT_TRUE(got == cases[i].records)
        << got.size() << " records, the first of " << (got.empty() ? 0 : got[0].size()) << " bytes";
  }
}

TEST(FileUnitsRecords, RecordsLongerThanTheBuffer) {
  std::string huge(20 * 1024 * 1024 + 17, 'x');
  std::vector<std::string> got = records("head\n" + huge + "\r\ntail");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], huge);
  EXPECT_EQ(got[2], "tail");
  // Many records across block borders.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  std::vector<std::string> lines = records(many);
  ASSERT_EQ(lines.size(), 100000u);
  EXPECT_EQ(lines[99999], "99999");
  EXPECT_EQ(lines[54321], "54321");
}

// A record of the longest length a unit holds is read, whether it is held, kept in part or
// passed over; one byte more is message 98, and a last CR is no part of the length.
TEST(FileUnitsRecordsDeathTest, LongestRecord) {
  const std::string longest(kMaxRecord, 'x');
  {
    TestFile file(longest + "\n" + longest + "\r\n" + longest + "\r\nnext");
    auto held = next_record(TestFile::kUnit);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->size(), kMaxRecord);
    char field[68];
    read_text_field(TestFile::kUnit, field, sizeof field);
    EXPECT_EQ(std::string(field, sizeof field), std::string(68, 'x'));
    skip_record(TestFile::kUnit);
    EXPECT_EQ(next_record(TestFile::kUnit).value_or("(none)"), "next");
  }
  auto next = [] { next_record(TestFile::kUnit); };
  auto field = [] {
    char text[68];
    read_text_field(TestFile::kUnit, text, sizeof text);
  };
  auto skip = [] { skip_record(TestFile::kUnit); };
  const struct {
    std::string tail;
    void (*read)();
  } cases[] = {{"x\n", +next}, {"x", +next}, {"\r\r\n", +next}, {"x\r\n", +field}, {"x", +skip}};
  for (const auto& c : cases) {
    // A fresh file for each: a death test's reads move the file offset it shares.
    TestFile file("head\n" + longest + c.tail);
    ASSERT_TRUE(next_record(TestFile::kUnit));
    EXPECT_EXIT(end_like_console(c.read), testing::ExitedWithCode(98),
                "^forrtl: severe \\(98\\): cannot allocate memory for the file buffer - out of "
                "memory, unit 50, file ");
  }
}

// Fields and skipped records follow the record rules of next_record: one CR before the
// line feed is the line end, a line holding only the end-of-text mark ends the file, and
// a record may cross a read-ahead block.
TEST(FileUnitsTextField, ReadThroughFollowsTheRecordRules) {
  const std::string block_end(131071, 'b');  // the CR ends the first 128 KiB block
  struct {
    std::string content;
    std::string field;  // the field of record 1, without its padding
    std::string after;  // record 2, read after record 1 was skipped; "(none)": end of file
  } cases[] = {
      {"a\r\nb", "a", "b"},
      {"a\r\r\nb\n", "a\r", "b"},
      {"a\rb", "a\rb", "(none)"},
      {"\n\nc", "", ""},
      {block_end + "\r\nnext\r\n", std::string(68, 'b'), "next"},
      {std::string(67, 'c') + "\r\n", std::string(67, 'c'), "(none)"},
      {"a\n\x1a\r\nnever", "a", "(none)"},
  };
  for (const auto& c : cases) {
    char field[68];
    {
      TestFile file(c.content);
      read_text_field(TestFile::kUnit, field, sizeof field);
      EXPECT_EQ(std::string(field, sizeof field), c.field + std::string(68 - c.field.size(), ' '))
          << c.content.substr(0, 20);
    }
    TestFile file(c.content);
    skip_record(TestFile::kUnit);
    EXPECT_EQ(next_record(TestFile::kUnit).value_or("(none)"), c.after) << c.content.substr(0, 20);
  }
}

TEST(FileUnitsTextFieldDeathTest, EndOfTextMarkIsTheEndOfTheFile) {
  TestFile file("\x1a\nnever read\n");
  EXPECT_EXIT(end_like_console([] { skip_record(TestFile::kUnit); }), testing::ExitedWithCode(24),
              "^forrtl: severe \\(24\\): end-of-file during read, unit 50");
}

TEST(FileUnitsTextField, PadsCutsAndDropsTheRest) {
  TestFile file("abc\n" + std::string(100, 'z') + "\nnext, 'quoted' / kept\n");
  char field[68];
  read_text_field(TestFile::kUnit, field, 68);
  EXPECT_EQ(std::string(field, 68), "abc" + std::string(65, ' '));
  read_text_field(TestFile::kUnit, field, 68);
  EXPECT_EQ(std::string(field, 68), std::string(68, 'z'));
  read_text_field(TestFile::kUnit, field, 68);
  EXPECT_EQ(std::string(field, 21), "next, 'quoted' / kept");
  EXPECT_EXIT(end_like_console([&] { read_text_field(TestFile::kUnit, field, 68); }),
              testing::ExitedWithCode(24),
              std::string("^forrtl: severe \\(24\\): end-of-file during read, unit 50, file ") +
                  kFullPathStartRe + ".*data\\.txt\n");
}

TEST(FileUnitsFileNames, Trimming) {
  EXPECT_EQ(trim_file_name("  data.csv   "), "data.csv");
  EXPECT_EQ(trim_file_name(std::string_view("t.txt \0\0 ", 9)), "t.txt");
  EXPECT_EQ(trim_file_name("sub dir/table 1.txt  "), "sub dir/table 1.txt");
  EXPECT_EQ(trim_file_name("     "), "");
}

TEST(FileUnitsFileNames, FullPathForDiagnostics) {
  std::string full;
  ASSERT_TRUE(platform_full_path("a/./b/../t.txt", full));
  EXPECT_EQ(full, (std::filesystem::current_path() / "a" / "t.txt").string());
  ASSERT_TRUE(platform_full_path("/abs/x.txt", full));
  EXPECT_EQ(full, (std::filesystem::current_path().root_path() / "abs" / "x.txt").string());
  EXPECT_FALSE(platform_full_path(std::string(300, 'n'), full));
}

TEST(FileUnitsOpen, CreatesAMissingFileEmpty) {
  TestFile file("");
  std::string missing = (file.dir() / "new.txt").string();
  open_or_create(60, missing.data(), missing.size());
  EXPECT_FALSE(next_record(60));
  close_unit(60);
  EXPECT_TRUE(std::filesystem::exists(missing));
  EXPECT_EQ(std::filesystem::file_size(missing), 0u);
}

TEST(FileUnitsOpenDeathTest, Refusals) {
  TestFile file("");
  std::string missing_dir = (file.dir() / "no such dir" / "t.txt").string();
  EXPECT_EXIT(
      end_like_console([&] { open_or_create(192, missing_dir.data(), missing_dir.size()); }),
      testing::ExitedWithCode(29),
      std::string("^forrtl: severe \\(29\\): file not found, unit 192, file ") + kFullPathStartRe +
          ".*" + kSeparatorRe + "no such dir" + kSeparatorRe + "t.txt\n");
  EXPECT_EXIT(end_like_console([&] { open_or_create(192, "    ", 4); }),
              testing::ExitedWithCode(29),
              "^forrtl: severe \\(29\\): file not found, unit 192, file \n");
  std::string dir = file.dir().string();
  EXPECT_EXIT(
      end_like_console([&] { open_or_create(192, dir.data(), dir.size()); }),
      testing::ExitedWithCode(30),
      std::string("^forrtl: severe \\(30\\): open failure, unit 192, file ") + kFullPathStartRe);
  std::string with_nul = (file.dir() / "wa").string() + std::string("\0ve.txt", 7);
  EXPECT_EXIT(end_like_console([&] { open_or_create(192, with_nul.data(), with_nul.size()); }),
              testing::ExitedWithCode(43),
              "^forrtl: severe \\(43\\): file name specification error, unit 192, file ");
  EXPECT_FALSE(std::filesystem::exists(file.dir() / "wa"));  // nor a file of the first part
  std::string long_name = std::string(300, 'n');
  EXPECT_EXIT(end_like_console([&] { open_or_create(192, long_name.data(), long_name.size()); }),
              testing::ExitedWithCode(43),
              "^forrtl: severe \\(43\\): file name specification error, unit 192, file nnnn");
}

}  // namespace
}  // namespace rerorev
