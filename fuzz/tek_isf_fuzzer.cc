// Arbitrary bytes as a Tektronix .isf file (a preamble and a curve block): listed and read, the
// outcome checked as formats_fuzz.h describes. The seeds in fuzz/corpus/tek_isf/ are written by
// scope_seeds.cc.
#include <cstddef>
#include <cstdint>

#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check_reader(data, size, rerorev::InputFormat::kTekIsf);
  return 0;
}
