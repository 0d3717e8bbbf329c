// The plot of one table: a self-contained SVG with the waveforms of the analysis window
// stacked on one time axis (switch-node and high-side drain voltages, the switch currents,
// each switch's instantaneous power with its loss phases shaded, the load voltage and
// current), a strip above with the whole table and the window marked, and a title with
// the table's name and the four figures.
#ifndef RERO_PICTURES_PLOT_H_
#define RERO_PICTURES_PLOT_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/loss_rules.h"
#include "model/switch_phase.h"
#include "model/waveforms.h"
#include "pictures/switch_charts.h"

namespace rerorev {

// The table's headings of the mapped columns, shown beside the quantities in the legends
// ("switch-node voltage V(sw)"); any may be empty.
struct ColumnNames {
  std::string vm, vdhi, id1, id2, vload, iload;
};

struct PlotRequest {
  std::string table_name;
  LossFigures figures;  // the title shows the four figures of the console run
  ColumnNames column_names;
  // The breakdown's phases per switch; empty where the breakdown did not run. The off
  // stretches are not shaded.
  std::vector<PhaseInterval> low_side_phases;
  std::vector<PhaseInterval> high_side_phases;
  // The main panels' span (--plot-from, --plot-to); unset: the last two switching cycles.
  std::optional<double> from;
  std::optional<double> to;
  // The switching period when the caller knows it; 0: found from the switch-node voltage.
  double switching_period = 0;
  // The breakdown's charts (pictures/switch_charts.h), drawn under the panels when set; their
  // trajectory's span is the panels' span.
  std::optional<ChartRequest> charts;
  // The quantities the table does not hold (vm, vdhi, id1, id2, vload, iload in that
  // order): neither drawn nor looked at, and no power drawn that needs them.
  std::array<bool, 6> left_out{};
};

struct Plot {
  std::string svg;                    // the whole document, UTF-8
  std::string panels;                 // the panels alone: an <svg> element
  std::vector<Chart> charts;          // the breakdown's charts, when asked for
  std::vector<std::string> warnings;  // one line each, without an end of line
  double from = 0;                    // the span the main panels show
  double to = 0;
  int width = 0;  // the picture's size in pixels
  int height = 0;
};

// Draws the plot. Never fails: a span with no rows, a constant waveform and values that
// are not finite still give a plot, with the stretch marked and a warning.
Plot render_plot(const Waveforms& waveforms, const Window& window, const PlotRequest& request);

// The text of the figures as the title shows them ("low-side loss 525.467 mW"), in the
// order low side, high side, load power, switching loss; "not measured" for a NaN (a
// quantity the table does not hold).
std::vector<std::string> figure_texts(const LossFigures& figures);

}  // namespace rerorev

#endif  // RERO_PICTURES_PLOT_H_
