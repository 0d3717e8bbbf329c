// A switch's safe operating area as its datasheet draws it: the largest forward current
// the switch may carry at each drain voltage, a curve of points (voltage, current) read off
// the datasheet's log-log chart. Between two points the limit follows the straight line of
// that chart (a power law); below the first voltage it is the first point's current; above
// the last voltage nothing is safe.
#ifndef RERO_MODEL_SAFE_OPERATING_AREA_H_
#define RERO_MODEL_SAFE_OPERATING_AREA_H_

#include <cstddef>
#include <string>
#include <vector>

#include "model/power_waveform.h"
#include "model/waveforms.h"

namespace rerorev {

struct SafeOperatingArea {
  std::string name;               // where it came from, for messages: the file's name
  std::vector<double> voltage_v;  // rising, each > 0
  std::vector<double> current_a;  // the limit at each voltage, each > 0
};

// The limit at `voltage_v`: the first point's current at or below the first voltage (and
// for any voltage <= 0), 0 above the last voltage (and for an empty area), NaN for a NaN.
double soa_current_limit(const SafeOperatingArea& soa, double voltage_v) noexcept;

// Whether a point lies outside the area: its forward current (i > 0) above the limit at its
// voltage. A point with a NaN is never outside; an infinite forward current always is.
bool outside_soa(const SafeOperatingArea& soa, double voltage_v, double current_a) noexcept;

// The rows of a switch's trace whose time lies in the window (from <= t <= to, in any
// order of the rows) and that lie outside the area; the first such row's time, voltage,
// current and limit, and the worst row's (the largest current over its limit: the
// current less the limit).
struct SoaViolation {
  std::size_t rows = 0;  // 0: none
  double time_s = 0, voltage_v = 0, current_a = 0, limit_a = 0;
  double worst_time_s = 0, worst_voltage_v = 0, worst_current_a = 0, worst_limit_a = 0;
};
SoaViolation check_soa(const SafeOperatingArea& soa, const PowerWaveform& trace, Window window);

}  // namespace rerorev

#endif  // RERO_MODEL_SAFE_OPERATING_AREA_H_
