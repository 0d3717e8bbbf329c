#include "breakdown/switch_phases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "breakdown/periodic_test.h"

namespace rerorev {
namespace {

constexpr double kStep = 0.125;  // rows; every vertex lies on a row

// One switch on a 100 V bus, a cycle every 10 s: on at 1 V from 0 to 4 s while its
// current rises from -1 A (reverse) through 0 at 1 s to 3 A; a turn-off from 4 to 5 s at
// 3 A, its current falling to 0 within the next row; off at 100 V; from 8.875 s the
// current goes to -1 A and a turn-on from 9 to 10 s at -1 A (zero-voltage). In every row
// step the voltage or the current is constant, so the power is linear between rows and
// the trapezoid is exact.
const Vertices kVoltage = {{0, 1}, {4, 1}, {5, 100}, {9, 100}, {10, 1}};
const Vertices kCurrent = {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8.875, 0}, {9, -1}, {10, -1}};

struct Table {
  std::vector<double> time, v, i;
  PowerWaveform trace() const { return {time, v, {}, i}; }
};

Table sample(const std::function<double(double)>& v, const std::function<double(double)>& i,
             double end) {
  Table table;
  for (int k = 0; k * kStep <= end; ++k) {
    const double t = k * kStep;
    table.time.push_back(t);
    table.v.push_back(v(t));
    table.i.push_back(i(t));
  }
  return table;
}

Table base_table(double end = 40.0) {
  return sample([](double t) { return periodic(kVoltage, t); },
                [](double t) { return periodic(kCurrent, t); }, end);
}

constexpr SwitchLevels kLevels{10.0, 90.0};
// Where the voltage crosses the levels on its ramps of 99 V per second.
constexpr double kOffLevelFalling = 10.0 / 99.0;  // after 9 s
constexpr double kOnLevelFalling = 90.0 / 99.0;
constexpr double kOnLevelRising = 9.0 / 99.0;  // after 4 s
constexpr double kOffLevelRising = 89.0 / 99.0;

TEST(SwitchPhases, PhasesEnergiesAndEventsOfExactCycles) {
  const Table table = base_table();
  const SwitchBreakdown s = break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {});
  ASSERT_EQ(s.cycles, 3u);  // turn-ons at 9.1, 19.1, 29.1, 39.1 s
  EXPECT_NEAR(s.first_cycle_start, 9.0 + kOffLevelFalling, 1e-12);
  EXPECT_NEAR(s.last_cycle_end, 39.0 + kOffLevelFalling, 1e-12);
  EXPECT_NEAR(s.switching_frequency_hz, 0.1, 1e-12);

  const double turn_on = -50.0 * 80.0 / 99.0;
  const double reverse = -0.5 - 0.5;
  const double conduction = 4.5 + 1.5;
  const double turn_off = 3.0 * 50.0 * 80.0 / 99.0;
  const double off = 3.0 * 95.0 * 10.0 / 99.0 + 18.75 - 6.25 - 95.0 * 10.0 / 99.0;
  const double expected[kPhaseCount] = {turn_on, conduction, reverse, turn_off, off};
  const double total = 117.5;
  // Shares are of what the dissipating phases add up to; the turn-on and the reverse
  // conduction give energy back and have none.
  const double dissipated = conduction + turn_off + off;
  for (Phase p : kPhases) {
    SCOPED_TRACE(phase_name(p));
    const PhaseFigures& f = s.phase(p);
    const double e = expected[static_cast<std::size_t>(p)];
    EXPECT_NEAR(f.energy_j.mean, e, 1e-9);
    EXPECT_NEAR(f.energy_j.min, e, 1e-9);
    EXPECT_NEAR(f.energy_j.max, e, 1e-9);
    EXPECT_NEAR(f.power_w, e / 10.0, 1e-10);
    if (e > 0) {
      EXPECT_NEAR(f.share_percent, e / dissipated * 100.0, 1e-9);
    } else {
      EXPECT_TRUE(std::isnan(f.share_percent));
    }
    // Without an output capacitance the terminals' split is the split.
    EXPECT_EQ(s.terminal_phases[static_cast<std::size_t>(p)].energy_j.mean, f.energy_j.mean);
  }
  EXPECT_FALSE(s.channel);
  EXPECT_NEAR(s.dissipated_j, dissipated, 1e-9);
  EXPECT_TRUE(std::isnan(s.total.share_percent));  // not 100 % of what is dissipated
  EXPECT_NEAR(s.total.energy_j.mean, total, 1e-9);
  EXPECT_NEAR(s.total_w(), total / 10.0, 1e-10);
  EXPECT_NEAR(s.total_w() * 30.0,
              trapezoid_energy(table.trace(), {s.first_cycle_start, s.last_cycle_end}), 1e-9);

