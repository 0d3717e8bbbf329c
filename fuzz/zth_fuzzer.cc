// Arbitrary bytes as a thermal network file: parsed; a network read must have one time
// constant per resistance, none negative, and give a finite step response.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/zth_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rerorev::FosterNetwork n;
  std::string error;
  if (!rerorev::parse_zth(text, "z.csv", &n, &error)) {
    if (error.rfind("z.csv", 0) != 0) std::abort();
    return 0;
  }
  if (n.r_k_per_w.size() != n.tau_s.size() || n.r_k_per_w.empty()) std::abort();
  for (std::size_t k = 0; k < n.tau_s.size(); ++k) {
    if (n.r_k_per_w[k] < 0 || n.tau_s[k] < 0) std::abort();
  }
  if (std::isnan(rerorev::step_response(n, 1e-3))) std::abort();
  return 0;
}
