/*
 * Writes small files into a temporary directory and runs list_columns and read_columns on their
 * paths, comparing the detected format, names, units, values and exact error text. The fixture's
 * write returns the path because the expected messages begin with it. Paths that are missing, a
 * directory, empty or a device are tried as well.
 */
#include "formats/formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/raw_builder.h"

namespace rerorev {
namespace {

// The directory carries the running test's name, so tests with different names don't share files.
class FormatsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("rerorev-formats-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown left behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    // Binary mode keeps line ends as given, and the temporary stream closes at the end of this
    // statement, so the bytes are written out before the path is used.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path dir_;
};

// Through the file itself (mapped): the format is found from the content, whatever the
// name says.
TEST_F(FormatsFile, ReadsThroughTheFile) {
  raw_builder::Plot plot;
  plot.variables = {{"time", "time"}, {"V(sw)", "voltage"}};
  for (int i = 0; i < 1000; ++i) plot.points.push_back({i * 1e-8, 0.5 * i});
  const std::string path = write("looks_like.csv", raw_builder::ngspice(plot));
  ColumnList list;
  std::string error;
  ASSERT_TRUE(list_columns(path, {}, &list, &error)) << error;
  EXPECT_EQ(list.format, InputFormat::kNgspiceRaw);
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  // Column 1 alone is asked for, so V(sw) comes back as columns[0], with 0.5 * 999 = 499.5 as its
  // last value.
  ASSERT_TRUE(read_columns(path, {}, {1}, &data, &warnings, &error)) << error;
  ASSERT_EQ(data[0].columns[0].size(), 1000u);
  EXPECT_EQ(data[0].columns[0][999], 499.5);
}

// A table in the console run's format lists its heading's words; reading it is the text
// reader's work.
TEST_F(FormatsFile, ConsoleTableListsItsHeading) {
  // Seven names over seven values: with fewer columns, such a heading would make the table
  // kDelimited.
  const std::string path = write("wave.txt", " time (us)  v(sw) i(d1) a b c d\n0 1 2 3 4 5 6\n");
  ColumnList list;
  std::string error;
  ASSERT_TRUE(list_columns(path, {}, &list, &error)) << error;
  EXPECT_EQ(list.format, InputFormat::kText);
  EXPECT_EQ(list.names,
            (std::vector<std::string>{"time (us)", "v(sw)", "i(d1)", "a", "b", "c", "d"}));
  ASSERT_EQ(list.units.size(), 7u);
  EXPECT_EQ(list.units[0].exponent, -6);
  EXPECT_EQ(list.units[1].dimension, Dimension::kUnknown);
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  EXPECT_FALSE(read_columns(path, {}, {0}, &data, &warnings, &error));
  EXPECT_EQ(error, path + ": a free-format text table, which the text table reader reads");
}

TEST_F(FormatsFile, FilesThatCannotBeReadAreNamed) {
  const std::string missing = (dir_ / "missing.raw").string();
  ColumnList list;
  std::string error;
  EXPECT_FALSE(list_columns(missing, {}, &list, &error));
  EXPECT_EQ(error, missing + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(missing));  // nothing is created
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  EXPECT_FALSE(read_columns(dir_.string(), {}, {0}, &data, &warnings, &error));
  EXPECT_EQ(error, dir_.string() + ": Is a directory");
  const std::string empty = write("empty.raw", "");
  ReadOptions raw;
  // Set explicitly, since empty content would be detected as kText and not reach the raw reader.
  raw.format = InputFormat::kNgspiceRaw;
  EXPECT_FALSE(read_columns(empty, raw, {0}, &data, &warnings, &error));
  EXPECT_EQ(error, empty + ": not a raw file: it begins with '', not 'Title:'");
}

#if !defined(_WIN32)
// The device yields no bytes, which is a text table without names and not an error.
TEST(Formats, ReadsWhatIsNotARegularFile) {
  ColumnList list;
  std::string error;
  ASSERT_TRUE(list_columns("/dev/null", {}, &list, &error)) << error;
  EXPECT_EQ(list.format, InputFormat::kText);
  EXPECT_TRUE(list.names.empty());
}
#endif

}  // namespace
}  // namespace rerorev
