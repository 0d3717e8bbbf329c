#include "breakdown/gate_edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "breakdown/breakdown.h"

namespace rerorev {
namespace {

// A gate sampled every 10 ns from its values: off at 0 V, on at 12 V.
GateEdges edges_of(const std::vector<double>& gate, double level, bool percent) {
  std::vector<double> time;
  for (std::size_t k = 0; k < gate.size(); ++k) time.push_back(static_cast<double>(k) * 10e-9);
  return find_gate_edges(time, gate, {0.0, time.back()}, level, percent);
}

TEST(GateEdges, OneInstantPerEdgeAtTheLevel) {
  const struct {
    const char* what;
    std::vector<double> gate;
    double level;
    bool percent;
    std::vector<double> rising, falling;
    double level_v;
  } cases[] = {
      {"clean edges", {0, 0, 12, 12, 12, 0, 0, 0, 12, 12}, 50, true, {15e-9, 75e-9}, {45e-9}, 6},
      // Ringing about the level within a tenth of the swing: one instant, the last
      // crossing before the gate leaves the band.
      {"ringing", {0, 0, 6.5, 5.5, 6.5, 12, 12, 0, 0, 12}, 50, true, {35e-9, 85e-9}, {65e-9}, 6},
      // A spike below the off level does not move the rest levels.
      {"spike", {0, -6, 0, 0, 12, 12, 12, 0, 0, 0, 12, 12}, 50, true, {35e-9, 95e-9}, {65e-9}, 6},
      {"in volts", {0, 0, 12, 12, 0, 0}, 3, false, {12.5e-9}, {37.5e-9}, 3},
      {"never crosses", {0, 0, 12, 12, 0, 0}, 20, false, {}, {}, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GateEdges e = edges_of(c.gate, c.level, c.percent);
    EXPECT_DOUBLE_EQ(e.level_v, c.level_v);
    ASSERT_EQ(e.rising.size(), c.rising.size());
    ASSERT_EQ(e.falling.size(), c.falling.size());
    for (std::size_t k = 0; k < c.rising.size(); ++k) EXPECT_NEAR(e.rising[k], c.rising[k], 1e-18);
    for (std::size_t k = 0; k < c.falling.size(); ++k) {
      EXPECT_NEAR(e.falling[k], c.falling[k], 1e-18);
    }
  }
}

// Levels at the ends of the doubles' range, or one double apart, still give two rest
// levels: the middle of the swing neither overflows nor leaves a side without samples.
TEST(GateEdges, RestLevelsAtTheEndsOfTheRange) {
  const double big = 1.7e308;
  const double next = std::nextafter(1.0, 2.0);
  const struct {
    const char* what;
    std::vector<double> gate;
    double low_v, high_v;
  } cases[] = {
      {"near the largest double", {1e308, 1e308, big, big, big, 1e308, 1e308, big}, 1e308, big},
      {"one double apart", {1.0, 1.0, next, next, next, 1.0, 1.0, next}, 1.0, next},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GateEdges e = edges_of(c.gate, 50, true);
    EXPECT_EQ(e.low_v, c.low_v);
    EXPECT_EQ(e.high_v, c.high_v);
  }
}

// A dead time pairs one gate's turn-off with the other's next turn-on, unless the first
// gate turned on again before it.
TEST(GateEdges, DeadTimePairsEachTurnOffWithTheOtherGatesTurnOn) {
  const DeadTime d = gate_dead_time({1.0, 5.0, 9.0}, {6.0, 10.0}, {1.5, 7.0, 9.25});
  EXPECT_EQ(d.count, 2u);  // 5.0 is followed by its own turn-on at 6.0
  EXPECT_DOUBLE_EQ(d.seconds.min, 0.25);
  EXPECT_DOUBLE_EQ(d.seconds.max, 0.5);
  EXPECT_DOUBLE_EQ(d.seconds.mean, 0.375);
  EXPECT_EQ(gate_dead_time({1.0}, {}, {}).count, 0u);
}

}  // namespace
}  // namespace rerorev
