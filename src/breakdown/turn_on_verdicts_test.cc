#include "breakdown/turn_on_verdicts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "breakdown/periodic_test.h"

namespace rerorev {
namespace {

// One switch on a 100 V bus, a cycle every 10 s, sampled every 1/8 s: on at 1 V from 0 to
// 4 s, a turn-off from 4 to 5 s, off at 100 V, a turn-on from 9 to 10 s (the voltage
// reaches the 10 V on-level at 9 + 90/99 s). The current is the case's, by its vertices
// within the period.
struct Fixture {
  std::vector<double> time, v, i;
  PowerWaveform trace() const { return {time, v, {}, i}; }
};

Fixture fixture(const std::vector<std::pair<double, double>>& current) {
  Fixture f;
  for (int k = 0; k * 0.125 <= 40.0; ++k) {
    const double t = k * 0.125;
    f.time.push_back(t);
    f.v.push_back(periodic({{0, 1}, {4, 1}, {5, 100}, {9, 100}, {10, 1}}, t));
    f.i.push_back(periodic(current, t));
  }
  return f;
}

constexpr SwitchLevels kLevels{10.0, 90.0};
constexpr double kOnLevelReached = 9.0 + 90.0 / 99.0;

// The channel's turn-on voltage against the bus decides; without the gates it is the
// voltage when the current turned positive, or, after a zero-voltage turn-on, at the end
// of the reverse conduction (1 s into the next period, at 1 V).
TEST(TurnOnVerdicts, VoltageAgainstTheBus) {
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> current;
    TurnOnVerdict verdict;
    double voltage_v;
  } cases[] = {
      {"zero-voltage",
       {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8.875, 0}, {9, -1}, {10, -1}},
       TurnOnVerdict::kZvs,
       1.0},
      {"positive a third into the fall",
       {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8.875, 0}, {9, -1}, {10, 2}},
       TurnOnVerdict::kPartial,
       67.0},
      {"positive since the switch went off, at the off-level",
       {{0, -1}, {4, 3}, {5, 3}, {5.125, 0.5}, {10, 2}},
       TurnOnVerdict::kPartial,
       90.0},
      {"positive before the voltage falls",
       {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8, -1}, {9, 1}, {10, 2}},
       TurnOnVerdict::kHard,
       100.0},
  };
  const OutputCapacitance coss = OutputCapacitance::constant(1e-3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = fixture(c.current);
    SwitchBreakdown s = break_down_switch(f.trace(), {0.0, 40.0}, kLevels, {});
    judge_turn_ons(f.trace(), 100.0, nullptr, coss, &s);
    ASSERT_EQ(s.turn_ons.size(), 4u);
    const bool zvs = c.verdict == TurnOnVerdict::kZvs;
    // The last zero-voltage turn-on's reverse conduction runs past the window: no instant.
    const std::size_t judged = zvs ? 3 : 4;
    for (std::size_t k = 0; k < judged; ++k) {
      const TurnOn& on = s.turn_ons[k];
      EXPECT_EQ(on.verdict, c.verdict) << k;
      EXPECT_NEAR(on.channel_on_voltage_v, c.voltage_v, 1e-9) << k;
      EXPECT_NEAR(on.channel_on_percent, c.voltage_v, 1e-9) << k;
      if (zvs) {
        EXPECT_NEAR(on.zvs_margin_s, 11.0 - kOnLevelReached, 1e-9) << k;
        EXPECT_TRUE(std::isnan(on.energy_left_j));
      } else {
        EXPECT_TRUE(std::isnan(on.zvs_margin_s));
        EXPECT_NEAR(on.charge_left_c, 1e-3 * c.voltage_v, 1e-12);
        EXPECT_NEAR(on.energy_left_j, 0.5e-3 * c.voltage_v * c.voltage_v, 1e-12);
      }
    }
    EXPECT_EQ(s.zvs_turn_ons, zvs ? 4u : 0u);
    EXPECT_EQ(s.partial_turn_ons, c.verdict == TurnOnVerdict::kPartial ? 4u : 0u);
    EXPECT_EQ(s.hard_turn_ons, c.verdict == TurnOnVerdict::kHard ? 4u : 0u);
    EXPECT_NEAR(s.turn_on_voltage_v.max, c.voltage_v, 1e-9);
    if (zvs) {
      EXPECT_TRUE(std::isnan(s.worst_turn_on_voltage_v));
      EXPECT_NEAR(s.zvs_margin_s.min, 11.0 - kOnLevelReached, 1e-9);
    } else {
      EXPECT_NEAR(s.worst_turn_on_voltage_v, c.voltage_v, 1e-9);
    }
    // Without a bus the current alone: a partial turn-on counts as hard.
    judge_turn_ons(f.trace(), std::nan(""), nullptr, coss, &s);
    EXPECT_EQ(s.zvs_turn_ons, zvs ? 4u : 0u);
    EXPECT_EQ(s.hard_turn_ons, zvs ? 0u : 4u);
  }
}

// With the gates the gate's instant is the channel's: the last turn-on since the switch
// went off before the voltage reached the on-level, else the first after it.
TEST(TurnOnVerdicts, TheGatesSayWhenTheChannelTurnedOn) {
  const Fixture zvs = fixture({{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8.875, 0}, {9, -1}, {10, -1}});
  SwitchBreakdown s = break_down_switch(zvs.trace(), {0.0, 40.0}, kLevels, {});
  // Half a second after the node arrived; an earlier one (at 3 s, while on) is not this
  // turn-on's.
  const std::vector<double> late = {3.0, 10.5, 20.5, 30.5, 40.5};
  judge_turn_ons(zvs.trace(), 100.0, &late, OutputCapacitance(), &s);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(s.turn_ons[k].verdict, TurnOnVerdict::kZvs);
    EXPECT_NEAR(s.turn_ons[k].zvs_margin_s, 10.5 - kOnLevelReached, 1e-9);
    EXPECT_NEAR(s.turn_ons[k].channel_on_voltage_v, 1.0, 1e-9);
  }
  // Before the voltage fell (at 8.5 s, 100 V): hard, whatever the current says.
  const std::vector<double> early = {8.5, 18.5, 28.5, 38.5};
  judge_turn_ons(zvs.trace(), 100.0, &early, OutputCapacitance(), &s);
  EXPECT_EQ(s.hard_turn_ons, 4u);
  // Part-way down the fall (at 9.5 s, 50.5 V): partial.
  const std::vector<double> middle = {9.5, 19.5, 29.5, 39.5};
  judge_turn_ons(zvs.trace(), 100.0, &middle, OutputCapacitance(), &s);
  EXPECT_EQ(s.partial_turn_ons, 4u);
  EXPECT_NEAR(s.turn_on_voltage_percent.mean, 50.5, 1e-9);
}

}  // namespace
}  // namespace rerorev