  // Every turn-on in the window, and every turn-off: four each.
  ASSERT_EQ(s.turn_ons.size(), 4u);
  ASSERT_EQ(s.turn_offs.size(), 4u);
  EXPECT_EQ(s.zvs_turn_ons, 4u);
  EXPECT_EQ(s.hard_turn_ons, 0u);
  EXPECT_TRUE(std::isnan(s.worst_turn_on_voltage_v));  // no hard turn-on: not measured
  EXPECT_TRUE(std::isnan(s.turn_ons[0].voltage_v));
  EXPECT_NEAR(s.turn_ons[1].start, 19.0 + kOffLevelFalling, 1e-12);
  EXPECT_NEAR(s.turn_ons[1].end, 19.0 + kOnLevelFalling, 1e-12);
  EXPECT_NEAR(s.turn_offs[1].start, 14.0 + kOnLevelRising, 1e-12);
  EXPECT_NEAR(s.turn_offs[1].end, 14.0 + kOffLevelRising, 1e-12);
  EXPECT_NEAR(s.turn_off_current_a.mean, 3.0, 1e-12);
  EXPECT_NEAR(s.voltage_min_v, 1.0, 1e-12);
  EXPECT_NEAR(s.voltage_max_v, 100.0, 1e-12);

  // The spans of the second cycle, in order, each edge between rows where the line puts it.
  const std::vector<PhaseInterval> cycle = {
      {19.0 + kOffLevelFalling, 19.0 + kOnLevelFalling, Phase::kTurnOn},
      {19.0 + kOnLevelFalling, 21.0, Phase::kReverseConduction},
      {21.0, 24.0 + kOnLevelRising, Phase::kConduction},
      {24.0 + kOnLevelRising, 24.0 + kOffLevelRising, Phase::kTurnOff},
      {24.0 + kOffLevelRising, 29.0 + kOffLevelFalling, Phase::kOff}};
  std::size_t first = 0;
  while (first < s.spans.size() && s.spans[first].start < 19.0) ++first;
  ASSERT_LE(first + cycle.size(), s.spans.size());
  for (std::size_t k = 0; k < cycle.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(s.spans[first + k].phase, cycle[k].phase);
    EXPECT_NEAR(s.spans[first + k].start, cycle[k].start, 1e-12);
    EXPECT_NEAR(s.spans[first + k].end, cycle[k].end, 1e-12);
  }
}

// The instant the current turns positive decides the verdict and gives its voltage.
TEST(SwitchPhases, HardTurnOnsAtTheVoltageWhenTheCurrentTurnedPositive) {
  struct Case {
    const char* name;
    Vertices voltage;
    Vertices current;
    double positive_at;  // within the period
    double voltage_v;
  };
  const Case cases[] = {
      // The current crosses zero a third into the fall: at 67 V.
      {"crossing during the turn-on",
       kVoltage,
       {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8.875, 0}, {9, -1}, {10, 2}},
       9.0 + 1.0 / 3.0,
       100.0 - 99.0 / 3.0},
      // Positive from 8.5 s while still off: the positive stretch's start, at 100 V.
      {"positive before the voltage falls",
       kVoltage,
       {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8, -1}, {9, 1}, {10, 2}},
       8.5,
       100.0},
      // Positive all through the off time: not before the switch went off, at 90 V.
      {"positive since the switch went off",
       kVoltage,
       {{0, -1}, {4, 3}, {5, 3}, {5.125, 0.5}, {10, 2}},
       4.0 + kOffLevelRising,
       90.0},
      // Both levels and the current's zero in one row step (9 to 9.125 s).
      {"one step from off to on",
       {{0, 1}, {4, 1}, {5, 100}, {9, 100}, {9.125, 1}, {10, 1}},
       {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8.875, 0}, {9, -1}, {9.125, 1}, {10, -1}},
       9.0625,
       50.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Table table = sample([&](double t) { return periodic(c.voltage, t); },
                               [&](double t) { return periodic(c.current, t); }, 40.0);
    const SwitchBreakdown s = break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {});
    ASSERT_EQ(s.turn_ons.size(), 4u);
    EXPECT_EQ(s.zvs_turn_ons, 0u);
    EXPECT_EQ(s.hard_turn_ons, 4u);
    for (std::size_t k = 0; k < s.turn_ons.size(); ++k) {
      EXPECT_FALSE(s.turn_ons[k].zero_voltage);
      EXPECT_NEAR(s.turn_ons[k].current_positive_at, 10.0 * static_cast<double>(k) + c.positive_at,
                  1e-9);
      EXPECT_NEAR(s.turn_ons[k].voltage_v, c.voltage_v, 1e-9);
    }
    EXPECT_NEAR(s.worst_turn_on_voltage_v, c.voltage_v, 1e-9);
  }
}

