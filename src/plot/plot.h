// The plot of one table: a self-contained SVG with the waveforms of the analysis window
// stacked on one time axis (switch-node and high-side drain voltages, the switch currents,
// each switch's instantaneous power with its loss phases shaded, the load voltage and
// current), a strip above with the whole table and the window marked, and a title with
// the table's name and the four figures.
#ifndef RERO_PLOT_PLOT_H_
#define RERO_PLOT_PLOT_H_

#include <optional>
#include <string>
#include <vector>

#include "model/waveforms.h"

namespace rerorev {

// The four figures of the analysis; NaN for one the table cannot give (not measured).
struct PlotFigures {
  double low_side_loss_w = 0;
  double high_side_loss_w = 0;
  double load_power_w = 0;
  double switching_loss_percent = 0;
};

enum class PhaseKind { kTurnOn, kConduction, kReverseConduction, kTurnOff };

// One phase of one switch, in the table's time.
struct PhaseSpan {
  double start = 0;
  double end = 0;
  PhaseKind kind = PhaseKind::kConduction;
};

// The table's headings of the mapped columns, shown beside the quantities in the legends
// ("switch-node voltage V(sw)"); any may be empty.
struct ColumnNames {
  std::string vm, vdhi, id1, id2, vload, iload;
};

struct PlotRequest {
  std::string table_name;
  PlotFigures figures;
  ColumnNames column_names;
  // The breakdown's phases per switch; empty where the breakdown did not run.
  std::vector<PhaseSpan> low_side_phases;
  std::vector<PhaseSpan> high_side_phases;
  // The main panels' span (--plot-from, --plot-to); unset: the last two switching cycles.
  std::optional<double> from;
  std::optional<double> to;
  // The switching period when the caller knows it; 0: found from the switch-node voltage.
  double switching_period = 0;
};

struct Plot {
  std::string svg;                    // the whole document, UTF-8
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
// order low side, high side, load power, switching loss.
std::vector<std::string> figure_texts(const PlotFigures& figures);

// The name of a phase as the legends show it ("turn-on").
const char* phase_name(PhaseKind kind) noexcept;

}  // namespace rerorev

#endif  // RERO_PLOT_PLOT_H_
