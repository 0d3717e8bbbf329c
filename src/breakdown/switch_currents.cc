#include "breakdown/switch_currents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace rerorev {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The first row in [first, last + 1) whose time is at least t.
std::size_t row_at_or_after(const PowerTrace& trace, std::size_t first, std::size_t last,
                            double t) noexcept {
  const auto begin = trace.time.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = trace.time.begin() + static_cast<std::ptrdiff_t>(last + 1);
  return first + static_cast<std::size_t>(std::lower_bound(begin, end, t) - begin);
}

// A least-squares polynomial of degree 1 or 2 in x = (t - centre) / scale.
struct Trend {
  double centre = 0.0;
  double scale = 1.0;
  double c[3] = {0.0, 0.0, 0.0};
  double rms = 0.0;  // of the residuals over the fitted rows
  bool ok = false;

  double at(double t) const noexcept {
    const double x = (t - centre) / scale;
    return c[0] + x * (c[1] + x * c[2]);
  }
};

Trend fit(const PowerTrace& trace, std::size_t begin, std::size_t end, int degree) {
  Trend trend;
  const std::size_t n = end - begin;
  const auto terms = static_cast<std::size_t>(degree + 1);
  if (end <= begin || n < terms + 2) return trend;
  trend.centre = 0.5 * (trace.time[begin] + trace.time[end - 1]);
  trend.scale = 0.5 * (trace.time[end - 1] - trace.time[begin]);
  if (!(trend.scale > 0.0)) return trend;
  // Normal equations: sums of x^k (k to 4) and of i * x^k (k to 2).
  double sx[5] = {0, 0, 0, 0, 0};
  double sy[3] = {0, 0, 0};
  for (std::size_t k = begin; k < end; ++k) {
    const double x = (trace.time[k] - trend.centre) / trend.scale;
    const double y = trace.current[k];
    double p = 1.0;
    for (int e = 0; e < 5; ++e) {
      sx[e] += p;
      if (e < 3) sy[e] += p * y;
      p *= x;
    }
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
  double squares = 0.0;
  for (std::size_t k = begin; k < end; ++k) {
    const double d = trace.current[k] - trend.at(trace.time[k]);
    squares += d * d;
  }
  trend.rms = std::sqrt(squares / static_cast<double>(n));
  trend.ok = std::isfinite(trend.c[0]) && std::isfinite(trend.c[1]) && std::isfinite(trend.c[2]);
  return trend;
}

}  // namespace

double current_noise_threshold(const PowerTrace& trace, std::size_t first, std::size_t last,
                               double off_level_v) noexcept {
  if (trace.rows() == 0 || last < first) return 0.0;
  last = std::min(last, trace.rows() - 1);
  double peak = 0.0;
  std::vector<double> changes;
  for (std::size_t k = first; k <= last; ++k) {
    const double i = trace.current[k];
    if (std::isfinite(i)) peak = std::fmax(peak, std::fabs(i));
    if (k > first && trace.voltage_at(k) > off_level_v && trace.voltage_at(k - 1) > off_level_v) {
      const double change = std::fabs(i - trace.current[k - 1]);
      if (std::isfinite(change)) changes.push_back(change);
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

CurrentFigures current_figures(const PowerTrace& trace, Window span) noexcept {
  const std::size_t n = trace.rows();
  const SpanRows rows = place_span(trace.time.first(n), span.from, span.to);
  if (!rows.valid) return {kNotANumber, kNotANumber};
  const TracePoint start = resample_trace(trace, rows.first, rows.start_fraction, span.from);
  const TracePoint end = rows.end_on_row
                             ? row_point(trace, rows.last)
                             : resample_trace(trace, rows.last, rows.end_fraction, span.to);
  double peak = std::fmax(std::fabs(start.i), std::fabs(end.i));
  double squares = 0.0;
  double t = start.t;
  double i = start.i;
  const std::size_t stop = rows.end_on_row ? rows.last : rows.last + 1;
  for (std::size_t k = rows.first + 1; k < stop; ++k) {
    const double next = trace.current[k];
    squares += (i * i + next * next) * 0.5 * (trace.time[k] - t);
    peak = std::fmax(peak, std::fabs(next));
    t = trace.time[k];
    i = next;
  }
  squares += (i * i + end.i * end.i) * 0.5 * (end.t - t);
  return {peak, std::sqrt(squares / (span.to - span.from))};
}

double cut_current(const PowerTrace& trace, std::size_t first, std::size_t last, double on_since,
                   double edge, double noise_threshold) noexcept {
  const double on_time = edge - on_since;
  if (!(on_time > 0.0) || trace.rows() == 0) return kNotANumber;
  last = std::min(last, trace.rows() - 1);
  const std::size_t on_begin = row_at_or_after(trace, first, last, on_since);
  const std::size_t on_end = row_at_or_after(trace, first, last, edge);  // rows before the edge
  const std::size_t fit_begin = row_at_or_after(trace, on_begin, last, edge - 0.25 * on_time);
  const std::size_t fit_end =
      std::min(on_end, row_at_or_after(trace, on_begin, last, edge - 0.05 * on_time));
  const Trend coarse = fit(trace, fit_begin, fit_end, 2);
  if (!coarse.ok) return kNotANumber;
  // The departure: the first row after the fit that leaves the trend; the rows up to it
  // follow it.
  std::size_t follows = fit_end - 1;
  for (std::size_t k = fit_end; k < on_end; ++k) {
    const double expected = coarse.at(trace.time[k]);
    const double tolerance =
        std::fmax(std::fmax(4.0 * coarse.rms, noise_threshold), 0.02 * std::fabs(expected));
    if (!(std::fabs(trace.current[k] - expected) <= tolerance)) break;
    follows = k;
  }
  const double departure = trace.time[follows];
  const std::size_t refit_begin = row_at_or_after(trace, on_begin, last, departure - 0.2 * on_time);
  const Trend refit = fit(trace, refit_begin, follows + 1, 2);
  const double cut = refit.ok ? refit.at(departure) : coarse.at(departure);
  return std::isfinite(cut) ? cut : kNotANumber;
}

}  // namespace rerorev
