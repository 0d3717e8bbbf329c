// The device files of the open transistor database's public file exchange, where they are
// found beside the project (../shared/data/devices, or $RERO_DEVICE_DIR); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/device_file.h"

namespace rerorev {
namespace {

std::string device_dir() {
  if (const char* dir = std::getenv("RERO_DEVICE_DIR")) return dir;
  for (const char* up : {"/../shared/data/devices", "/../../shared/data/devices"}) {
    const std::string dir = std::string(RERO_SOURCE_DIR) + up;
    if (std::filesystem::is_directory(dir)) return dir;
  }
  return "";
}

Device read_or_skip(const std::string& file, bool* found) {
  Device d;
  *found = false;
  const std::string dir = device_dir();
  if (dir.empty() || !std::filesystem::exists(dir + "/" + file)) return d;
  std::string error;
  EXPECT_TRUE(read_device_file(dir + "/" + file, &d, &error)) << error;
  *found = true;
  return d;
}

const char* const kFiles[] = {"CREE_C3M0060065J.json", "ROHMSemiconductor_SCT3060AW7.json"};

TEST(DeviceFileExternal, StepResponseReproducesTheFilesOwnCurve) {
  for (const char* file : kFiles) {
    bool found = false;
    const Device d = read_or_skip(file, &found);
    if (!found) GTEST_SKIP() << "no device files beside the project";
    ASSERT_TRUE(d.thermal.usable()) << d.thermal.error;
    const ThermalPart& t = d.thermal.value;
    ASSERT_GT(t.curve_t_s.size(), 10u) << file;
    for (std::size_t k = 0; k < t.curve_t_s.size(); ++k) {
      const double z = step_response(t.network, t.curve_t_s[k]);
      EXPECT_NEAR(z, t.curve_k_per_w[k], 0.05 * t.curve_k_per_w[k])
          << file << " at " << t.curve_t_s[k] << " s";
    }
    // Both files' element vectors are a fit of the long times only: the network is fitted.
    EXPECT_NE(t.how.find("fitted to graph_t_rthjc"), std::string::npos) << t.how;
  }
}

TEST(DeviceFileExternal, EveryPartTheAnalysisUsesIsRead) {
  for (const char* file : kFiles) {
    bool found = false;
    const Device d = read_or_skip(file, &found);
    if (!found) GTEST_SKIP() << "no device files beside the project";
    EXPECT_EQ(d.t_j_max_c, 175.0) << file;
    for (const std::string* error :
         {&d.channel.error, &d.e_on.error, &d.e_off.error, &d.soa.error, &d.c_oss.error}) {
      EXPECT_EQ(*error, "") << file;
    }
    EXPECT_TRUE(d.channel.usable() && d.e_on.usable() && d.e_off.usable() && d.soa.usable() &&
                d.c_oss.usable())
        << file;
    // The outlines close with the vertical edge at the largest voltage, left out: each
    // ends at its highest voltage, below 700 V for these 650 V switches.
    for (const SoaCurve& s : d.soa.value) {
      EXPECT_GT(s.area.voltage_v.back(), 600.0) << file;
      EXPECT_LT(s.area.voltage_v.back(), 700.0) << file;
    }
    // The channel at the switching energies' gate voltage (15 V, 18 V) and 25 °C: both are
    // 60 mΩ switches at 20 A, more when hot.
    const std::vector<ChannelCurve> on = channel_at_gate(d.channel.value, d.e_on.value[0].v_g_v);
    const double r = channel_voltage(on, 20.0, 25.0) / 20.0;
    EXPECT_GT(r, 0.04) << file;
    EXPECT_LT(r, 0.08) << file;
    EXPECT_GT(channel_voltage(on, 20.0, 150.0), channel_voltage(on, 20.0, 25.0)) << file;
  }
}

}  // namespace
}  // namespace rerorev
