// Arbitrary bytes as an ngspice raw file (ASCII or binary, one plot or several): listed
// and read, the outcome checked as formats_fuzz.h describes.
#include <cstddef>
#include <cstdint>

#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check_reader(data, size, rerorev::InputFormat::kNgspiceRaw);
  return 0;
}
