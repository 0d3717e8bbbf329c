#include "breakdown/switch_currents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/window.h"

namespace rerorev {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The first row in [first, last + 1) whose time is at least t.
std::size_t row_at_or_after(const PowerWaveform& trace, std::size_t first, std::size_t last,
                            double t) noexcept {
  const auto begin = trace.time.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = trace.time.begin() + static_cast<std::ptrdiff_t>(last + 1);
  return first + static_cast<std::size_t>(std::lower_bound(begin, end, t) - begin);
}

// A polynomial of degree 1 or 2 in x = (t - centre) / scale.
struct Trend {
  double centre = 0.0;
  double scale = 1.0;
  double c[3] = {0.0, 0.0, 0.0};
  bool ok = false;

  double at(double t) const noexcept {
    const double x = (t - centre) / scale;
    return c[0] + x * (c[1] + x * c[2]);
  }
};

// The time-weighted least-squares trend of the current over rows [begin, end).
Trend fit(const PowerWaveform& trace, std::size_t begin, std::size_t end, int degree) {
  Trend trend;
  const std::size_t n = end - begin;
  const auto terms = static_cast<std::size_t>(degree) + 1;
  if (end <= begin || n < terms + 2) return trend;
  trend.centre = 0.5 * (trace.time[begin] + trace.time[end - 1]);
  trend.scale = 0.5 * (trace.time[end - 1] - trace.time[begin]);
  if (!(trend.scale > 0.0)) return trend;
  // Normal equations: sums of x^k (k to 4) and of i * x^k (k to 2).
  double sx[5] = {0, 0, 0, 0, 0};
  double sy[3] = {0, 0, 0};
  const double* time = trace.time.data();
  const double* current = trace.current.data();
  const double centre = trend.centre;
  const double scale = trend.scale;
  double before = 0.0;  // the step before the row, 0 for the first
  for (std::size_t k = begin; k < end; ++k) {
    const double x = (time[k] - centre) / scale;
    const double y = current[k];
    // The row's share of the time: half the steps on either side, so that the rows a
    // simulator crowds onto an edge weigh no more than the time they span.
    const double after = k + 1 < end ? time[k + 1] - time[k] : 0.0;
    double p = 0.5 * (before + after);
    before = after;
    sx[0] += p;
    sy[0] += p * y;
    p *= x;
    sx[1] += p;
    sy[1] += p * y;
    p *= x;
    sx[2] += p;
    sy[2] += p * y;
    p *= x;
    sx[3] += p;
    p *= x;
    sx[4] += p;
  }
  double a[3][4] = {};
  for (std::size_t r = 0; r < terms; ++r) {
    for (std::size_t col = 0; col < terms; ++col) a[r][col] = sx[r + col];
    a[r][terms] = sy[r];
  }
  // Gaussian elimination with partial pivoting on the small system.
  for (std::size_t col = 0; col < terms; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < terms; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (!(std::fabs(a[pivot][col]) > 0.0)) return trend;
    for (std::size_t k = 0; k <= terms; ++k) std::swap(a[col][k], a[pivot][k]);
    for (std::size_t r = 0; r < terms; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      for (std::size_t k = col; k <= terms; ++k) a[r][k] -= f * a[col][k];
    }
  }
  for (std::size_t r = 0; r < terms; ++r) trend.c[r] = a[r][terms] / a[r][r];
  trend.ok = std::isfinite(trend.c[0]) && std::isfinite(trend.c[1]) && std::isfinite(trend.c[2]);
  return trend;
}

}  // namespace

double current_noise_threshold(const PowerWaveform& trace, std::size_t first, std::size_t last,
                               double off_level_v) noexcept {
  if (trace.rows() == 0 || last < first) return 0.0;
  last = std::min(last, trace.rows() - 1);
  double peak = 0.0;
  for (std::size_t k = first; k <= last; ++k) {
    const double i = std::fabs(trace.current[k]);
    const double finite = i - i == 0.0 ? i : 0.0;  // i - i is 0 for a finite i only
    peak = finite > peak ? finite : peak;          // without a branch per row
  }
  // The median from at most some 32 000 steps spread over the window: as good an estimate
  // of the noise, at a fraction of the cost on a long table.
  const std::size_t stride = std::max<std::size_t>(1, (last - first) / 32768);
  std::vector<double> changes;
  changes.reserve(std::min<std::size_t>(last - first, 32768) + 1);
  for (std::size_t k = first + 1; k <= last; k += stride) {
    if (trace.voltage_at(k) > off_level_v && trace.voltage_at(k - 1) > off_level_v) {
      const double change = std::fabs(trace.current[k] - trace.current[k - 1]);
      if (change - change == 0.0) changes.push_back(change);
    }
  }
  double deviation = 0.0;
  if (!changes.empty()) {
    const auto middle = changes.begin() + static_cast<std::ptrdiff_t>(changes.size() / 2);
    std::nth_element(changes.begin(), middle, changes.end());
    deviation = *middle / 0.9539;  // the median of |a - b| for two samples of deviation 1
  }
  return std::fmax(6.0 * deviation, 0.005 * peak);
}

