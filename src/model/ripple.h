// A column's ripple over a window: its peak-to-peak span and its RMS about its mean, as
// an engineer reads the output of a converter. The window is placed and its ends
// resampled as the loss figures' (model/window.h); the mean and the RMS are time-weighted
// by the trapezoid, so irregular steps weigh as long as they last.
#ifndef RERO_MODEL_RIPPLE_H_
#define RERO_MODEL_RIPPLE_H_

#include <limits>
#include <span>

#include "model/task_list.h"
#include "model/waveforms.h"

namespace rerorev {

struct Ripple {
  double mean = std::numeric_limits<double>::quiet_NaN();
  double peak_to_peak = std::numeric_limits<double>::quiet_NaN();  // max - min
  double rms = std::numeric_limits<double>::quiet_NaN();           // about the mean
};

// NaN throughout for a window that cannot be placed on the column (see place_window) or
// a column shorter than the time.
Ripple ripple(std::span<const double> time, std::span<const double> column, Window window);

// The same figures as two passes that may run at once: the extremes, and the mean with
// the RMS about it. Once `tasks` has run, `*r` holds ripple's bits. The columns and `r`
// must outlive the run.
void add_ripple_tasks(std::span<const double> time, std::span<const double> column, Window window,
                      TaskList* tasks, Ripple* r);

}  // namespace rerorev

#endif  // RERO_MODEL_RIPPLE_H_
