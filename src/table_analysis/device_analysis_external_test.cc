// The shipped example through the analysis with the real device files of the open
// transistor database's file exchange (../shared/data/devices, or $RERO_DEVICE_DIR):
// skipped where they are not found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/device_file.h"
#include "table_analysis/analyse.h"

namespace rerorev {
namespace {

std::string device_path(const char* file) {
  std::string dir;
  if (const char* given = std::getenv("RERO_DEVICE_DIR")) dir = given;
  for (const char* up : {"/../shared/data/devices", "/../../shared/data/devices"}) {
    if (dir.empty() && std::filesystem::is_directory(std::string(RERO_SOURCE_DIR) + up)) {
      dir = std::string(RERO_SOURCE_DIR) + up;
    }
  }
  const std::string path = dir + "/" + file;
  return !dir.empty() && std::filesystem::exists(path) ? path : std::string();
}

TEST(DeviceAnalysisExternal, JunctionTemperatureOfTheExampleOnRealDevices) {
  for (const char* file : {"CREE_C3M0060065J.json", "ROHMSemiconductor_SCT3060AW7.json"}) {
    const std::string path = device_path(file);
    if (path.empty()) GTEST_SKIP() << "no device files beside the project";
    auto device = std::make_shared<Device>();
    std::string error;
    ASSERT_TRUE(read_device_file(path, device.get(), &error)) << error;
    auto ds = std::make_shared<DeviceSettings>();
    ds->low_side = ds->high_side = device;
    ds->case_c = 80.0;
    AnalysisSettings settings;
    settings.from = 1e-4;
    settings.columns = {};
    settings.defaults = {1, 2, 5, 3, 4, 6, 7};  // the example's columns, as input.txt maps them
    settings.breakdown = BreakdownOptions{};
    settings.device = ds;
    const std::vector<TableResult> results =
        analyse_table(std::string(RERO_SOURCE_DIR) + "/examples/wave_llc.txt", settings);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].ok) << results[0].error;
    for (const SwitchBreakdown* s :
         {&results[0].breakdown->low_side, &results[0].breakdown->high_side}) {
      const SwitchDeviceFigures& d = s->device;
      ASSERT_TRUE(d.thermal) << file;
      EXPECT_TRUE(d.converged) << file;
      EXPECT_GT(d.mean_c, 80.0) << file;
      EXPECT_LT(d.mean_c, 81.0) << file;  // a third of a watt through about 1 K/W
      EXPECT_GE(d.peak_c, d.mean_c) << file;
      EXPECT_NEAR(d.mean_c, d.from_mean_loss_c, 1e-6) << file;
      // The 10 µs pulse's area for the 100 kHz period; the channel at the drive's voltage.
      EXPECT_NE(d.soa.find("(10 \xC2\xB5s pulse)"), std::string::npos) << d.soa;
      EXPECT_NE(d.conduction.find("channel curve at "), std::string::npos) << file;
      EXPECT_TRUE(d.turn_on.zero_voltage) << file;  // the example switches at zero voltage
      EXPECT_TRUE(d.turn_off.compared) << file;
    }
  }
}

}  // namespace
}  // namespace rerorev
