// The converter's power budget over a window: the power the bus supply delivers into the
// half bridge, the load's share of it (the efficiency) and where the rest goes.
//
// Sign convention: `ibus` is the bus supply's current flowing into the half bridge (into
// the high-side drain), `vbus` the bus voltage against the low-side source. A positive
// input power flows from the supply into the converter; a probe turned round gives a
// negative one, which `budget_doubts` names.
//
// The input energy is the exact trapezoid of vbus * ibus over the window, placed and
// resampled as the switches' and the load's (model/power_waveform.h), so the input power has
// the same bits as a power the analysis mode's trapezoid rule gives for any device.
#ifndef RERO_MODEL_POWER_BUDGET_H_
#define RERO_MODEL_POWER_BUDGET_H_

#include <limits>
#include <span>
#include <string>
#include <vector>

#include "model/loss_rules.h"
#include "model/waveforms.h"

namespace rerorev {

inline constexpr double kNoPower = std::numeric_limits<double>::quiet_NaN();

// A power and its share of the input power.
struct BudgetPart {
  double power_w = kNoPower;
  double percent = kNoPower;  // of the input power
};

// Without the bus current only the switches' parts have their powers (no percentage).
struct PowerBudget {
  bool measured = false;  // the table holds the bus current
  double input_energy_j = kNoPower;
  double input_power_w = kNoPower;       // signed: positive into the converter
  double efficiency_percent = kNoPower;  // load power / input power
  BudgetPart load;                       // the load's power
  BudgetPart total_loss;                 // input - load
  BudgetPart switches;                   // both switches' losses over the window
  // Their switching part (both turn-ons and turn-offs, the breakdown's cycles): NaN
  // without the breakdown.
  BudgetPart switching;
  BudgetPart switch_conduction;  // the switches' losses but the switching part
  BudgetPart rest;               // total loss - switches: magnetics, rectifier, wiring
};

// The budget of a window: `vbus` and `ibus` columns over `time` (vbus may be empty for a
// constant `bus_v`), the window's loss figures, and the switches' switching power (NaN
// when it is not known).
PowerBudget power_budget(std::span<const double> time, std::span<const double> vbus, double bus_v,
                         std::span<const double> ibus, Window window, const LossFigures& figures,
                         double switching_w);

// Clauses for a warning that the columns may be mapped wrong: an input power that is
// negative, or below the load power. Empty for a budget not measured.
std::vector<std::string> budget_doubts(const PowerBudget& budget, double load_power_w);

}  // namespace rerorev

#endif  // RERO_MODEL_POWER_BUDGET_H_
