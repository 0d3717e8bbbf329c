// Arbitrary bytes as a delimited text table: listed and read, the outcome checked as
// formats_fuzz.h describes.
#include <cstddef>
#include <cstdint>

#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check_reader(data, size, rerorev::InputFormat::kDelimited);
  return 0;
}