// Probe noise on the current: a crossing of zero within the noise is no turn-on. Each
// case adds uniform noise of the given share of the peak current (3 A) to the currents of
// the zero-voltage fixture and of the hard one (the current crosses zero a third into the
// fall, at 67 V); the verdicts and the hard turn-ons' voltage stay.
TEST(SwitchPhases, VerdictsHoldOnNoisyCurrents) {
  const Vertices hard = {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {8.875, 0}, {9, -1}, {10, 2}};
  // Zero-voltage, but the current hovers at zero while the voltage falls.
  const Vertices hovering = {{0, -1}, {4, 3}, {5, 3}, {5.125, 0}, {10, 0}};
  const struct {
    const char* name;
    const Vertices& current;
    double noise;  // share of 3 A
    bool zero_voltage;
  } cases[] = {
      {"zero-voltage, 1 mA in 3 A", kCurrent, 1e-3 / 3.0, true},
      {"hovering at zero, 1 %", hovering, 0.01, true},
      {"hard, 1 %", hard, 0.01, false},
      {"hard, clean", hard, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Table table = sample([](double t) { return periodic(kVoltage, t); },
                         [&](double t) { return periodic(c.current, t); }, 40.0);
    for (double& i : table.i) i += 3.0 * c.noise * unit(random);
    const SwitchBreakdown s = break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {});
    // Above the noise, and far below the currents that decide.
    EXPECT_GE(s.current_threshold_a, 3.0 * c.noise);
    EXPECT_LE(s.current_threshold_a, 0.25);
    ASSERT_EQ(s.turn_ons.size(), 4u);
    EXPECT_EQ(s.zvs_turn_ons, c.zero_voltage ? 4u : 0u);
    if (!c.zero_voltage) {
      for (const TurnOn& on : s.turn_ons) EXPECT_NEAR(on.voltage_v, 100.0 - 99.0 / 3.0, 2.0);
    }
  }
}

// The current a turn-off cuts comes from the conduction current's course, not from the
// current where the voltage crosses the on-level (by then part of it has moved into
// capacitances). In each case the current departs from its course at 4 s, before the
// voltage leaves the on-level (4.09 s), and falls to 1 A by 4.25 s.
TEST(SwitchPhases, TurnOffCurrentFromTheConductionTrend) {
  const double pi = 3.14159265358979323846;
  const struct {
    const char* name;
    std::function<double(double)> conduction;  // over [0, 4] s within the period
    double noise;                              // uniform, in A
    double tolerance;                          // share of the cut current
  } cases[] = {
      {"a ramp", [](double x) { return -1.0 + x; }, 0.0, 1e-9},
      {"a ramp with 10 mA of noise", [](double x) { return -1.0 + x; }, 0.01, 0.01},
      {"a sine's falling side", [&](double x) { return 3.0 * std::sin(pi * (x + 0.5) / 5.0); }, 0.0,
       0.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double cut = c.conduction(4.0);
    const auto current = [&](double t) {
      const double x = t - 10.0 * std::floor(t / 10.0);
      if (x <= 4.0) return c.conduction(x);
      if (x <= 4.25) return cut + (x - 4.0) / 0.25 * (1.0 - cut);
      if (x <= 5.0) return 1.0 - (x - 4.25) / 0.75;
      return x < 9.0 ? 0.0 : -1.0;
    };
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Table table = sample([](double t) { return periodic(kVoltage, t); }, current, 40.0);
    for (double& i : table.i) i += c.noise * unit(random);
    const SwitchBreakdown s = break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {});
    ASSERT_EQ(s.turn_offs.size(), 4u);
    EXPECT_TRUE(std::isnan(s.turn_offs[0].current_a));  // on since the window's start
    for (std::size_t k = 1; k < s.turn_offs.size(); ++k) {
      EXPECT_NEAR(s.turn_offs[k].current_a, cut, c.tolerance * std::fabs(cut)) << k;
    }
  }
  // The spread leaves out the turn-off without a trend.
  const Table table = base_table();
  const SwitchBreakdown s = break_down_switch(table.trace(), {3.9, 40.0}, kLevels, {});
  ASSERT_EQ(s.turn_offs.size(), 4u);
  EXPECT_TRUE(std::isnan(s.turn_offs[0].current_a));
  EXPECT_NEAR(s.turn_off_current_a.min, 3.0, 1e-9);
  EXPECT_NEAR(s.turn_off_current_a.max, 3.0, 1e-9);
}

