// The curve files' reader on any bytes, as --soa and --coss read it: a file is taken or
// refused with a message that begins with its name. The two read the same layout, so a
// file one takes gives the other the same voltages, unless the output capacitance refuses
// it for its unit alone. A curve taken is rising and above 0, and the output capacitance
// built from it holds a charge and an energy that grow with the voltage.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/coss_file.h"
#include "formats/soa_file.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool names_the_file(const std::string& error) {
  return error.rfind("c.csv", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rerorev::SafeOperatingArea soa;
  std::string soa_error;
  const bool soa_ok = rerorev::parse_soa(text, "c.csv", &soa, &soa_error);
  rerorev::OutputCapacitance coss;
  std::string coss_error;
  const bool coss_ok = rerorev::parse_coss(text, "c.csv", &coss, &coss_error);
  require(soa_ok || names_the_file(soa_error));
  require(coss_ok || names_the_file(coss_error));
  if (soa_ok) {
    for (std::size_t k = 0; k < soa.voltage_v.size(); ++k) {
      require(soa.voltage_v[k] > 0 && soa.current_a[k] > 0);
      require(k == 0 || soa.voltage_v[k] > soa.voltage_v[k - 1]);
    }
    require(coss_ok || coss_error.find("farads") != std::string::npos ||
            coss_error.find("unit") != std::string::npos);
    if (coss_ok) require(coss.voltage_v() == soa.voltage_v);
  }
  if (coss_ok) {
    require(soa_ok);
    double charge = 0, energy = 0;
    for (double v : coss.voltage_v()) {
      const double q = coss.charge(v), e = coss.energy(v);
      require(std::isfinite(coss.capacitance(v)) && coss.capacitance(v) > 0);
      // Rounding may hold a step still; it never goes back by more than rounding.
      require(!(q < charge * (1 - 1e-12)) && !(e < energy * (1 - 1e-12)));
      charge = q;
      energy = e;
    }
  }
  return 0;
}
