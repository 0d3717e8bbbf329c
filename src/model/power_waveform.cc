/*
 * Picks voltage and current columns out of a table's view and integrates their product, or
 * averages a single column, over a time window. The three selecting functions fill spans only, so
 * a trace is valid just as long as the samples behind its view. Both integrals then take the same
 * path: cut to the common rows, clamp the ends, let place_window turn them into rows and
 * fractions, and sum a partial first step, the whole steps and a partial last step.
 */
#include "model/power_waveform.h"

#include <cmath>
#include <cstdint>

#include "model/resample.h"
#include "model/window.h"

namespace rerorev {

namespace {

// Needs n >= 1, which the callers ensure by returning early below two rows. A NaN fails both
// comparisons and comes back unchanged.
double clamp_time(std::span<const double> time, std::size_t n, double t) noexcept {
  if (t < time[0]) return time[0];
  if (t > time[n - 1]) return time[n - 1];
  return t;
}

}  // namespace

PowerWaveform low_side_power(const WaveformView& w) noexcept {
  return {w.time, w.vm, {}, w.id1};
}

PowerWaveform high_side_power(const WaveformView& w) noexcept {
  return {w.time, w.vdhi, w.vm, w.id2};
}

PowerWaveform load_power(const WaveformView& w) noexcept {
  return {w.time, w.vload, {}, w.iload};
}

// Reads row a + 1 as well, so it must exist. Power is not itself interpolated: with v and i both
// going from 0 to 2, fraction 0.5 gives 1 * 1 = 1, not the midpoint 2 of the powers 0 and 4.
PowerPoint resample_power(const PowerWaveform& trace, std::size_t a, double fraction,
                          double t) noexcept {
  PowerPoint point;
  point.t = t;
  point.v = trace.reference.empty()
                ? resample(trace.voltage, a, fraction)
                : resample(trace.voltage, a, fraction) - resample(trace.reference, a, fraction);
  point.i = resample(trace.current, a, fraction);
  point.p = point.v * point.i;
  return point;
}

PowerPoint row_point(const PowerWaveform& trace, std::size_t row) noexcept {
  PowerPoint point;
  point.t = trace.time[row];
  point.v = trace.voltage_at(row);
  point.i = trace.current[row];
  point.p = point.v * point.i;
  return point;
}

double trapezoid_energy(const PowerWaveform& trace, Window window) noexcept {
  const std::size_t n = trace.rows();
  if (n < 2) return 0.0;
  // Cutting the time to the common rows keeps the clamped ends, and so the placed rows, inside the
  // shortest column.
  const std::span<const double> time = trace.time.first(n);
  const double from = clamp_time(time, n, window.from);
  const double to = clamp_time(time, n, window.to);
  const WindowRows rows = place_window(time, {from, to});
  if (!rows.placed()) return 0.0;

  const PowerPoint start = resample_power(trace, rows.first, rows.start_fraction, from);
  const PowerPoint end = rows.end_on_row ? row_point(trace, rows.last)
                                         : resample_power(trace, rows.last, rows.end_fraction, to);
  // Both ends lie inside one step, so a single trapezoid is the whole answer; the code below would
  // run on to row first + 1, beyond the end. With v = 2 and i = t on unit steps, 2.25 to 2.75
  // gives (4.5 + 5.5) * 0.5 * 0.5 = 2.5.
  if (!rows.end_on_row && rows.last == rows.first) {
    return (start.p + end.p) * 0.5 * (end.t - start.t);
  }
  double sum = 0.0;
  const std::size_t full_from = rows.first + 1;
  const PowerPoint next = row_point(trace, full_from);
  sum = sum + (start.p + next.p) * 0.5 * (next.t - start.t);
  for (std::size_t k = full_from; k < rows.last; ++k) {
    const double dt = time[k + 1] - time[k];
    sum = sum + (trace.power_at(k) + trace.power_at(k + 1)) * 0.5 * dt;
  }
  if (!rows.end_on_row) {
    sum = sum + (trace.power_at(rows.last) + end.p) * 0.5 * (end.t - time[rows.last]);
  }
  return sum;
}

double column_mean(std::span<const double> time, std::span<const double> column,
                   Window window) noexcept {
  const std::size_t n = std::min(time.size(), column.size());
  if (n < 2) return 0.0;
  const std::span<const double> t = time.first(n);
  const double from = clamp_time(t, n, window.from);
  const double to = clamp_time(t, n, window.to);
  const WindowRows rows = place_window(t, {from, to});
  if (!rows.placed()) {
    // A window of zero length (or one that the time's order does not allow): the value at
    // its start, resampled between the rows around it.
    if (!(from >= t[0] && from <= t[n - 1]) || n > static_cast<std::size_t>(INT32_MAX)) {
      return column[0];
    }
    const auto a = static_cast<std::size_t>(
        bracket_interval(t.data(), static_cast<std::int32_t>(n), from) - 1);
    const double f = (from - t[a]) / (t[a + 1] - t[a]);
    // Two rows with the same time make the fraction NaN or infinite; the left row's value then
    // stands in.
    return std::isfinite(f) ? resample(column, a, f) : column[a];
  }
  const double start = resample(column, rows.first, rows.start_fraction);
  const double end =
      rows.end_on_row ? column[rows.last] : resample(column, rows.last, rows.end_fraction);
  if (!rows.end_on_row && rows.last == rows.first) return (start + end) * 0.5;
  const std::size_t full_from = rows.first + 1;
  double sum = (start + column[full_from]) * 0.5 * (t[full_from] - from);
  for (std::size_t k = full_from; k < rows.last; ++k) {
    sum = sum + (column[k] + column[k + 1]) * 0.5 * (t[k + 1] - t[k]);
  }
  if (!rows.end_on_row) sum = sum + (column[rows.last] + end) * 0.5 * (to - t[rows.last]);
  // Divides by the clamped length, not the requested one. Values 0, 2, 2, 2 at times 0, 1, 3, 4
  // give (1 + 4 + 2) / 4 = 1.75.
  return sum / (to - from);
}

}  // namespace rerorev
