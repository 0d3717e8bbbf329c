/*
 * Checks the clauses of mapping_doubts word for word, one named case after another. Each case gets
 * fresh copies of a sound table and its figures, changes them through its function and compares
 * the joined clauses with the expected text. Comparing the whole text also catches an extra clause
 * that the change should not cause.
 */
#include "table_analysis/mapping_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rerorev {
namespace {

// A half bridge on a 400 V bus: the node swings from 0 to 400 V and back every 8 rows.
Waveforms half_bridge() {
  Waveforms w;
  for (int k = 0; k < 64; ++k) {
    w.time.push_back(k * 1e-6);
    // The 64 rows are eight full periods, half of each at 400 V, so the node's mean is the 200 V
    // that the expected texts name.
    w.vm.push_back(k % 8 < 4 ? 400.0 : 0.0);
    w.vdhi.push_back(400.0);
    w.vload.push_back(k % 8 < 4 ? 48.05 : 47.95);
  }
  return w;
}

std::string joined(const std::vector<std::string>& doubts) {
  std::string all;
  // The line end after each clause shows where one stops, and no clauses give an empty string.
  for (const std::string& d : doubts) all += d + "\n";
  return all;
}

TEST(MappingCheck, FiguresNoHalfBridgeGives) {
  LossFigures sound;
  sound.low_side_loss_w = 2.0;
  sound.high_side_loss_w = 3.0;
  sound.load_power_w = 400.0;
  sound.switching_loss_percent = 1.25;
  struct Case {
    const char* name;
    void (*change)(Waveforms&, LossFigures&);
    const char* doubt;  // nullptr: none
  };
  const Case cases[] = {
      {"a sound table", [](Waveforms&, LossFigures&) {}, nullptr},
      {"a switching loss above 100 %",
       [](Waveforms&, LossFigures& f) { f.switching_loss_percent = 20731.3; },
       "the switching loss is 20731.3 % of the load power\n"},
      {"a switch loss above the load power",
       [](Waveforms&, LossFigures& f) { f.high_side_loss_w = 500.0; },
       "the high-side switch's loss (500 W) exceeds the load power (400 W)\n"},
      {"a drain voltage below the node",
       [](Waveforms& w, LossFigures&) {
         // Only one clause follows: the node's peak of 400 V is far above 0.9 * 3 V.
         for (double& v : w.vdhi) v = 3.0;
       },
       "the drain voltage's mean (3 V) lies below the switch node's (200 V)\n"},
      {"a drain voltage that is not above zero",
       [](Waveforms& w, LossFigures&) {
         // The test of the node's peak needs a bus above zero, so it adds nothing here.
         for (double& v : w.vdhi) v = -1.0;
       },
       "the drain voltage's mean (-1 V) is not a bus\n"},
      {"a drain voltage varying by a quarter",
       [](Waveforms& w, LossFigures&) { w.vdhi[5] = 300.0; },
       "the drain voltage varies from 300 to 400 V, more than 20 % of its mean: not a bus\n"},
      {"a node that stops at half the bus",
       [](Waveforms& w, LossFigures&) {
         // The peak of 200 V misses the 360 V asked for, while the node's mean of 100 V stays
         // below the bus.
         for (double& v : w.vm) v *= 0.5;
       },
       "the switch node never comes near the bus (at most 200 V against 400 V)\n"},
      {"the switch node as the load voltage", [](Waveforms& w, LossFigures&) { w.vload = w.vm; },
       "the load voltage swings from 0 to 400 V, more than its mean (200 V): not a converter's "
       "output\n"},
      {"a load left out",
       [](Waveforms& w, LossFigures& f) {
         // The same swing as in the case before, which the NaN load power must silence.
         w.vload = w.vm;
         f.load_power_w = NAN;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Waveforms w = half_bridge();
    LossFigures f = sound;
    c.change(w, f);
    WindowRows rows;
    std::string error;
    ASSERT_TRUE(place_window(w, {w.time.front(), w.time.back()}, &rows, &error)) << error;
    EXPECT_EQ(joined(mapping_doubts(w, rows, f)), c.doubt ? c.doubt : "");
  }
}

}  // namespace
}  // namespace rerorev
