/*
 * Compares a switch's recorded rows with a current limit that depends on voltage. check_soa
 * filters rows by time, asks outside_soa about each, and keeps the first offender, the worst one
 * and a count. Rows are taken as recorded, with nothing resampled at the window's ends.
 */
#include "model/safe_operating_area.h"

#include <algorithm>
#include <cmath>

namespace rerorev {

double soa_current_limit(const SafeOperatingArea& soa, double voltage_v) noexcept {
  const std::size_t n = std::min(soa.voltage_v.size(), soa.current_a.size());
  if (n == 0) return 0;
  if (std::isnan(voltage_v)) return voltage_v;
  const auto first = soa.voltage_v.begin();
  if (!(voltage_v > *first)) return soa.current_a[0];
  // Past this test the voltage lies above the first point and at or below the last, so the search
  // below finds k from 1 to n - 1, provided the voltages rise.
  if (voltage_v > soa.voltage_v[n - 1]) return 0;
  // The segment [k - 1, k] with v[k - 1] < voltage <= v[k]; a point's own voltage gives its
  // own current exactly.
  const auto k = static_cast<std::size_t>(
      std::lower_bound(first, first + static_cast<std::ptrdiff_t>(n), voltage_v) - first);
  if (soa.voltage_v[k] == voltage_v) return soa.current_a[k];
  // The datasheet's straight line on log-log axes: a power law through the two points.
  const double v0 = soa.voltage_v[k - 1];
  const double i0 = soa.current_a[k - 1];
  // With points (10 V, 100 A) and (1000 V, 1 A), 100 V gives f = 0.5 and a limit of 10 A; a
  // straight line on linear axes would give 91 A.
  const double f = std::log(voltage_v / v0) / std::log(soa.voltage_v[k] / v0);
  return i0 * std::exp(f * std::log(soa.current_a[k] / i0));
}

bool outside_soa(const SafeOperatingArea& soa, double voltage_v, double current_a) noexcept {
  return current_a > 0 && current_a > soa_current_limit(soa, voltage_v);
}

SoaViolation check_soa(const SafeOperatingArea& soa, const PowerWaveform& trace, Window window) {
  SoaViolation found;
  double worst_excess = 0;
  const std::size_t rows = trace.rows();
  for (std::size_t row = 0; row < rows; ++row) {
    const double t = trace.time[row];
    // Skips rather than stops, since later rows may still fall inside when times are unordered; a
    // NaN time fails the test too.
    if (!(t >= window.from && t <= window.to)) continue;
    const double v = trace.voltage_at(row);
    const double i = trace.current[row];
    if (!outside_soa(soa, v, i)) continue;
    const double limit = soa_current_limit(soa, v);
    const double excess = i - limit;
    if (found.rows == 0) {
      found.time_s = t;
      found.voltage_v = v;
      found.current_a = i;
      found.limit_a = limit;
    }
    // Ranked by amperes over the limit, not by ratio: 105 A against 100 A outranks 3 A against 1
    // A. On a tie the earlier row stays.
    if (found.rows == 0 || excess > worst_excess) {
      worst_excess = excess;
      found.worst_time_s = t;
      found.worst_voltage_v = v;
      found.worst_current_a = i;
      found.worst_limit_a = limit;
    }
    ++found.rows;
  }
  return found;
}

}  // namespace rerorev
