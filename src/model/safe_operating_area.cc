#include "model/safe_operating_area.h"

namespace rerorev {

double soa_current_limit(const SafeOperatingArea& soa, double voltage_v) noexcept {
  (void)soa;
  (void)voltage_v;
  return 0;
}

SoaViolation check_soa(const SafeOperatingArea& soa, const PowerTrace& trace, Window window) {
  (void)soa;
  (void)trace;
  (void)window;
  return {};
}

}  // namespace rerorev
