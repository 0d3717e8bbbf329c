#include "breakdown/steady_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "breakdown/breakdown.h"
#include "model/synthetic_bridge.h"
#include "util/si_text.h"

namespace rerorev {
namespace {

using Verdict = SteadyState::Verdict;

// A switch with one complete cycle per value (µJ of switching and conduction energy, split
// over the four phases that count, one of them negative as a zero-voltage turn-on's) and
// off-state energies beside them, as probe noise at the bus voltage gives.
SwitchBreakdown cycles_of(const std::vector<double>& micro_joules,
                          const std::vector<double>& off_micro_joules = {}) {
  SwitchBreakdown s;
  for (std::size_t c = 0; c < micro_joules.size(); ++c) {
    const double e = micro_joules[c] * 1e-6;
    std::array<double, kPhaseCount> phases{};
    phases[static_cast<std::size_t>(Phase::kTurnOn)] = -0.25 * e;
    phases[static_cast<std::size_t>(Phase::kConduction)] = 0.5 * e;
    phases[static_cast<std::size_t>(Phase::kReverseConduction)] = 0.25 * e;
    phases[static_cast<std::size_t>(Phase::kTurnOff)] = 0.5 * e;
    phases[static_cast<std::size_t>(Phase::kOff)] =
        c < off_micro_joules.size() ? off_micro_joules[c] * 1e-6 : 0.0;
    s.cycle_energies_j.push_back(phases);
  }
  s.cycles = micro_joules.size();
  return s;
}

// The verdict and the words on a switch's energy per cycle, from its cycles alone.
TEST(SteadyState, VerdictAndWordsFromTheCycles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct Case {
    const char* name;
    std::vector<double> cycles;
    std::vector<double> off;
    Verdict verdict;
    double percent;
    bool measured = true;
    bool finite = true;
  } cases[] = {
      {"steady", {1.0, 1.01, 0.99, 1.0}, {}, Verdict::kSteady, 2.0},
      {"off-state noise is left out",
       {1.0, 1.01, 0.99, 1.0},
       {0.5, -0.4, 0.3, -0.5},
       Verdict::kSteady,
       2.0},
      {"just within 10 %", {1.0, 0.951, 1.05, 0.999}, {}, Verdict::kSteady, 9.9},
      {"just beyond 10 %", {1.0, 0.949, 1.05, 1.001}, {}, Verdict::kUnsteady, 10.1},
      {"start-up", {2.61, 0.83, 0.83, 0.61}, {}, Verdict::kUnsteady, 2.0 / 1.22 * 100.0},
      {"two cycles tell", {2.0, 4.0}, {}, Verdict::kUnsteady, 2.0 / 3.0 * 100.0},
      // A switch that returns energy on average (columns mapped wrong): the mean's magnitude.
      {"negative mean", {-2.5, -1.5, -2.0, -2.0}, {}, Verdict::kUnsteady, 50.0},
      {"one cycle", {1.0}, {}, Verdict::kUnknown, nan},
      {"no cycle", {}, {}, Verdict::kUnknown, nan},
      {"mean zero", {-1.0, 1.0}, {}, Verdict::kUnknown, nan},
      {"mean too small for a ratio", {-1.0, 1.0, 3e-313}, {}, Verdict::kUnknown, nan},
      {"a cycle that is not a number", {1.0, nan, 2.0}, {}, Verdict::kUnknown, nan},
      {"values that are not numbers", {1.0, 0.5, 2.0}, {}, Verdict::kUnknown, nan, true, false},
      {"not measured", {1.0, 0.5, 2.0}, {}, Verdict::kUnknown, nan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwitchBreakdown s = cycles_of(c.cycles, c.off);
    s.measured = c.measured;
    s.finite = c.finite;
    const SteadyState state = steady_state(s);
    EXPECT_EQ(state.verdict, c.verdict);
    if (std::isnan(c.percent)) {
      EXPECT_TRUE(std::isnan(state.spread_percent)) << state.spread_percent;
    } else {
      EXPECT_NEAR(state.spread_percent, c.percent, 1e-9);
    }
    EXPECT_EQ(steady_state_message(s, "low side").empty(), c.verdict != Verdict::kUnsteady);
  }

  EXPECT_EQ(steady_state_message(cycles_of({2.61, 0.83, 0.83, 0.61}, {3, -3, 1, 0}), "low side"),
            "low side: the switching and conduction energy per cycle spreads from 0.61 \xC2\xB5J "
            "to 2.61 \xC2\xB5J over 4 complete cycles, 164 % of its mean of 1.22 \xC2\xB5J (a "
            "steady state stays within 10 %): the window may hold a start-up transient, a load "
            "step or an odd cycle");
  // One prefix for the three, from the largest: a nanojoule minimum beside microjoules.
  const std::string prefix = steady_state_message(cycles_of({20.2, 10.65, 0.35}), "high side");
  EXPECT_EQ(prefix.rfind("high side: the switching and conduction energy per cycle spreads from "
                         "0.35 \xC2\xB5J to 20.2 \xC2\xB5J over 3 complete cycles, 191 % of its "
                         "mean of 10.4 \xC2\xB5J",
                         0),
            0u)
      << prefix;
  EXPECT_NE(
      steady_state_message(cycles_of({0.948, 1.052, 1.0}), "low side").find(", 10.4 % of its mean"),
      std::string::npos);
}

// The breakdown of the quiet synthetic bridge at 100 kHz, 200 rows a period, over its ten
// periods (or up to `to`), with both switch currents (the tank's) scaled row by row by
// `scale(t)`.
// With `noise_v` and `noise_a`, white noise of those amplitudes (uniform) on the switch
// node and on both currents, as probes add it.
template <typename Scale>
Breakdown break_down(Scale scale, double to = 1e-4, double noise_v = 0, double noise_a = 0) {
  synthetic::HalfBridge b = synthetic::quiet({});
  b.step = 5e-8;
  b.dead_time = 5e-7;
  Waveforms w = synthetic::half_bridge(b, 2001);
  synthetic::Noise noise;
  for (std::size_t k = 0; k < w.time.size(); ++k) {
    w.id1[k] = w.id1[k] * scale(w.time[k]) + noise_a * noise.next();
    w.id2[k] = w.id2[k] * scale(w.time[k]) + noise_a * noise.next();
    w.vm[k] += noise_v * noise.next();
  }
  return compute_breakdown(w, {0.0, std::fmin(to, w.time.back())}, {});
}

bool has_message(const Breakdown& b, const std::string& start) {
  for (const std::string& m : b.messages) {
    if (m.rfind(start, 0) == 0) return true;
  }
  return false;
}

// Through the whole breakdown: the cycles' energies come from the walk over the waveforms.
TEST(SteadyState, TankCurrentStepsAndRamps) {
  const Breakdown steady = break_down([](double) { return 1.0; });
  ASSERT_TRUE(steady.ok);
  EXPECT_TRUE(steady.messages.empty()) << steady.messages.front();
  for (const SwitchBreakdown* s : {&steady.low_side, &steady.high_side}) {
    EXPECT_GE(s->cycles, 8u);
    EXPECT_EQ(steady_state(*s).verdict, Verdict::kSteady);
    EXPECT_LT(steady_state(*s).spread_percent, 1e-6);
  }

  // A load step: the tank current half as large again from a quarter into the sixth period.
  // The edges' energies follow the current (the quiet bridge's switches have no on-state
  // voltage): the cycles before the step give the steady energy, those after one and a half
  // times it. The low side's turn-off and next turn-on both come after the step; the high
  // side's cycle around it takes its turn-on (which gives energy back) before the step and
  // its turn-off after, and so is the largest.
  const Breakdown step = break_down([](double t) { return t < 52.5e-6 ? 1.0 : 1.5; });
  ASSERT_TRUE(step.ok);
  ASSERT_EQ(step.messages.size(), 2u);
  for (const auto& [s, calm, which] :
       {std::tuple{&step.low_side, &steady.low_side, "low side"},
        std::tuple{&step.high_side, &steady.high_side, "high side"}}) {
    SCOPED_TRACE(which);
    const Spread e = steady_state(*s).energy_j;
    const double steady_j = steady_state(*calm).energy_j.mean;
    double last_j = 0.0;
    for (Phase p : kPhases) {
      if (p != Phase::kOff) last_j += s->cycle_energies_j.back()[static_cast<std::size_t>(p)];
    }
    EXPECT_NEAR(e.min, steady_j, 1e-9 * steady_j);
    EXPECT_NEAR(last_j, 1.5 * steady_j, 1e-9 * steady_j);
    EXPECT_EQ(steady_state(*s).verdict, Verdict::kUnsteady);
    const int exponent = si_exponent(e.max);
    EXPECT_TRUE(has_message(step, std::string(which) +
                                      ": the switching and conduction energy per cycle spreads "
                                      "from " +
                                      si_text(steady_j, exponent, "J") + " to " +
                                      si_text(e.max, exponent, "J") + " over " +
                                      std::to_string(s->cycles) + " complete cycles, "));
  }
  const double low_j = steady_state(steady.low_side).energy_j.mean;
  EXPECT_NEAR(steady_state(step.low_side).energy_j.max, 1.5 * low_j, 1e-9 * low_j);
  EXPECT_GT(steady_state(step.high_side).energy_j.max,
            1.5 * steady_state(steady.high_side).energy_j.mean);

  // A ramp: the current grows by a tenth of its start every period. Each cycle's energy
  // follows the current at its edges, about its middle, so the spread is the growth over
  // the cycles' starts against the growth at their mean middle.
  constexpr double kPeriod = 1e-5;
  const auto ramp_scale = [](double t) { return 1.0 + 0.1 * t / kPeriod; };
  const Breakdown ramp = break_down(ramp_scale);
  ASSERT_TRUE(ramp.ok);
  EXPECT_TRUE(has_message(ramp, "low side: the switching and conduction energy per cycle"));
  EXPECT_TRUE(has_message(ramp, "high side: the switching and conduction energy per cycle"));
  for (const SwitchBreakdown* s : {&ramp.low_side, &ramp.high_side}) {
    double middle = 0.0;
    for (double t : s->cycle_starts_s) middle += t + 0.5 * kPeriod;
    middle /= static_cast<double>(s->cycle_starts_s.size());
    const double growth = 0.1 * static_cast<double>(s->cycles - 1);
    const double expected = growth / (1.0 + 0.1 * middle / kPeriod) * 100.0;
    EXPECT_NEAR(steady_state(*s).spread_percent, expected, 0.05 * expected);
  }

  // The same ramp over a window of one complete cycle per switch: nothing to compare.
  const Breakdown short_window = break_down(ramp_scale, 1.9e-5);
  ASSERT_TRUE(short_window.ok);
  EXPECT_EQ(short_window.low_side.cycles, 1u);
  EXPECT_EQ(short_window.high_side.cycles, 1u);
  EXPECT_TRUE(short_window.messages.empty()) << short_window.messages.front();
}

// Noisy probes: a steady window whose cycles spread by more than a tenth through the
// probes' noise alone gives no verdict and no message; the same noise on a load step still
// lets the step be told.
TEST(SteadyState, NoiseAloneIsNoTransient) {
  const Breakdown clean = break_down([](double) { return 1.0; });
  ASSERT_TRUE(clean.ok);
  // The sampled sine's own second differences are no noise to speak of.
  EXPECT_LT(clean.low_side.cycle_energy_noise_j, 1e-3 * steady_state(clean.low_side).energy_j.mean);

  // A quarter of the cycles' spread is noise: about 3 deviations of it over nine cycles.
  constexpr double kNoiseV = 1.5;
  constexpr double kNoiseA = 0.02;
  const Breakdown noisy = break_down([](double) { return 1.0; }, 1e-4, kNoiseV, kNoiseA);
  ASSERT_TRUE(noisy.ok);
  EXPECT_TRUE(noisy.messages.empty()) << noisy.messages.front();
  for (const SwitchBreakdown* s : {&noisy.low_side, &noisy.high_side}) {
    const SteadyState state = steady_state(*s);
    EXPECT_GT(state.spread_percent, kSteadyStateSpreadPercent);
    EXPECT_EQ(state.verdict, Verdict::kUnknown);
    EXPECT_TRUE(state.within_noise);
    EXPECT_GT(s->cycle_energy_noise_j, 0.0);
  }

  const Breakdown step =
      break_down([](double t) { return t < 52.5e-6 ? 1.0 : 2.0; }, 1e-4, kNoiseV, kNoiseA);
  ASSERT_TRUE(step.ok);
  EXPECT_EQ(steady_state(step.low_side).verdict, Verdict::kUnsteady);
  EXPECT_TRUE(has_message(step, "low side: the switching and conduction energy per cycle"));
}

// Measured captures: white noise on every row of 0.25 % of the bus on both voltages and
// 1 % of the peak current on both currents, from a seeded generator, over 49 cycles, on a
// bridge with slow edges (400 V in 500 ns) and on one with fast edges (16 V/ns, where the
// noise moves every level crossing, and a low side of 0.1 Ω whose conduction loss follows
// the current's square). The identical cycles stay silent (no verdict of unsteadiness, no
// message) whatever the seed; a start-up transient, a load step and a single odd cycle are
// still told.
TEST(SteadyState, NoisyPeriodicCapturesAgainstRealChanges) {
  constexpr double kCycles = 49;
  const struct {
    const char* name;
    double (*scale)(double cycles);  // the currents' scale, by the time in cycles
    bool warns;
  } cases[] = {
      {"identical cycles", [](double) { return 1.0; }, false},
      {"a start-up transient", [](double n) { return 1.0 - 0.4 * std::exp(-n / 6); }, true},
      {"a load step", [](double n) { return n < 24.25 ? 1.0 : 1.3; }, true},
      {"one odd cycle", [](double n) { return n > 30.25 && n < 31.25 ? 1.5 : 1.0; }, true},
  };
  const struct {
    const char* name;
    double frequency, step, dead_time;
    double on_resistance;  // Ω of the low-side switch, in its voltage
  } edges[] = {{"slow edges", 1e5, 5e-8, 5e-7, 0.0}, {"fast edges", 5e5, 2e-9, 2.5e-8, 0.1}};
  for (const auto& edge : edges) {
    for (const auto& c : cases) {
      for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(std::string(edge.name) + ", " + c.name + ", seed " + std::to_string(seed));
        synthetic::HalfBridge bridge = synthetic::quiet({});
        bridge.frequency = edge.frequency;
        bridge.step = edge.step;
        bridge.dead_time = edge.dead_time;
        const double rows_per_cycle = 1.0 / (edge.frequency * edge.step);
        Waveforms w = synthetic::half_bridge(
            bridge, static_cast<std::size_t>((kCycles + 1) * rows_per_cycle + 1));
        synthetic::Noise noise;
        noise.state ^= seed * 0x2545F4914F6CDD1DULL;
        const double volts = 0.0025 * bridge.bus;
        const double amps = 0.01 * bridge.tank_peak;
        for (std::size_t k = 0; k < w.time.size(); ++k) {
          const double scale = c.scale(w.time[k] * edge.frequency);
          w.vm[k] += edge.on_resistance * w.id1[k] * scale;
          w.id1[k] = w.id1[k] * scale + amps * noise.next();
          w.id2[k] = w.id2[k] * scale + amps * noise.next();
          w.vm[k] += volts * noise.next();
          w.vdhi[k] += volts * noise.next();
        }
        const Breakdown b = compute_breakdown(w, {0.0, w.time.back()}, {});
        ASSERT_TRUE(b.ok);
        ASSERT_GE(b.low_side.cycles, 48u);
        const bool warned = has_message(b, "low side: the switching and conduction energy") ||
                            has_message(b, "high side: the switching and conduction energy");
        EXPECT_EQ(warned, c.warns) << steady_state(b.low_side).spread_percent << " % and "
                                   << steady_state(b.high_side).spread_percent << " %";
      }
    }
  }
}

}  // namespace
}  // namespace rerorev
