// The loss figures of a window: the energies of both switches and of the load, integrated
// step by step over the rows, and the four averages the console run prints.
#ifndef RERO_MODEL_LOSS_RULES_H_
#define RERO_MODEL_LOSS_RULES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/waveforms.h"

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

// Where a window lies in a table's rows. The start is resampled between rows `first` and
// `first + 1` (0-based) at fraction `start_fraction`, as the console run does; the end is
// row `last` itself when `end_on_row`, else resampled between `last` and `last + 1` at
// `end_fraction`.
struct WindowRows {
  double from = 0.0;
  double to = 0.0;
  std::size_t first = 0;
  double start_fraction = 0.0;
  std::size_t last = 0;
  bool end_on_row = true;
  double end_fraction = 0.0;
};

// The bracketing search over an ordered column: the 1-based J with xx[J-1]..xx[J] around
// x, clamped to the first and the last interval; n must be at least 2. The console run's
// search, with the same comparisons in the same order.
std::int32_t bracket_interval(const double* xx, std::int32_t n, double x) noexcept;

// Places the window [from, to] on the table's rows. False with a message when it does not
// lie within the table's time or holds no step.
bool place_window(const WaveformView& w, const Window& window, WindowRows* rows,
                  std::string* error);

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

}  // namespace rerorev

#endif  // RERO_MODEL_LOSS_RULES_H_
