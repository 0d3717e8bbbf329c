#include "table_analysis/device_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "model/synthetic_bridge.h"

namespace rerorev {
namespace {

// A channel whose on-resistance is 50 mΩ at 25 °C and 100 mΩ at 150 °C, straight lines
// through the origin: its loss at a temperature is i^2 R(T), which --rds-on computes too.
ChannelCurve straight_channel(double t_j_c, double ohms) {
  return ChannelCurve{t_j_c, 15.0, {0.0, 10.0 * ohms, 20.0 * ohms}, {0.0, 10.0, 20.0}};
}

std::shared_ptr<Device> test_device(double r_th) {
  auto d = std::make_shared<Device>();
  d->path = "d.json";
  d->t_j_max_c = 175.0;
  d->thermal.present = true;
  d->thermal.value.network = FosterNetwork{{r_th}, {1e-3}};
  d->thermal.value.how = "1 element";
  d->channel.present = true;
  d->channel.value = {straight_channel(25.0, 0.05), straight_channel(150.0, 0.10)};
  for (auto* part : {&d->e_on, &d->e_off}) {
    part->present = true;
    part->value = {
        EnergyCurve{200.0, 15.0, 25.0, 2.5, {0.0, 10.0}, {0.0, 100e-6}}};  // 10 µJ/A at 200 V
  }
  return d;
}

struct Outcome {
  Breakdown b;
  std::vector<std::string> messages;
  BreakdownOptions options;
};

Outcome run(const Waveforms& w, const DeviceSettings& settings) {
  Outcome r;
  const Window window{w.time.front(), w.time.back()};
  r.b = compute_breakdown(w, window, r.options);
  apply_device(w, window, r.options, settings, &r.b, &r.messages);
  return r;
}

Waveforms bridge(double tank_lag) {
  synthetic::HalfBridge b = synthetic::quiet(synthetic::HalfBridge{});
  b.tank_lag = tank_lag;
  return synthetic::half_bridge(b, 6000);  // six periods of 10 µs
}

double resistance_at(double t_j_c) {
  return 0.05 + (t_j_c - 25.0) / 125.0 * 0.05;
}

TEST(DeviceAnalysis, LossTemperatureAndOnResistanceMeetAtTheFixedPoint) {
  DeviceSettings settings;
  settings.low_side = settings.high_side = test_device(40.0);
  settings.case_c = 60.0;
  const Waveforms w = bridge(0.35);
  const Outcome r = run(w, settings);
  for (const SwitchBreakdown* s : {&r.b.low_side, &r.b.high_side}) {
    const SwitchDeviceFigures& d = s->device;
    ASSERT_TRUE(d.thermal);
    EXPECT_TRUE(d.converged);
    EXPECT_GT(d.steps, 2);
    EXPECT_LE(d.steps, kMostTemperatureSteps);
    EXPECT_GT(d.mean_c, 65.0);
    // The last breakdown took the curve at the temperature it gives, to the settling limit.
    EXPECT_NEAR(d.conduction_t_j_c, d.mean_c, kTemperatureSettled);
    EXPECT_NEAR(d.mean_c, d.from_mean_loss_c, 1e-3);
    // The same loss as an on-resistance of R(T) given as --rds-on.
    BreakdownOptions fixed;
    fixed.low_side =
        fixed.high_side = {ConductionModel::Kind::kRdsOn, resistance_at(d.conduction_t_j_c)};
    const Breakdown b = compute_breakdown(w, {w.time.front(), w.time.back()}, fixed);
    const SwitchBreakdown& same = s == &r.b.low_side ? b.low_side : b.high_side;
    EXPECT_NEAR(s->conduction_w(), same.conduction_w(), 1e-9 * same.conduction_w());
    // The breakdown's loss through the network, to the rows' placing of the phases' edges.
    EXPECT_NEAR(d.mean_c - 60.0, 40.0 * s->total_w(), 0.01 * (d.mean_c - 60.0));
  }
  for (const std::string& m : r.messages) ADD_FAILURE() << m;
}

TEST(DeviceAnalysis, ChannelPowerDrivesTheJunctionWithACapacitance) {
  // With the output capacitance the junction follows the channel's power: the energy the
  // capacitance stores at a turn-off comes back at the turn-on, so the mean stays the
  // terminals' while the temperature's course changes.
  DeviceSettings settings;
  settings.low_side = settings.high_side = test_device(40.0);
  settings.channel = false;
  settings.case_c = 60.0;
  const Waveforms w = bridge(0.35);
  const Window window{w.time.front(), w.time.back()};
  Outcome terminals;
  terminals.b = compute_breakdown(w, window, terminals.options);
  apply_device(w, window, terminals.options, settings, &terminals.b, &terminals.messages);
  Outcome channel;
  channel.options.low_coss = channel.options.high_coss =
      OutputCapacitance::curve({1.0, 100.0, 400.0}, {1e-9, 2e-10, 1e-10});
  channel.b = compute_breakdown(w, window, channel.options);
  apply_device(w, window, channel.options, settings, &channel.b, &channel.messages);
  const SwitchDeviceFigures& t = terminals.b.low_side.device;
  const SwitchDeviceFigures& c = channel.b.low_side.device;
  ASSERT_TRUE(t.thermal && c.thermal);
  EXPECT_NEAR(c.mean_c, t.mean_c, 1e-3 * (t.mean_c - 60.0));
  EXPECT_NEAR(c.mean_c, c.from_mean_loss_c, 1e-3 * (c.mean_c - 60.0));
  EXPECT_GT(std::fabs(c.peak_c - t.peak_c), 1e-3 * (t.peak_c - 60.0));
}

TEST(DeviceAnalysis, OnResistanceFallingWithTemperatureNeverSettles) {
  // A channel whose resistance falls steeply as it warms (as some switch at a low gate
  // voltage): hot, it loses little and cools; cool, it loses much and heats.
  auto d = test_device(200.0);
  d->channel.value = {straight_channel(25.0, 1.0), straight_channel(150.0, 0.01)};
  DeviceSettings settings;
  settings.low_side = d;
  settings.case_c = 20.0;
  const Outcome r = run(bridge(0.35), settings);
  const SwitchDeviceFigures& figures = r.b.low_side.device;
  EXPECT_FALSE(figures.converged);
  EXPECT_EQ(figures.steps, kMostTemperatureSteps);
  ASSERT_GE(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0],
            "low side: the junction temperature did not settle in 10 steps of loss, temperature "
            "and on-state voltage (the last two means differ by more than 0.01 K)");
  EXPECT_FALSE(r.b.high_side.device.thermal);  // no device for the high side
}

TEST(DeviceAnalysis, SwitchingEnergiesBesideTheDatasheets) {
  const struct {
    double lag;  // the tank current's lag: zero-voltage turn-ons, or hard ones
    bool zero_voltage_turn_on;
    bool reverse_turn_off;  // a hard turn-on's switch turns off in reverse: E_off at 0 A
  } cases[] = {{0.35, true, false}, {-0.35, false, true}};
  for (const auto& c : cases) {
    DeviceSettings settings;
    settings.low_side = settings.high_side = test_device(1.0);
    settings.channel = false;
    const Outcome r = run(bridge(c.lag), settings);
    const SwitchBreakdown& s = r.b.high_side;
    const SwitchDeviceFigures& d = s.device;
    EXPECT_FALSE(d.thermal);  // no case temperature
    // 10 µJ/A at 200 V, doubled at the 400 V bus.
    const double scale = 10e-6 * r.b.bus_v / 200.0;
    ASSERT_TRUE(d.turn_off.compared) << c.lag;
    EXPECT_EQ(d.turn_off.t_j_c, 25.0);
    EXPECT_EQ(d.turn_off.r_g_ohm, 2.5);
    EXPECT_EQ(d.turn_off.current_a, s.turn_off_current_a.mean);
    if (c.reverse_turn_off) {
      EXPECT_LT(d.turn_off.current_a, 0.0);
      EXPECT_TRUE(d.turn_off.beyond_curve);
      EXPECT_EQ(d.turn_off.datasheet_j, 0.0);  // the curve's 0 A: no ratio
      EXPECT_TRUE(std::isnan(d.turn_off.ratio));
    } else {
      EXPECT_NEAR(d.turn_off.datasheet_j, s.turn_off_current_a.mean * scale, 1e-15);
      EXPECT_NEAR(d.turn_off.ratio, d.turn_off.measured_j / d.turn_off.datasheet_j, 1e-12);
    }
    EXPECT_EQ(d.turn_on.zero_voltage, c.zero_voltage_turn_on) << c.lag;
    EXPECT_EQ(d.turn_on.compared, !c.zero_voltage_turn_on) << c.lag;
    if (d.turn_on.compared) {
      EXPECT_GT(s.hard_turn_ons + s.partial_turn_ons, 0u);
      EXPECT_GT(d.turn_on.current_a, 0.0);  // the current leads: the switch takes it over
      // At the voltage the hard turn-ons began from.
      EXPECT_GT(d.turn_on.voltage_v, 0.0);
      EXPECT_LT(d.turn_on.voltage_v, r.b.bus_v);
      EXPECT_NEAR(d.turn_on.datasheet_j, d.turn_on.current_a * 10e-6 * d.turn_on.voltage_v / 200.0,
                  1e-15);
    }
  }
}

TEST(DeviceAnalysis, PeakPastTheLargestJunctionTemperatureIsAWarning) {
  auto hot = test_device(40.0);
  hot->t_j_max_c = 61.0;
  DeviceSettings settings;
  settings.high_side = hot;
  settings.case_c = 60.0;
  const Outcome r = run(bridge(0.35), settings);
  ASSERT_TRUE(r.b.high_side.device.thermal);
  bool said = false;
  for (const std::string& m : r.messages) {
    said = said || m.rfind("high side: the junction's peak temperature, ", 0) == 0;
  }
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace rerorev
