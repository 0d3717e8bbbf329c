#include "model/loss_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "model/window.h"

namespace rerorev {
namespace {

Waveforms ramp_table() {
  // v = 10 V on both switches' terminals, i rising 1 A per second: every power is linear
  // in time, so both rules integrate it exactly.
  Waveforms w;
  for (int k = 0; k <= 10; ++k) {
    const double t = k;
    w.time.push_back(t);
    w.vm.push_back(10.0);
    w.vdhi.push_back(30.0);
    w.id1.push_back(t);
    w.id2.push_back(2.0 * t);
    w.vload.push_back(5.0);
    w.iload.push_back(1.0);
  }
  return w;
}

TEST(LossRulesWindow, EndsResampledLikeTheStart) {
  const Waveforms w = ramp_table();
  struct Case {
    double from, to;
    double low_w;  // mean of 10 * t over the window
  };
  const Case cases[] = {{0, 10, 50}, {2.5, 7.5, 50}, {3, 4, 35}, {3.25, 3.75, 35}, {0, 0.5, 2.5}};
  for (Rule rule : {Rule::kLegacy, Rule::kTrapezoid}) {
    for (const Case& c : cases) {
      WindowRows rows;
      std::string error;
      ASSERT_TRUE(place_window(w, {c.from, c.to}, &rows, &error)) << error;
      const LossFigures f = integrate_window(w, rows, rule);
      EXPECT_DOUBLE_EQ(f.duration, c.to - c.from);
      EXPECT_DOUBLE_EQ(f.low_side_loss_w, c.low_w) << c.from << ".." << c.to;
      // High side: (30 - 10) V times 2t.
      EXPECT_DOUBLE_EQ(f.high_side_loss_w, 4.0 * c.low_w);
      EXPECT_DOUBLE_EQ(f.load_power_w, 5.0);
    }
  }
}

// The legacy rule holds the supply at the window's end; the trapezoid takes each row's.
TEST(LossRules, DifferInTheHighSidesSupply) {
  Waveforms w = ramp_table();
  for (std::size_t k = 0; k < w.rows(); ++k) w.vdhi[k] = 20.0 + w.time[k];  // 20 .. 30 V
  WindowRows rows;
  std::string error;
  ASSERT_TRUE(place_window(w, {0, 10}, &rows, &error));
  // Legacy: (30 - 10) * 2t, mean 200 W. Trapezoid: (10 + t) * 2t is not linear, so the
  // trapezoid of the sampled power stands: mean of (20t + 2t^2) sampled at integer t.
  EXPECT_DOUBLE_EQ(integrate_window(w, rows, Rule::kLegacy).high_side_loss_w, 200.0);
  EXPECT_DOUBLE_EQ(integrate_window(w, rows, Rule::kTrapezoid).high_side_loss_w, 167.0);
}

}  // namespace
}  // namespace rerorev
