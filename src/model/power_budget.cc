/*
 * Splits a window's input power into the load's share, the switches' losses and a remainder, each
 * in watts and as a percentage of the input. power_budget first sets the parts that need no bus
 * current, then integrates the bus power and sets them again with their percentages. budget_doubts
 * reads the finished budget and words a warning when the input power contradicts the load power.
 */
#include "model/power_budget.h"

#include <cmath>
#include <vector>

#include "model/power_waveform.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

// The share keeps its sign: 25 W of 400 W gives 6.25, of -400 W gives -6.25. A NaN power gives a
// NaN share.
BudgetPart part_of(double power_w, double input_w) {
  return {power_w, power_w / input_w * 100.0};
}

}  // namespace

PowerBudget power_budget(std::span<const double> time, std::span<const double> vbus, double bus_v,
                         std::span<const double> ibus, Window window, const LossFigures& figures,
                         double switching_w) {
  PowerBudget b;
  // The switches' part needs no input: their powers stand without the bus current.
  const double switches = figures.low_side_loss_w + figures.high_side_loss_w;
  b.switches.power_w = switches;
  b.switching.power_w = switching_w;
  b.switch_conduction.power_w = switches - switching_w;
  if (ibus.empty()) return b;
  b.measured = true;
  // A constant bus: one column of its value, so that the trapezoid is the same sum.
  std::vector<double> constant;
  if (vbus.empty()) {
    constant.assign(time.size(), bus_v);
    // vbus now views the local vector, which must stay alive and unresized until the energy is
    // summed.
    vbus = constant;
  }
  b.input_energy_j = trapezoid_energy({time, vbus, {}, ibus}, window);
  // The duration must belong to the same window as the energy: 800 J over 2 s is 400 W.
  b.input_power_w = b.input_energy_j / figures.duration;
  const double input = b.input_power_w;
  b.efficiency_percent = figures.load_power_w / input * 100.0;
  b.load = part_of(figures.load_power_w, input);
  const double loss = input - figures.load_power_w;
  b.total_loss = part_of(loss, input);
  b.switches = part_of(switches, input);
  b.switching = part_of(switching_w, input);
  b.switch_conduction = part_of(switches - switching_w, input);
  b.rest = part_of(loss - switches, input);
  return b;
}

std::vector<std::string> budget_doubts(const PowerBudget& budget, double load_power_w) {
  std::vector<std::string> doubts;
  if (!budget.measured || std::isnan(budget.input_power_w)) return doubts;
  // The sign is tested first, so a negative input gives one clause, not also the one about the
  // load.
  if (budget.input_power_w < 0.0) {
    doubts.push_back("the input power is negative (" + message_number(budget.input_power_w) +
                     " W): ibus must flow from the bus supply into the half bridge");
  } else if (budget.input_power_w < load_power_w) {
    doubts.push_back("the input power (" + message_number(budget.input_power_w) +
                     " W) is below the load power (" + message_number(load_power_w) + " W)");
  }
  return doubts;
}

}  // namespace rerorev
