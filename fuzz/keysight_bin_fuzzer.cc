// Arbitrary bytes as a Keysight/Agilent or Rigol .bin file (either cookie, the DHO's 64-bit
// sizes, several waveforms and buffers, segments): listed and read, the outcome checked as
// formats_fuzz.h describes. The seeds in fuzz/corpus/keysight_bin/ are written by
// scope_seeds.cc.
#include <cstddef>
#include <cstdint>

#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check_reader(data, size, rerorev::InputFormat::kKeysightBin);
  return 0;
}
