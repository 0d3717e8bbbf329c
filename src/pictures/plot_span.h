// The time span of the plot's main panels: the last two switching cycles of the analysis
// window unless the caller chooses another.
#ifndef RERO_PICTURES_PLOT_SPAN_H_
#define RERO_PICTURES_PLOT_SPAN_H_

#include <optional>
#include <string>
#include <vector>

#include "model/waveforms.h"

namespace rerorev {

// The switching period from the switch-node voltage: the mean time between its rising
// crossings of the level halfway between its lowest and highest value, over the rows of
// `window` (crossings located between rows by linear interpolation). Nothing when the
// window holds fewer than two rising crossings or the voltage does not switch.
std::optional<double> switching_period_from_crossings(const Waveforms& waveforms,
                                                      const Window& window);

struct SpanRequest {
  std::optional<double> from;  // the first time shown (--plot-from)
  std::optional<double> to;    // the last time shown (--plot-to)
  // The switching period the caller knows (from the breakdown); 0 or less: computed from
  // the switch-node voltage.
  double switching_period = 0;
};

struct PlotSpan {
  double from = 0;
  double to = 0;
  double switching_period = 0;  // the period used (0 when none was known or found)
};

// The span to show. Neither end given: the last two switching periods of the window,
// from window.to back, not before window.from (the whole window when no period is
// known). One end given: two periods from it. An end that is not finite, a span that is
// empty or reversed: the default, with a warning. A span that reaches past the table is
// kept (the panels show where there are no rows). Warnings are appended to `warnings`.
PlotSpan choose_plot_span(const Waveforms& waveforms, const Window& window,
                          const SpanRequest& request, std::vector<std::string>& warnings);

}  // namespace rerorev

#endif  // RERO_PICTURES_PLOT_SPAN_H_
