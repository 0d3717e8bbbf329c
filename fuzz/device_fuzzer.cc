// Arbitrary bytes as a device file: parsed, and every part that was read put to the uses
// the analysis makes of it. No input may crash, hang or leak; a failure names the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/device_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rerorev::Device d;
  std::string error;
  if (!rerorev::parse_device(text, "d.json", &d, &error)) {
    if (error.rfind("d.json: ", 0) != 0) std::abort();
    return 0;
  }
  if (d.thermal.usable()) {
    const rerorev::FosterNetwork& n = d.thermal.value.network;
    const double t[] = {0.0, 1e-6, 2e-6};
    const double p[] = {1.0, 5.0, 1.0};
    (void)rerorev::periodic_junction_temperature(n, 25.0, t, p);
    (void)rerorev::step_response(n, 1e-3);
  }
  if (d.channel.usable()) {
    (void)rerorev::channel_voltage(rerorev::channel_at_gate(d.channel.value, 15), 10, 80);
  }
  for (const auto* part : {&d.e_on, &d.e_off}) {
    if (!part->usable()) continue;
    for (const rerorev::EnergyCurve& e : part->value) (void)rerorev::curve_energy(e, 7.5);
  }
  if (d.soa.usable()) (void)rerorev::soa_for_period(d.soa.value, 1e-5);
  for (const std::string* e : {&d.thermal.error, &d.channel.error, &d.e_on.error, &d.e_off.error,
                               &d.soa.error, &d.c_oss.error}) {
    if (!e->empty() && e->rfind("d.json: ", 0) != 0) std::abort();
  }
  return 0;
}
