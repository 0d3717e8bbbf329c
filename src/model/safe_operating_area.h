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

#include "model/power_trace.h"
#include "model/waveforms.h"

namespace rerorev {

struct SafeOperatingArea {
  std::string name;                // where it came from, for messages: the file's name
  std::vector<double> voltage_v;   // rising, each > 0
  std::vector<double> current_a;   // the limit at each voltage, each > 0
};

// The limit at `voltage_v`: 0 above the last voltage (and for an empty area).
double soa_current_limit(const SafeOperatingArea& soa, double voltage_v) noexcept;

// The rows of a switch's trace in the window whose forward current exceeds the limit at
// their voltage; the first such row's time, voltage, current and limit, and the worst
// row's (the largest current over its limit).
struct SoaViolation {
  std::size_t rows = 0;  // 0: none
  double time_s = 0, voltage_v = 0, current_a = 0, limit_a = 0;
  double worst_time_s = 0, worst_voltage_v = 0, worst_current_a = 0, worst_limit_a = 0;
};
SoaViolation check_soa(const SafeOperatingArea& soa, const PowerTrace& trace, Window window);

}  // namespace rerorev

#endif  // RERO_MODEL_SAFE_OPERATING_AREA_H_
