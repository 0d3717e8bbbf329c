// The switching frequency as the switch node shows it: the node's rising edges over a
// window, each at the instant it crosses the middle of its swing, and the periods between
// one rising edge and the next. An edge counts once the node has been below a quarter of
// its swing and comes above three quarters, so ringing near the middle makes no edge.
#ifndef RERO_MODEL_SWITCHING_FREQUENCY_H_
#define RERO_MODEL_SWITCHING_FREQUENCY_H_

#include <cstddef>
#include <limits>
#include <span>

#include "model/waveforms.h"

namespace rerorev {

struct SwitchingFrequency {
  std::size_t periods = 0;  // complete periods between rising edges in the window
  // The periods over their span, and the extremes of 1 / period; NaN without a period.
  double mean_hz = std::numeric_limits<double>::quiet_NaN();
  double min_hz = std::numeric_limits<double>::quiet_NaN();
  double max_hz = std::numeric_limits<double>::quiet_NaN();
};

SwitchingFrequency switching_frequency(std::span<const double> time, std::span<const double> node,
                                       Window window);

}  // namespace rerorev

#endif  // RERO_MODEL_SWITCHING_FREQUENCY_H_
