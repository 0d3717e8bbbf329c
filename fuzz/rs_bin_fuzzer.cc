// Arbitrary bytes as a Rohde & Schwarz export: its two files in one input, the first two
// bytes the metadata's length (little-endian), then the metadata, then the samples file.
// The capture the two describe must be one whose every sample lies in the samples file;
// the samples are then converted, and a failure is one line naming one of the files. The
// seeds in fuzz/corpus/rs_bin/ are written by scope_seeds.cc.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/rs_bin.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t length = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
  const std::string_view xml(reinterpret_cast<const char*>(data) + 2, length);
  const std::string_view samples(reinterpret_cast<const char*>(data) + 2 + length,
                                 size - 2 - length);
  rerorev::Capture capture;
  std::string error;
  if (!rerorev::rs_capture(xml, "fuzz.bin", samples, "fuzz.Wfm.bin", &capture, &error) ||
      !rerorev::check_capture(capture, samples, "fuzz.bin", &error)) {
    fuzz::require(error.rfind("fuzz.", 0) == 0, "a message that does not name a file", error);
    fuzz::require(error.find('\n') == std::string::npos, "a message over several lines", error);
    return 0;
  }
  fuzz::require(capture.channels.size() == 1 && capture.segment_x0.size() == 1,
                "an export of one channel and one acquisition");
  std::vector<double> values(capture.samples);
  rerorev::decode_samples(samples, capture.channels[0].segments[0], capture.samples, values.data());
  return 0;
}