// Leaving a state and coming back without reaching the other level is no transition.
TEST(SwitchPhases, ExcursionsBetweenTheLevelsStayInTheirState) {
  // Up to 50 V at 2 s during conduction, down to 50 V at 7 s during the off time.
  const Vertices voltage = {{0, 1},       {1.875, 1}, {2, 50},      {2.125, 1}, {4, 1}, {5, 100},
                            {6.875, 100}, {7, 50},    {7.125, 100}, {9, 100},   {10, 1}};
  const Table table = sample([&](double t) { return periodic(voltage, t); },
                             [](double t) { return periodic(kCurrent, t); }, 40.0);
  const SwitchBreakdown s = break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {});
  EXPECT_EQ(s.cycles, 3u);
  EXPECT_EQ(s.turn_ons.size(), 4u);
  EXPECT_EQ(s.turn_offs.size(), 4u);
  // The excursions' energy is the on time's and the off time's: the total is still the
  // trapezoid, and no span is a transition outside the turn-on and turn-off.
  double phases = 0.0;
  for (Phase p : kPhases) phases += s.phase(p).power_w;
  EXPECT_NEAR(phases * 30.0,
              trapezoid_energy(table.trace(), {s.first_cycle_start, s.last_cycle_end}), 1e-9);
  EXPECT_NEAR(s.phase(Phase::kTurnOn).energy_j.mean, -50.0 * 80.0 / 99.0, 1e-9);
  EXPECT_NEAR(s.phase(Phase::kTurnOff).energy_j.mean, 3.0 * 50.0 * 80.0 / 99.0, 1e-9);
  std::size_t transitions = 0;
  for (const PhaseInterval& span : s.spans) {
    if (span.phase == Phase::kTurnOn || span.phase == Phase::kTurnOff) ++transitions;
  }
  EXPECT_EQ(transitions, 8u);
}

TEST(SwitchPhases, WindowsThatCutCycles) {
  const Table table = base_table();
  // Starting in the middle of a turn-on: that one has no known start and counts nowhere.
  SwitchBreakdown s = break_down_switch(table.trace(), {9.5, 40.0}, kLevels, {});
  EXPECT_EQ(s.cycles, 2u);
  EXPECT_EQ(s.turn_ons.size(), 3u);
  EXPECT_NEAR(s.first_cycle_start, 19.0 + kOffLevelFalling, 1e-12);
  // One turn-on (9.1 s): no complete cycle, so no figure per cycle (not numbers, never 0),
  // the events still listed.
  s = break_down_switch(table.trace(), {0.0, 15.0}, kLevels, {});
  EXPECT_EQ(s.cycles, 0u);
  EXPECT_EQ(s.turn_ons.size(), 1u);
  EXPECT_EQ(s.turn_offs.size(), 2u);  // at 4.1 and 14.1 s
  for (double figure : {s.total_w(), s.switching_frequency_hz, s.total.energy_j.mean,
                        s.phase(Phase::kConduction).share_percent, s.first_cycle_start,
                        s.peak_current_a, s.rms_current_a}) {
    EXPECT_TRUE(std::isnan(figure)) << figure;
  }
  EXPECT_NEAR(s.turn_off_current_a.mean, 3.0, 1e-9);  // the events are still measured
  // A window outside the table, or of no length: nothing.
  s = break_down_switch(table.trace(), {50.0, 60.0}, kLevels, {});
  EXPECT_TRUE(s.turn_ons.empty());
  EXPECT_TRUE(s.spans.empty());
}

