// One device's power as the analysis mode integrates it: a time column, a voltage (the
// difference of two node voltages, row by row, for the high-side switch) and a current,
// and the exact trapezoid of their product over a window.
//
// The window's ends are placed and resampled as the analysis mode places its window
// (`place_window` in model/window.h): the bracketing search, then each column
// resampled on its own by a straight line through the two rows around the end,
// c[a] + f * (c[a+1] - c[a]) (model/resample.h), and the power at the end is the product of the
// resampled voltage and current. Every step adds (p_a + p_b) * 0.5 * dt in row order, so
// `trapezoid_energy` gives the bits of the mode's `--rule trapezoid` energy of the same
// device over the same window.
#ifndef RERO_MODEL_POWER_WAVEFORM_H_
#define RERO_MODEL_POWER_WAVEFORM_H_

#include <algorithm>
#include <cstddef>
#include <span>

#include "model/waveforms.h"

namespace rerorev {

struct PowerWaveform {
  std::span<const double> time;
  std::span<const double> voltage;  // the device's voltage, or its upper terminal's node
  std::span<const double>
      reference;  // empty, or the lower terminal's node: v = voltage - reference
  std::span<const double> current;

  // The rows all columns hold (a shorter column shortens the trace).
  std::size_t rows() const noexcept {
    std::size_t n = std::min({time.size(), voltage.size(), current.size()});
    return reference.empty() ? n : std::min(n, reference.size());
  }
  double voltage_at(std::size_t row) const noexcept {
    return reference.empty() ? voltage[row] : voltage[row] - reference[row];
  }
  double power_at(std::size_t row) const noexcept { return voltage_at(row) * current[row]; }
};

// The low-side switch: v = VM, i = AID1.
PowerWaveform low_side_power(const WaveformView& w) noexcept;
// The high-side switch: v = VDHI - VM row by row (each row's drain voltage), i = AID2.
PowerWaveform high_side_power(const WaveformView& w) noexcept;
// The load: v = VLOAD, i = AILOAD.
PowerWaveform load_power(const WaveformView& w) noexcept;

// The resampled voltage, current and power at a window end placed between rows a and a+1.
struct PowerPoint {
  double t = 0.0;
  double v = 0.0;
  double i = 0.0;
  double p = 0.0;
};
PowerPoint resample_power(const PowerWaveform& trace, std::size_t a, double fraction,
                          double t) noexcept;
PowerPoint row_point(const PowerWaveform& trace, std::size_t row) noexcept;

// The energy of v * i from `from` to `to` by the exact trapezoid of the product. Ends
// outside the table's time are moved to its first or last row; an empty window, or one
// that cannot be placed, gives 0.
double trapezoid_energy(const PowerWaveform& trace, Window window) noexcept;

// The time-weighted mean of a column over the window (the trapezoid of the column divided
// by the window's length), resampled at the ends as above; the value at the start for a
// window of zero length. 0 for a table of fewer than two rows.
double column_mean(std::span<const double> time, std::span<const double> column,
                   Window window) noexcept;

}  // namespace rerorev

#endif  // RERO_MODEL_POWER_WAVEFORM_H_
