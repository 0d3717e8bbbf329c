// Arbitrary bytes as an LTspice raw file (UTF-16 or 8-bit header, binary or ASCII values,
// stepped runs): listed and read, the outcome checked as formats_fuzz.h describes.
#include <cstddef>
#include <cstdint>

#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check_reader(data, size, rerorev::InputFormat::kLtspiceRaw);
  return 0;
}
