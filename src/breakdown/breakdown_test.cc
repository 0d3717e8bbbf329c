#include "breakdown/breakdown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace rerorev {
namespace {

// A half bridge on a 100 V bus, 10 s per cycle, rows every 0.125 s: the switch node rises
// from 1 V to 100 V between 4 and 5 s and falls back between 9 and 10 s. The low side's
// voltage is VM, the high side's VDHI - VM.
double switch_node(double t) {
  const double x = t - 10.0 * std::floor(t / 10.0);
  if (x < 4.0) return 1.0;
  if (x < 5.0) return 1.0 + 99.0 * (x - 4.0);
  if (x < 9.0) return 100.0;
  return 100.0 - 99.0 * (x - 9.0);
}

Waveforms half_bridge(double end = 40.0, double bus = 100.0) {
  Waveforms w;
  for (int k = 0; k * 0.125 <= end; ++k) {
    const double t = k * 0.125;
    w.time.push_back(t);
    w.vm.push_back(switch_node(t));
    w.vdhi.push_back(bus);
    w.id1.push_back(std::sin(0.2 * 3.14159265358979 * t));
    w.id2.push_back(-std::sin(0.2 * 3.14159265358979 * t));
    w.vload.push_back(0.0);
    w.iload.push_back(0.0);
  }
  return w;
}

bool has_message(const Breakdown& b, const std::string& part) {
  for (const std::string& m : b.messages) {
    if (m.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(Breakdown, BothSwitchesLevelsAndDeadTimes) {
  const Waveforms w = half_bridge();
  const Breakdown b = compute_breakdown(w, {0.0, 40.0}, {});
  ASSERT_TRUE(b.ok);
  EXPECT_TRUE(b.messages.empty()) << b.messages.front();
  EXPECT_DOUBLE_EQ(b.bus_v, 100.0);
  EXPECT_DOUBLE_EQ(b.levels.on_v, 10.0);
  EXPECT_DOUBLE_EQ(b.levels.off_v, 90.0);
  EXPECT_EQ(b.low_side.cycles, 3u);
  EXPECT_EQ(b.high_side.cycles, 3u);
  // The high side turns on as the node rises: its voltage 100 - VM falls below 90 V at
  // 4 + 9/99 s.
  EXPECT_NEAR(b.high_side.first_cycle_start, 4.0 + 9.0 / 99.0, 1e-12);
  EXPECT_NEAR(b.low_side.first_cycle_start, 9.0 + 10.0 / 99.0, 1e-12);
  // Neither switch is on while the node is between 10 and 90 V: 80/99 s per edge.
  for (const DeadTime* d : {&b.low_on_after_high_off, &b.high_on_after_low_off}) {
    EXPECT_EQ(d->count, 4u);
    EXPECT_NEAR(d->seconds.mean, 80.0 / 99.0, 1e-12);
    EXPECT_NEAR(d->seconds.min, 80.0 / 99.0, 1e-12);
    EXPECT_NEAR(d->seconds.max, 80.0 / 99.0, 1e-12);
  }

  // Levels in volts move the edges; a level in % still takes the bus.
  BreakdownOptions volts;
  volts.on_level = {20.0, false};
  volts.off_level = {80.0, true};
  const Breakdown v = compute_breakdown(w, {0.0, 40.0}, volts);
  ASSERT_TRUE(v.ok);
  EXPECT_DOUBLE_EQ(v.levels.on_v, 20.0);
  EXPECT_DOUBLE_EQ(v.levels.off_v, 80.0);
  EXPECT_NEAR(v.low_side.turn_ons[0].start, 9.0 + 20.0 / 99.0, 1e-12);
  EXPECT_NEAR(v.low_side.turn_ons[0].end, 9.0 + 80.0 / 99.0, 1e-12);
  EXPECT_NEAR(v.low_on_after_high_off.seconds.mean, 60.0 / 99.0, 1e-12);
}

TEST(Breakdown, OptionsThatCannotWork) {
  const Waveforms w = half_bridge();
  struct Case {
    const char* name;
    BreakdownOptions options;
    const char* message;
  };
  BreakdownOptions crossed;
  crossed.on_level = {60.0, true};
  crossed.off_level = {50.0, true};
  BreakdownOptions not_a_number;
  not_a_number.on_level = {std::numeric_limits<double>::quiet_NaN(), false};
  BreakdownOptions negative_resistance;
  negative_resistance.high_side = {ConductionModel::Kind::kRdsOn, -0.1};
  BreakdownOptions infinite_saturation;
  infinite_saturation.low_side = {ConductionModel::Kind::kVceSat,
                                  std::numeric_limits<double>::infinity()};
  const Case cases[] = {
      {"crossed levels", crossed, "the on-level (60 V) must lie below the off-level (50 V)"},
      {"level not a number", not_a_number, "must be numbers"},
      {"negative on-resistance", negative_resistance,
       "high side: the on-resistance must be a number of at least 0, not -0.1"},
      {"infinite saturation voltage", infinite_saturation,
       "low side: the saturation voltage must be a number of at least 0, not inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Breakdown b = compute_breakdown(w, {0.0, 40.0}, c.options);
    EXPECT_FALSE(b.ok);
    ASSERT_EQ(b.messages.size(), 1u);
    EXPECT_NE(b.messages[0].find(c.message), std::string::npos) << b.messages[0];
  }
}

TEST(Breakdown, BusNearZero) {
  const Waveforms w = half_bridge(40.0, 0.01);
  Breakdown b = compute_breakdown(w, {0.0, 40.0}, {});
  EXPECT_FALSE(b.ok);
  EXPECT_TRUE(has_message(b, "is 0.01 V, too near zero to set levels in % of it")) << b.messages[0];
  // Levels in volts need no bus: the low side breaks down, the high side (its voltage is
  // then -VM) never switches.
  BreakdownOptions volts;
  volts.on_level = {10.0, false};
  volts.off_level = {90.0, false};
  b = compute_breakdown(w, {0.0, 40.0}, volts);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.low_side.cycles, 3u);
  EXPECT_TRUE(has_message(b,
                          "high side never switches in the window: its voltage stays from "
                          "-99.99 to -0.99 V (on below 10 V, off above 90 V)"))
      << b.messages[0];
}

// Bad windows leave the breakdown computed, with messages, and its figures 0.
TEST(Breakdown, MessagesForWhatCannotBeBrokenDown) {
  Waveforms w = half_bridge();
  Breakdown b = compute_breakdown(w, {0.0, 13.0}, {});  // turn-ons at 4.1 and 9.1 s
  ASSERT_TRUE(b.ok);
  EXPECT_TRUE(has_message(b,
                          "low side: no complete switching cycle in the window (a cycle runs "
                          "from one turn-on to the next; 1 turn-on found)"));
  EXPECT_TRUE(has_message(b, "high side: no complete switching cycle in the window"));
  EXPECT_TRUE(std::isnan(b.low_side.total_w()));  // not measured, never 0

  for (double& v : w.vm) v = 50.0;
  b = compute_breakdown(w, {0.0, 40.0}, {});
  ASSERT_TRUE(b.ok);
  EXPECT_TRUE(has_message(b,
                          "low side never switches in the window: its voltage stays from 50 "
                          "to 50 V (on below 10 V, off above 90 V)"));
  EXPECT_TRUE(has_message(b, "high side never switches"));
  EXPECT_EQ(b.low_on_after_high_off.count, 0u);
  EXPECT_TRUE(std::isnan(b.low_on_after_high_off.seconds.mean));

  w = half_bridge();
  w.id1[100] = std::numeric_limits<double>::quiet_NaN();
  b = compute_breakdown(w, {0.0, 40.0}, {});
  ASSERT_TRUE(b.ok);
  EXPECT_TRUE(has_message(b, "low side: the window holds values that are not numbers"));
  EXPECT_FALSE(has_message(b, "high side: the window holds values"));
}

}  // namespace
}  // namespace rerorev
