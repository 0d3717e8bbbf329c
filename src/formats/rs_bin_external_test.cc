// A real Rohde & Schwarz RTP export from a public repository (its source and licence are
// listed beside it), read where the shared data folder is present, against the scope's own
// CSV of the same waveform: every sample to the CSV's eight digits. RERO_SCOPE_DATA names
// the folder; by default it is looked for beside the source tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/scope_data_test.h"

namespace rerorev {
namespace {

// Its XML says MSB_FIRST; the floats are little-endian, as the CSV shows.
TEST(RsBinExternal, RtpExportGivesItsOwnCsv) {
  const std::filesystem::path folder = scope_data_folder();
  if (folder.empty()) GTEST_SKIP() << "no shared scope data here";
  const std::string path = (folder / "rs_rtp_01.bin").string();
  ColumnList list;
  std::string error;
  ASSERT_TRUE(list_columns(path, {}, &list, &error)) << error;
  EXPECT_EQ(list.format, InputFormat::kRsBin);
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "CH1_TR1"}));
  EXPECT_EQ(list.units[1].text, "V");
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  ASSERT_TRUE(read_columns(path, {}, {0, 1}, &data, &warnings, &error)) << error;
  ASSERT_EQ(data.size(), 1U);
  const std::vector<double>& t = data[0].columns[0];
  const std::vector<double>& v = data[0].columns[1];

  std::ifstream csv(folder / "rs_rtp_01.Wfm.csv");
  std::vector<std::string> lines;
  for (std::string line; std::getline(csv, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(v.size(), lines.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.8g", v[i]);
    if (std::stod(shown) != std::stod(lines[i])) {
      if (++differ <= 5) ADD_FAILURE() << "sample " << i << ": " << shown << ", CSV " << lines[i];
    }
  }
  EXPECT_EQ(differ, 0U);
  EXPECT_EQ(t.front(), -0.0025);
  EXPECT_NEAR(t.back(), 0.0025 - 1.25e-6, 1e-15);
}

}  // namespace
}  // namespace rerorev
