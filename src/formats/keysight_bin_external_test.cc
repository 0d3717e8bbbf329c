// Real .bin captures from public repositories (their sources and licences are listed
// beside them), read where the shared data folder is present: a Keysight DSO-X 1102G file
// against the scope's own measurements saved with it, and a Rigol DHO824 file whose
// trigger edge shows where its time origin lies. RERO_SCOPE_DATA names the folder; by
// default it is looked for beside the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/scope_data_test.h"

namespace rerorev {
namespace {

// The times at which `v` rises through `level`, between samples by linear interpolation,
// once it has been below `level - hysteresis` (the noise about an edge is one edge).
std::vector<double> rising_edges(const std::vector<double>& t, const std::vector<double>& v,
                                 double level, double hysteresis) {
  std::vector<double> edges;
  bool armed = false;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i - 1] < level - hysteresis) armed = true;
    if (armed && v[i - 1] < level && v[i] >= level) {
      edges.push_back(t[i - 1] + (level - v[i - 1]) / (v[i] - v[i - 1]) * (t[i] - t[i - 1]));
      armed = false;
    }
  }
  return edges;
}

// agilent_3.txt: channel 1 at 998.0 kHz by the scope's frequency measurement and 999.99 kHz
// by its counter, 5.6 V peak to peak (to its printed digits); 200 ns/div about a centred
// trigger.
TEST(KeysightBinExternal, AgilentFileGivesTheScopesOwnMeasurements) {
  const std::filesystem::path folder = scope_data_folder();
  if (folder.empty()) GTEST_SKIP() << "no shared scope data here";
  ColumnList list;
  std::vector<ColumnData> data;
  ASSERT_TRUE(read_all(folder / "agilent_3.bin", &list, &data));
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "1", "2"}));
  EXPECT_EQ(list.units[1].text, "V");
  ASSERT_TRUE(list.capture);
  EXPECT_EQ(list.capture->samples, 4000U);
  const std::vector<double>& t = data[0].columns[0];
  const std::vector<double>& v = data[0].columns[1];
  EXPECT_EQ(t.front(), -1e-6);  // ten divisions of 200 ns, the trigger at the centre
  EXPECT_NEAR(t.back() - t.front(), 2e-6, 1e-9);

  const auto [low, high] = std::minmax_element(v.begin(), v.end());
  const double peak_to_peak = *high - *low;
  EXPECT_GE(peak_to_peak, 5.55);  // "5.6V"
  EXPECT_LT(peak_to_peak, 5.65);
  const std::vector<double> edges = rising_edges(t, v, (*high + *low) / 2, (*high - *low) / 10);
  ASSERT_GE(edges.size(), 2U);
  const double frequency = static_cast<double>(edges.size() - 1) / (edges.back() - edges.front());
  // The capture holds two periods whose codes step every few samples, so that an edge is
  // known to a few nanoseconds: the frequency to half a percent is what it can show, and
  // the scope's two figures both lie within that.
  EXPECT_NEAR(frequency, 998.0e3, 998.0e3 * 0.005);
  EXPECT_NEAR(frequency, 999.99e3, 999.99e3 * 0.005);
}

// The DHO's x origin is the screen's left edge stored as a positive number: its probe
// compensation square wave, triggered on its rising edge at the screen's centre, rises at
// time 0 once the origin is read as the time before the trigger.
TEST(KeysightBinExternal, RigolDhoFileRisesAtItsTrigger) {
  const std::filesystem::path folder = scope_data_folder();
  if (folder.empty()) GTEST_SKIP() << "no shared scope data here";
  ColumnList list;
  std::vector<ColumnData> data;
  ASSERT_TRUE(read_all(folder / "DHO824-ch12.bin", &list, &data));
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "CH1", "CH2"}));
  EXPECT_EQ(list.capture->version, "RG03");
  const std::vector<double>& t = data[0].columns[0];
  const std::vector<double>& v = data[0].columns[1];
  ASSERT_EQ(t.size(), 10000U);
  EXPECT_NEAR(t.front(), -0.002, 1e-10);  // stored as 0.002000000023
  const auto [low, high] = std::minmax_element(v.begin(), v.end());
  const std::vector<double> edges = rising_edges(t, v, (*high + *low) / 2, (*high - *low) / 10);
  ASSERT_GE(edges.size(), 2U);
  const auto nearest = std::min_element(
      edges.begin(), edges.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  EXPECT_LT(std::fabs(*nearest), 4e-7);          // within a sample of the trigger
  EXPECT_NEAR(edges[1] - edges[0], 1e-3, 1e-6);  // the 1 kHz compensation signal
}

}  // namespace
}  // namespace rerorev
