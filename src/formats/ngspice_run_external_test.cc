// ngspice itself writes the files: the netlist in testdata/ saves the same vectors of one
// run as a binary raw file, an ASCII raw file and a wrdata text table (16 significant
// digits). The raw readers must give exactly the values that table shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/formats.h"

namespace rerorev {
namespace {

struct Table {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> columns;  // the values as the table writes them
};

Table read_wrdata(const std::string& path) {
  std::ifstream in(path);
  Table table;
  std::string line;
  std::getline(in, line);
  std::istringstream heading(line);
  for (std::string word; heading >> word;) table.names.push_back(word);
  table.columns.resize(table.names.size());
  while (std::getline(in, line)) {
    std::istringstream row(line);
    for (auto& column : table.columns) {
      std::string value;
      row >> value;
      column.push_back(value);
    }
  }
  return table;
}

std::string as_written(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15e", value);
  return text;
}

class NgspiceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("rerorev-ngspice-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::string netlist = std::string(RERO_SOURCE_DIR) + "/src/formats/testdata/switch.cir";
    const std::string command =
        "cd '" + dir_.string() + "' && ngspice -b '" + netlist + "' > ngspice.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << "ngspice failed or is not installed (scripts/install-deps.sh ngspice); see "
        << (dir_ / "ngspice.log");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(NgspiceRun, RawFilesGiveTheValuesOfTheTextExport) {
  const Table table = read_wrdata(path("switch.txt"));
  ASSERT_EQ(table.names, (std::vector<std::string>{"time", "v(sw)", "v(out)", "i(vil)"}));
  ASSERT_GT(table.columns[0].size(), 1000u);

  for (const char* file : {"switch_binary.raw", "switch_ascii.raw"}) {
    SCOPED_TRACE(file);
    ColumnList list;
    std::string error;
    ASSERT_TRUE(list_columns(path(file), {}, &list, &error)) << error;
    EXPECT_EQ(list.format, InputFormat::kNgspiceRaw);
    ASSERT_EQ(list.names, table.names);
    std::vector<std::size_t> wanted;
    for (std::size_t i = 0; i < list.names.size(); ++i) wanted.push_back(i);
    std::vector<ColumnData> data;
    std::vector<std::string> warnings;
    ASSERT_TRUE(read_columns(path(file), {}, wanted, &data, &warnings, &error)) << error;
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(data.size(), 1u);
    for (std::size_t c = 0; c < wanted.size(); ++c) {
      ASSERT_EQ(data[0].columns[c].size(), table.columns[c].size());
      std::size_t differing = 0;
      for (std::size_t row = 0; row < table.columns[c].size(); ++row) {
        differing += as_written(data[0].columns[c][row]) != table.columns[c][row];
      }
      EXPECT_EQ(differing, 0u) << table.names[c];
    }
  }
  // The table itself, four traces under a heading naming them, is read as delimited text
  // (the console run would read it seven values at a time), with the same names.
  std::ifstream in(path("switch.txt"), std::ios::binary);
  std::string head(kDetectBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  EXPECT_EQ(detect_format(head), InputFormat::kDelimited);
  ColumnList list;
  std::string error;
  ASSERT_TRUE(list_columns(path("switch.txt"), {}, &list, &error)) << error;
  EXPECT_EQ(list.names, table.names);
}

}  // namespace
}  // namespace rerorev