TEST(SwitchPhases, ConductionModelsReplaceTheOnStateLoss) {
  const Table table = base_table();
  const SwitchBreakdown measured = break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {});
  using Kind = ConductionModel::Kind;
  // V * |i|: |i| is linear between the edges, so the trapezoid is exact.
  const SwitchBreakdown vce =
      break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {Kind::kVceSat, 2.0});
  EXPECT_TRUE(vce.conduction_corrected);
  EXPECT_NEAR(vce.phase(Phase::kReverseConduction).energy_j.mean, 2.0 * (9.0 / 99.0 + 0.5), 1e-9);
  EXPECT_NEAR(vce.phase(Phase::kConduction).energy_j.mean, 2.0 * (4.5 + 3.0 * 9.0 / 99.0), 1e-9);
  // i^2 * R scales with R; the other phases stay as measured.
  const SwitchBreakdown r1 =
      break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {Kind::kRdsOn, 1.0});
  const SwitchBreakdown r3 =
      break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {Kind::kRdsOn, 3.0});
  for (Phase p : {Phase::kConduction, Phase::kReverseConduction}) {
    EXPECT_GT(r1.phase(p).energy_j.mean, 0.0);
    EXPECT_NEAR(r3.phase(p).energy_j.mean, 3.0 * r1.phase(p).energy_j.mean, 1e-12);
  }
  for (Phase p : {Phase::kTurnOn, Phase::kTurnOff, Phase::kOff}) {
    EXPECT_EQ(r3.phase(p).energy_j.mean, measured.phase(p).energy_j.mean);
    EXPECT_EQ(vce.phase(p).energy_j.mean, measured.phase(p).energy_j.mean);
  }
  double sum = 0.0;
  for (Phase p : kPhases) sum += r3.phase(p).power_w;
  EXPECT_NEAR(r3.total_w(), sum, 1e-12);
}

// With an output capacitance each phase loses the change of the energy stored in it over
// the phase: with 10 mF, Eoss(v) = 5 mJ/V^2 * v^2, so the turn-on (90 V to 10 V) gains 40 J,
// the turn-off loses 40 J, the reverse conduction (10 V to 1 V) gains 0.495 J and the
// conduction (1 V back to 10 V) loses it; the off state starts and ends at 90 V. The
// total and the terminals' split keep their bits; a conduction model's phases are the
// channel's already.
TEST(SwitchPhases, ChannelEnergiesLeaveTheStoredEnergyOut) {
  const Table table = base_table();
  const SwitchBreakdown terminals = break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {});
  const OutputCapacitance coss = OutputCapacitance::constant(0.01);
  const SwitchBreakdown s = break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {}, coss);
  EXPECT_TRUE(s.channel);
  const double stored[kPhaseCount] = {-40.0, 0.495, -0.495, 40.0, 0.0};
  for (Phase p : kPhases) {
    SCOPED_TRACE(phase_name(p));
    const auto k = static_cast<std::size_t>(p);
    EXPECT_NEAR(s.phases[k].energy_j.mean, terminals.phases[k].energy_j.mean - stored[k], 1e-9);
    EXPECT_EQ(s.terminal_phases[k].energy_j.mean, terminals.phases[k].energy_j.mean);
    EXPECT_EQ(s.terminal_phases[k].power_w, terminals.phases[k].power_w);
  }
  EXPECT_EQ(s.total.energy_j.mean, terminals.total.energy_j.mean);
  EXPECT_EQ(s.total_w(), terminals.total_w());
  // The turn-on nearly vanishes (-0.404 J) and still gives back: it has no share.
  EXPECT_NEAR(s.phase(Phase::kTurnOn).energy_j.mean, -40.0 / 99.0, 1e-9);
  EXPECT_TRUE(std::isnan(s.phase(Phase::kTurnOn).share_percent));
  ASSERT_EQ(s.turn_ons.size(), 4u);
  EXPECT_NEAR(s.turn_ons[1].energy_j, -40.0 / 99.0, 1e-9);
  EXPECT_EQ(s.turn_ons[1].terminal_energy_j, terminals.turn_ons[1].energy_j);
  EXPECT_NEAR(s.turn_offs[1].energy_j, terminals.turn_offs[1].energy_j - 40.0, 1e-9);

  using Kind = ConductionModel::Kind;
  const SwitchBreakdown rds =
      break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {Kind::kRdsOn, 1.0}, coss);
  const SwitchBreakdown rds_terminals =
      break_down_switch(table.trace(), {0.0, 40.0}, kLevels, {Kind::kRdsOn, 1.0});
  for (Phase p : {Phase::kConduction, Phase::kReverseConduction}) {
    EXPECT_EQ(rds.phase(p).energy_j.mean, rds_terminals.phase(p).energy_j.mean);
  }
  EXPECT_NEAR(rds.phase(Phase::kTurnOff).energy_j.mean,
              rds_terminals.phase(Phase::kTurnOff).energy_j.mean - 40.0, 1e-9);
}

