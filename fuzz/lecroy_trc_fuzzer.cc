// Arbitrary bytes as a Teledyne LeCroy .trc file (WAVEDESC, one trace or a sequence): listed and
// read, the outcome checked as formats_fuzz.h describes. The seeds in fuzz/corpus/lecroy_trc/ are
// written by scope_seeds.cc.
#include <cstddef>
#include <cstdint>

#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check_reader(data, size, rerorev::InputFormat::kLecroyTrc);
  return 0;
}
