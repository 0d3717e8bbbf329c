#include "model/power_waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "model/loss_rules.h"

namespace rerorev {
namespace {

// LLC-like noisy waveforms on irregular steps, the drain voltage rippling row by row.
Waveforms noisy_table(int rows, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  Waveforms w;
  double t = 0.0;
  for (int k = 0; k < rows; ++k) {
    const double phase = 2.0 * 3.14159265358979 * 1e5 * t;
    const double vm = 200.0 + 210.0 * std::tanh(8.0 * std::sin(phase)) + noise(random);
    w.time.push_back(t);
    w.vm.push_back(vm);
    w.vdhi.push_back(400.0 + 3.0 * std::sin(7.0 * phase) + 0.1 * noise(random));
    w.id1.push_back(3.0 * std::sin(phase - 1.0) + 0.01 * noise(random));
    w.id2.push_back(-3.0 * std::sin(phase - 1.0) + 0.01 * noise(random));
    w.vload.push_back(48.0 + 0.2 * noise(random));
    w.iload.push_back(8.0 + 0.05 * noise(random));
    t += 1e-8 * (1.0 + 0.5 * noise(random));
  }
  return w;
}

// The analysis mode's own trapezoid energies over the same window, bit for bit.
TEST(PowerWaveformTrapezoidEnergy, GivesTheModesTrapezoidBits) {
  const Waveforms w = noisy_table(3000, 7);
  std::mt19937_64 random(11);
  const double t0 = w.time.front();
  const double t1 = w.time.back();
  std::uniform_real_distribution<double> where(t0, t1);
  std::vector<Window> windows = {
      {t0, t1}, {w.time[10], w.time[2000]}, {w.time[10], t1}, {t0, w.time[5]}};
  windows.push_back({where(random), w.time[2999]});
  windows.push_back({w.time[100], w.time[100] + 0.3 * (w.time[101] - w.time[100])});
  for (int k = 0; k < 40; ++k) {
    double a = where(random);
    double b = where(random);
    if (a > b) std::swap(a, b);
    windows.push_back({a, b});
  }
  for (const Window& window : windows) {
    WindowRows rows;
    std::string error;
    ASSERT_TRUE(place_window(w, window, &rows, &error)) << error;
    const LossFigures mode = integrate_window(w, rows, Rule::kTrapezoid);
    SCOPED_TRACE(testing::Message() << window.from << " .. " << window.to);
    EXPECT_EQ(trapezoid_energy(low_side_power(w), window), mode.low_side_energy);
    EXPECT_EQ(trapezoid_energy(high_side_power(w), window), mode.high_side_energy);
    EXPECT_EQ(trapezoid_energy(load_power(w), window), mode.load_energy);
  }
}

// A constant voltage and a current rising as the time: the trapezoid is exact, with the
// ends between rows.
TEST(PowerWaveformTrapezoidEnergy, ExactOnAPowerLinearInTime) {
  Waveforms w;
  for (int k = 0; k <= 10; ++k) {
    w.time.push_back(k);
    w.vm.push_back(2.0);
    w.id1.push_back(k);
    w.vdhi.push_back(5.0);
    w.id2.push_back(1.0);
  }
  EXPECT_DOUBLE_EQ(trapezoid_energy(low_side_power(w), {0.5, 3.25}), 3.25 * 3.25 - 0.25);
  EXPECT_DOUBLE_EQ(trapezoid_energy(low_side_power(w), {2.25, 2.75}), 2.75 * 2.75 - 2.25 * 2.25);
  // v = VDHI - VM = 3, i = 1.
  EXPECT_DOUBLE_EQ(trapezoid_energy(high_side_power(w), {1.0, 9.5}), 3.0 * 8.5);
  // Ends outside the table are moved to its ends; an empty window has no energy.
  EXPECT_DOUBLE_EQ(trapezoid_energy(low_side_power(w), {-5.0, 50.0}), 100.0);
  EXPECT_EQ(trapezoid_energy(low_side_power(w), {4.0, 4.0}), 0.0);
  EXPECT_EQ(trapezoid_energy(low_side_power(w), {6.0, 4.0}), 0.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(trapezoid_energy(low_side_power(w), {nan, 4.0}), 0.0);
  Waveforms one;
  one.time = {0.0};
  one.vm = {1.0};
  one.id1 = {1.0};
  EXPECT_EQ(trapezoid_energy(low_side_power(one), {0.0, 1.0}), 0.0);
}

TEST(PowerWaveformColumnMean, TimeWeightedOverTheWindow) {
  // Irregular steps: 0, 1, 3, 4 with a ramp 0, 1, 3, 4: the mean of t over [a, b].
  const std::vector<double> time = {0.0, 1.0, 3.0, 4.0};
  const std::vector<double>& ramp = time;
  EXPECT_DOUBLE_EQ(column_mean(time, ramp, {0.0, 4.0}), 2.0);
  EXPECT_DOUBLE_EQ(column_mean(time, ramp, {0.5, 3.5}), 2.0);
  EXPECT_DOUBLE_EQ(column_mean(time, ramp, {1.5, 2.5}), 2.0);
  EXPECT_DOUBLE_EQ(column_mean(time, ramp, {2.5, 2.5}), 2.5);  // zero length: the value there
  const std::vector<double> rising_then_flat = {0.0, 2.0, 2.0, 2.0};
  EXPECT_DOUBLE_EQ(column_mean(time, rising_then_flat, {0.0, 4.0}), (1.0 + 6.0) / 4.0);
}

}  // namespace
}  // namespace rerorev