// Noisy LLC-like waveforms, ringing at the levels, irregular steps: the phases of the
// complete cycles add up to the analysis mode's trapezoid over their span, and the spans
// tile the span without gaps.
TEST(SwitchPhases, PhasesAddUpToTheTrapezoidOnNoisyWaveforms) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    Table table;
    double t = 0.0;
    for (int k = 0; k < 20000; ++k) {
      const double phase = 2.0 * 3.14159265358979 * 1e5 * t;
      table.time.push_back(t);
      // A mid-point voltage with steep edges and 8 V of noise: it rings across the levels.
      table.v.push_back(200.0 + 205.0 * std::tanh(6.0 * std::sin(phase)) + 8.0 * noise(random));
      table.i.push_back(2.0 * std::sin(phase - 0.8) + 0.05 * noise(random));
      t += 1e-8 * (1.0 + 0.6 * noise(random));
    }
    const SwitchBreakdown s =
        break_down_switch(table.trace(), {table.time[37], table.time[19990]}, {40.0, 360.0}, {});
    ASSERT_GE(s.cycles, 15u);
    double energy = 0.0;
    for (const auto& cycle : s.cycle_energies_j) {
      for (double e : cycle) energy += e;
    }
    const double trapezoid =
        trapezoid_energy(table.trace(), {s.first_cycle_start, s.last_cycle_end});
    EXPECT_NEAR(energy, trapezoid, 1e-12 * std::fabs(trapezoid) + 1e-18);
    std::vector<PhaseInterval> tiles;
    for (const PhaseInterval& span : s.spans) {
      if (span.start >= s.first_cycle_start && span.end <= s.last_cycle_end) tiles.push_back(span);
    }
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles.front().start, s.first_cycle_start);
    EXPECT_EQ(tiles.front().phase, Phase::kTurnOn);
    EXPECT_EQ(tiles.back().end, s.last_cycle_end);
    for (std::size_t k = 1; k < tiles.size(); ++k) {
      ASSERT_EQ(tiles[k].start, tiles[k - 1].end) << k;
      ASSERT_NE(tiles[k].phase, tiles[k - 1].phase) << k;
    }
    EXPECT_EQ(s.zvs_turn_ons + s.hard_turn_ons, s.turn_ons.size());
  }
}

// One rule for every spread the breakdown gives (phase energies, turn-off currents, dead
// times): a value that is not a number leaves the whole spread not measured, wherever it
// stands among the values.
TEST(SwitchPhases, SpreadOf) {
  struct Case {
    std::vector<double> values;
    double mean, min, max;  // NAN: not measured
  };
  const Case cases[] = {
      {{}, NAN, NAN, NAN},
      {{2.0}, 2.0, 2.0, 2.0},
      {{3.0, -1.0, 4.0}, 2.0, -1.0, 4.0},
      {{0.1, 0.2, 0.3}, 0.20000000000000004, 0.1, 0.3},  // (0.1 + 0.2) + 0.3, then / 3
      {{NAN, 1.0, 3.0}, NAN, NAN, NAN},
      {{1.0, NAN, 3.0}, NAN, NAN, NAN},
      {{1.0, 3.0, NAN}, NAN, NAN, NAN},
      {{1.0, INFINITY}, INFINITY, 1.0, INFINITY},
  };
  auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
  for (const Case& c : cases) {
    const Spread s = spread_of(c.values);
    EXPECT_TRUE(same(s.mean, c.mean)) << s.mean << " for " << c.values.size() << " values";
    EXPECT_TRUE(same(s.min, c.min)) << s.min;
    EXPECT_TRUE(same(s.max, c.max)) << s.max;
  }
}

}  // namespace
}  // namespace rerorev