CurrentFigures current_figures(const PowerWaveform& trace, Window span) noexcept {
  const std::size_t n = trace.rows();
  const WindowRows rows = place_window(trace.time.first(n), span);
  if (!rows.placed()) return {kNotANumber, kNotANumber};
  const PowerPoint start = resample_power(trace, rows.first, rows.start_fraction, span.from);
  const PowerPoint end = rows.end_on_row
                             ? row_point(trace, rows.last)
                             : resample_power(trace, rows.last, rows.end_fraction, span.to);
  double peak = std::fmax(std::fabs(start.i), std::fabs(end.i));
  double squares = 0.0;
  double t = start.t;
  double i = start.i;
  const std::size_t stop = rows.end_on_row ? rows.last : rows.last + 1;
  for (std::size_t k = rows.first + 1; k < stop; ++k) {
    const double next = trace.current[k];
    squares += (i * i + next * next) * 0.5 * (trace.time[k] - t);
    const double m = std::fabs(next);
    peak = m > peak ? m : peak;
    t = trace.time[k];
    i = next;
  }
  squares += (i * i + end.i * end.i) * 0.5 * (end.t - t);
  return {peak, std::sqrt(squares / (span.to - span.from))};
}

double cut_current(const PowerWaveform& trace, std::size_t first, std::size_t last, double on_since,
                   double edge, double noise_threshold) noexcept {
  const double on_time = edge - on_since;
  if (!(on_time > 0.0) || trace.rows() == 0) return kNotANumber;
  last = std::min(last, trace.rows() - 1);
  const std::size_t on_begin = row_at_or_after(trace, first, last, on_since);
  const std::size_t on_end = row_at_or_after(trace, first, last, edge);  // rows before the edge
  const double span = 0.2 * on_time;
  std::size_t fit_end =
      std::min(on_end, row_at_or_after(trace, on_begin, last, edge - 0.05 * on_time));
  // The trend over the stretch before `fit_end`, and the rows after it that follow it; the
  // stretch moves on to the last row that follows until the very next row departs, so
  // that the trend is never carried far.
  Trend trend;
  std::size_t follows = 0;
  for (int moves = 0; moves < 256; ++moves) {
    if (fit_end <= on_begin) return kNotANumber;
    const std::size_t fit_begin =
        row_at_or_after(trace, on_begin, last, trace.time[fit_end - 1] - span);
    trend = fit(trace, fit_begin, fit_end, 2);
    if (!trend.ok) return kNotANumber;
    follows = fit_end - 1;
    const double reach = trace.time[fit_end - 1] + 0.01 * on_time;
    for (std::size_t k = fit_end; k < on_end && (k == fit_end || trace.time[k] <= reach); ++k) {
      const double expected = trend.at(trace.time[k]);
      const double share = 0.05 * std::fabs(expected);
      const double tolerance = share > noise_threshold ? share : noise_threshold;
      // Towards zero: the current moving into capacitances outside the switch. A current
      // that turns away from the trend the other way (the rectifier ending its conduction,
      // the gate's charge through the drain) is still the switch's.
      const double towards_zero =
          expected >= 0.0 ? expected - trace.current[k] : trace.current[k] - expected;
      if (!(towards_zero <= tolerance)) break;
      follows = k;
    }
    if (follows + 1 == fit_end || follows + 1 == on_end) break;
    fit_end = follows + 1;
  }
  // The current's level over the last 1 % of the on time up to there (at least four rows):
  // a straight line, taken at its end.
  const double at = trace.time[follows];
  std::size_t line_begin = row_at_or_after(trace, on_begin, last, at - 0.01 * on_time);
  line_begin = std::min(line_begin, follows >= on_begin + 3 ? follows - 3 : on_begin);
  const Trend line = fit(trace, line_begin, follows + 1, 1);
  const double cut = line.ok ? line.at(at) : trend.at(at);
  return std::isfinite(cut) ? cut : kNotANumber;
}

}  // namespace rerorev
