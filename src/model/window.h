// Where a window [from, to] lies in a table's rows, placed by the console run's rules:
// the bracketing search over the time column, the start resampled between the two rows
// around it, the end on a row or resampled likewise. The loss rules, the power traces and
// the breakdown all place their windows here.
#ifndef RERO_MODEL_WINDOW_H_
#define RERO_MODEL_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "model/waveforms.h"

namespace rerorev {

// Why a window cannot be placed.
enum class WindowFault {
  kNone,
  kNoRows,
  kOneRow,
  kTooManyRows,     // more than the search can index
  kStartOutside,    // the start lies outside the table's time
  kEndOutside,      // the end lies outside it
  kStartNotBefore,  // the start is not before the end
  kNoStep,          // the time does not increase through the window
};

// The start is resampled between rows `first` and `first + 1` (0-based) at fraction
// `start_fraction`, as the console run does; the end is row `last` itself when
// `end_on_row`, else resampled between `last` and `last + 1` at `end_fraction`.
struct WindowRows {
  double from = 0.0;
  double to = 0.0;
  std::size_t first = 0;
  double start_fraction = 0.0;
  std::size_t last = 0;
  bool end_on_row = true;
  double end_fraction = 0.0;
  WindowFault fault = WindowFault::kNoRows;
  bool placed() const noexcept { return fault == WindowFault::kNone; }
};

// The bracketing search over an ordered column: the 1-based J with xx[J-1]..xx[J] around
// x, clamped to the first and the last interval; n must be at least 2. The console run's
// search, with the same comparisons in the same order.
std::int32_t bracket_interval(const double* xx, std::int32_t n, double x) noexcept;

// Places `window` on the rows of `time`; `fault` says why when it cannot be placed.
WindowRows place_window(std::span<const double> time, const Window& window) noexcept;

// The same on a table's time column; false with a message when the window does not lie
// within the table's time or holds no step.
bool place_window(const WaveformView& w, const Window& window, WindowRows* rows,
                  std::string* error);

}  // namespace rerorev

#endif  // RERO_MODEL_WINDOW_H_
