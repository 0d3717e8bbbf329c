/*
 * Checks the budget against figures worked out by hand, then the warnings drawn from it. The first
 * two tests run power_budget on the same loss figures, with and without a bus current. The last
 * one fills a PowerBudget directly, so budget_doubts is tested apart from the integration.
 */
#include "model/power_budget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rerorev {
namespace {

// A window of 2 s where the switches lose 10 W and 5 W, the load takes 360 W and the bus
// (400 V) delivers 1 A: 400 W in, 90 % efficiency, 40 W lost, 25 W of it outside the
// switches.
LossFigures hand_figures() {
  // Only the fields power_budget reads are set; the energies stay 0.
  LossFigures f;
  f.duration = 2.0;
  f.low_side_loss_w = 10.0;
  f.high_side_loss_w = 5.0;
  f.load_power_w = 360.0;
  return f;
}

TEST(PowerBudget, SplitsTheInputIntoLoadSwitchesAndTheRest) {
  // The steps are uneven on purpose of the sum: 0.5 s and 1.5 s at 400 W add 200 J and 600 J, the
  // 800 J expected below.
  const std::vector<double> time = {0.0, 0.5, 2.0};
  const std::vector<double> vbus = {400.0, 400.0, 400.0};
  const std::vector<double> ibus = {1.0, 1.0, 1.0};
  for (const bool constant : {false, true}) {
    SCOPED_TRACE(constant ? "a constant bus" : "a bus column");
    // An empty span selects the constant 400 V; with the column given, that argument is not read.
    // Both ways must give the same figures.
    const PowerBudget b = power_budget(time, constant ? std::span<const double>() : vbus, 400.0,
                                       ibus, {0.0, 2.0}, hand_figures(), 6.0);
    ASSERT_TRUE(b.measured);
    EXPECT_EQ(b.input_energy_j, 800.0);
    EXPECT_EQ(b.input_power_w, 400.0);
    EXPECT_EQ(b.efficiency_percent, 90.0);
    EXPECT_EQ(b.total_loss.power_w, 40.0);
    EXPECT_EQ(b.total_loss.percent, 10.0);
    EXPECT_EQ(b.switches.power_w, 15.0);
    EXPECT_EQ(b.switching.power_w, 6.0);
    EXPECT_EQ(b.switch_conduction.power_w, 9.0);
    EXPECT_EQ(b.rest.power_w, 25.0);
    // 400 W in less 360 W to the load leaves 40 W; less the switches' 15 W that is 25 W, and 25 /
    // 400 is 6.25 %.
    EXPECT_EQ(b.rest.percent, 6.25);
  }
}

TEST(PowerBudget, WithoutTheBusCurrentNothingIsMeasured) {
  const std::vector<double> time = {0.0, 2.0};
  const PowerBudget b = power_budget(time, {}, 400.0, {}, {0.0, 2.0}, hand_figures(), 6.0);
  EXPECT_FALSE(b.measured);
  EXPECT_TRUE(std::isnan(b.input_power_w));
  EXPECT_TRUE(std::isnan(b.efficiency_percent));
  EXPECT_TRUE(std::isnan(b.rest.power_w));
  // The switches' own split needs no input power.
  EXPECT_EQ(b.switches.power_w, 15.0);
  EXPECT_EQ(b.switch_conduction.power_w, 9.0);
  // The power is set but its share stays NaN, as there is no input to divide by.
  EXPECT_TRUE(std::isnan(b.switches.percent));
  EXPECT_TRUE(budget_doubts(b, 360.0).empty());
}

TEST(PowerBudget, DoubtsAnInputBelowTheLoadOrNegative) {
  const struct {
    double input_w;
    const char* doubt;  // empty: none
  } cases[] = {
      {400.0, ""},
      {360.0, ""},
      {300.0, "the input power (300 W) is below the load power (360 W)"},
      {-400.0,
       "the input power is negative (-400 W): ibus must flow from the bus supply into "
       "the half bridge"},
  };
  // The load is 360 W throughout. An input of exactly 360 W raises no doubt, since the comparison
  // is strict.
  for (const auto& c : cases) {
    PowerBudget b;
    b.measured = true;
    b.input_power_w = c.input_w;
    const std::vector<std::string> doubts = budget_doubts(b, 360.0);
    if (*c.doubt == '\0') {
      EXPECT_TRUE(doubts.empty()) << c.input_w;
    } else {
      EXPECT_EQ(doubts, std::vector<std::string>{c.doubt});
    }
  }
}

}  // namespace
}  // namespace rerorev
