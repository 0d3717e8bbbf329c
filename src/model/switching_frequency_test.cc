#include "model/switching_frequency.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rerorev {
namespace {

// A node on steps of 1 µs, 0 V or 400 V; a rise between two rows crosses 200 V half way.
struct Node {
  std::vector<double> time;
  std::vector<double> volts;
  void add(std::initializer_list<double> values) {
    for (double v : values) {
      time.push_back(static_cast<double>(time.size()) * 1e-6);
      volts.push_back(v);
    }
  }
};

TEST(SwitchingFrequency, PeriodsBetweenRisingEdges) {
  // Rises at 1.5, 11.5 and 23.5 µs: periods of 10 µs and 12 µs.
  Node n;
  n.add({0, 0});
  for (int k = 0; k < 5; ++k) n.add({400});
  for (int k = 0; k < 5; ++k) n.add({0});
  for (int k = 0; k < 6; ++k) n.add({400});
  for (int k = 0; k < 6; ++k) n.add({0});
  n.add({400, 400, 0});
  const SwitchingFrequency f = switching_frequency(n.time, n.volts, {0.0, n.time.back()});
  EXPECT_EQ(f.periods, 2u);
  EXPECT_NEAR(f.mean_hz, 2.0 / 22e-6, 1e-6);
  EXPECT_NEAR(f.min_hz, 1.0 / 12e-6, 1e-6);
  EXPECT_NEAR(f.max_hz, 1.0 / 10e-6, 1e-6);
  // The window keeps the first edge out.
  EXPECT_EQ(switching_frequency(n.time, n.volts, {5e-6, n.time.back()}).periods, 1u);
}

TEST(SwitchingFrequency, RingingNearTheMiddleMakesNoEdge) {
  // After each rise the node rings down to 150 V (above a quarter of the swing) and back.
  Node n;
  for (int cycle = 0; cycle < 3; ++cycle) n.add({0, 0, 400, 250, 150, 300, 400, 0, 0, 0});
  const SwitchingFrequency f = switching_frequency(n.time, n.volts, {0.0, n.time.back()});
  EXPECT_EQ(f.periods, 2u);
  EXPECT_NEAR(f.min_hz, 1e5, 1e-6);
  EXPECT_NEAR(f.max_hz, 1e5, 1e-6);
}

TEST(SwitchingFrequency, NoPeriodWithoutTwoEdges) {
  const struct {
    const char* what;
    std::vector<double> volts;
  } cases[] = {
      {"a flat node", {400, 400, 400, 400}},
      {"one rise", {0, 0, 400, 400}},
      {"not numbers", {0, std::nan(""), 400, std::nan("")}},
  };
  for (const auto& c : cases) {
    std::vector<double> time;
    for (std::size_t k = 0; k < c.volts.size(); ++k) time.push_back(static_cast<double>(k));
    const SwitchingFrequency f = switching_frequency(time, c.volts, {0.0, time.back()});
    EXPECT_EQ(f.periods, 0u) << c.what;
    EXPECT_TRUE(std::isnan(f.mean_hz)) << c.what;
  }
}

}  // namespace
}  // namespace rerorev
