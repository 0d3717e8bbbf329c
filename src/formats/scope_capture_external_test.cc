// Real captures from public repositories (their sources and licences are listed beside
// them), read where the shared data folder is present: a Tektronix .wfm against the same
// capture saved by the instrument as CSV, every sample; a Teledyne LeCroy .trc against what
// its own descriptor states. RERO_SCOPE_DATA names the folder; by default it is looked for
// beside the source tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/scope_data_test.h"

namespace rerorev {
namespace {

// Every one of the 50 000 samples as the instrument's CSV prints it (nine digits, finer than
// the 15.6 uV step of its codes), and every time to the CSV's last digit.
TEST(ScopeCaptureExternal, TektronixWfmGivesItsOwnCsv) {
  const std::filesystem::path folder = scope_data_folder();
  if (folder.empty()) GTEST_SKIP() << "no shared scope data here";
  ColumnList list;
  std::vector<ColumnData> data;
  ASSERT_TRUE(read_all(folder / "analog_waveform.wfm", &list, &data));
  EXPECT_EQ(list.format, InputFormat::kTekWfm);
  ASSERT_EQ(data.size(), 1u);
  ASSERT_EQ(data[0].columns.size(), 2u);
  const std::vector<double>& time = data[0].columns[0];
  const std::vector<double>& volts = data[0].columns[1];
  std::istringstream csv(file_bytes(folder / "analog_waveform.csv"));
  std::string line;
  while (std::getline(csv, line) && line.rfind("TIME,", 0) != 0) {
  }
  std::size_t row = 0;
  while (std::getline(csv, line)) {
    const std::size_t comma = line.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    ASSERT_LT(row, volts.size());
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.8e", volts[row]);
    ASSERT_EQ(printed, line.substr(comma + 1)) << "row " << row;
    const double t = std::strtod(line.c_str(), nullptr);
    // Half a unit of the ninth digit, as printed (a time exactly half-way prints either way).
    const double digit = std::pow(10.0, std::floor(std::log10(std::fabs(t))) - 8);
    ASSERT_LE(std::fabs(time[row] - t), digit * 0.5 + 1e-21) << "row " << row;  // + rounding
    ++row;
  }
  EXPECT_EQ(row, 50000u);
  EXPECT_EQ(volts.size(), 50000u);
}

// The descriptor's own statements: one channel (C2) in volts, 100 002 samples 100 ns apart
// (its single-precision interval, exactly) from its horizontal offset, every code inside its
// minimum and maximum, and the first samples as the codes in the file give them.
TEST(ScopeCaptureExternal, LecroyTrcAgreesWithItsDescriptor) {
  const std::filesystem::path folder = scope_data_folder();
  if (folder.empty()) GTEST_SKIP() << "no shared scope data here";
  const std::string bytes = file_bytes(folder / "lecroy_2.trc");
  const std::size_t desc = bytes.find("WAVEDESC");
  ASSERT_NE(desc, std::string::npos);
  const auto f32 = [&](std::size_t at) {
    float v;
    std::memcpy(&v, bytes.data() + desc + at, 4);
    return static_cast<double>(v);
  };
  double horiz_offset;
  std::memcpy(&horiz_offset, bytes.data() + desc + 180, 8);
  const double gain = f32(156), offset = f32(160), most = f32(164), least = f32(168);
  ColumnList list;
  std::vector<ColumnData> data;
  ASSERT_TRUE(read_all(folder / "lecroy_2.trc", &list, &data));
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "C2"}));
  EXPECT_EQ(list.units[1].dimension, Dimension::kVoltage);
  ASSERT_EQ(data.size(), 1u);
  const std::vector<double>& time = data[0].columns[0];
  const std::vector<double>& volts = data[0].columns[1];
  ASSERT_EQ(volts.size(), 100002u);
  EXPECT_EQ(time.front(), horiz_offset);
  EXPECT_EQ(time.back(), 100001 * f32(176) + horiz_offset);  // the float interval, exactly
  EXPECT_EQ(f32(176), static_cast<double>(1e-7f));
  for (std::size_t i = 0; i < volts.size(); ++i) {
    ASSERT_GE(volts[i], gain * least - offset) << i;
    ASSERT_LE(volts[i], gain * most - offset) << i;
  }
  for (std::size_t i = 0; i < 8; ++i) {
    std::int16_t code;
    std::memcpy(&code, bytes.data() + desc + 346 + 2 * i, 2);
    EXPECT_EQ(volts[i], gain * code - offset) << i;
  }
}

}  // namespace
}  // namespace rerorev
