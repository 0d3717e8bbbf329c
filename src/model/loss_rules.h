// The loss figures of a window: the energies of both switches and of the load, integrated
// step by step over the rows, and the four averages the console run prints.
#ifndef RERO_MODEL_LOSS_RULES_H_
#define RERO_MODEL_LOSS_RULES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/task_list.h"
#include "model/waveforms.h"
#include "model/window.h"

namespace rerorev {

enum class Rule {
  // The console run's rule: each step adds the product of its mean current and mean
  // voltage, (i_a + i_b) * (v_a + v_b) * 0.25 * dt; the high side's voltage is the supply
  // at the window's end (the last row's drain voltage) minus the switch-node voltage.
  kLegacy,
  // The exact trapezoid of the instantaneous power: each step adds (p_a + p_b) * 0.5 * dt
  // with p = v * i row by row; the high side's voltage is each row's drain voltage minus
  // its switch-node voltage.
  kTrapezoid,
};

const char* rule_name(Rule rule) noexcept;

struct LossFigures {
  // Signed sums before their absolute value is taken (a negative switch energy hints at
  // a reversed current probe).
  double low_side_energy = 0.0;
  double high_side_energy = 0.0;
  double load_energy = 0.0;
  double duration = 0.0;
  // The supply the legacy rule took as constant, and the drain voltage's extremes over
  // the window.
  double supply = 0.0;
  double drain_min = 0.0;
  double drain_max = 0.0;
  // The four figures of the console run.
  double low_side_loss_w = 0.0;
  double high_side_loss_w = 0.0;
  double load_power_w = 0.0;
  double switching_loss_percent = 0.0;
};

// Integrates the window. With the legacy rule, a window from a row time to the last row
// gives the console run's bits.
LossFigures integrate_window(const WaveformView& w, const WindowRows& rows, Rule rule) noexcept;

// The same integration as passes that may run at once: each of the three energies, the
// duration and the drain voltage's extremes is a pass of its own over the window's rows,
// in row order, so the figures have integrate_window's bits on any number of threads.
// Once `tasks` has run, `*figures` holds the sums and the extremes, and
// finish_integration adds the four averages. The columns and `figures` must outlive the
// run.
void add_integration_tasks(const WaveformView& w, const WindowRows& rows, Rule rule,
                           TaskList* tasks, LossFigures* figures);
void finish_integration(LossFigures* figures) noexcept;

}  // namespace rerorev

#endif  // RERO_MODEL_LOSS_RULES_H_
