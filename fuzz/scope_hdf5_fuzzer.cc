// HDF5 captures made by the HDF5 library from arbitrary bytes, read in Keysight's layout:
// the bytes choose the waveforms' number, names, attributes (any value, NaN and infinities
// too, or absent), unit texts, sample types, counts that disagree with the data sets, and
// the samples; the file is then listed and read, the outcome checked as formats_fuzz.h
// describes.
//
// The file's own structure is not mutated here (scope_hdf5_bytes_fuzzer.cc does that): what
// is fuzzed is this reader's use of a well-formed file, on which the library, run in a
// child process, must never fail. A child that dies or hangs is a failure of this target.
// The seeds in fuzz/corpus/scope_hdf5/ are written by scope_seeds.cc.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/scope_hdf5_builder.h"
#include "formats_fuzz.h"

namespace {

// The input, taken a few bytes at a time; zeros once it runs out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  double number() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | byte();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string text() {
    const std::size_t n = byte() % 12;
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(byte());
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A plausible value most of the time, any bits now and then.
double value_or(Bytes& in, double plausible) {
  return in.byte() < 32 ? in.number() : plausible;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if RERO_HAVE_HDF5
  static const char* const kUnits[] = {"Second", "Volt", "Ampere", "mV", "Hertz", ""};
  static const char* const kAttributes[] = {"NumPoints", "XInc",   "XOrg",  "YInc",
                                            "YOrg",      "XUnits", "YUnits"};
  Bytes in(data, size);
  const std::uint8_t options = in.byte();
  std::vector<rerorev::hdf5_builder::Waveform> waveforms(in.byte() % 4);
  for (std::size_t k = 0; k < waveforms.size(); ++k) {
    rerorev::hdf5_builder::Waveform& w = waveforms[k];
    const std::uint8_t shape = in.byte();
    w.name = (shape & 1) != 0 ? in.text() : "Channel " + std::to_string(k + 1);
    if (w.name.empty() || w.name.find('\0') != std::string::npos ||
        w.name.find('/') != std::string::npos || w.name == "." || w.name == "..") {
      w.name = "Channel " + std::to_string(k + 1);
    }
    for (std::size_t j = 0; j < k; ++j) {
      if (waveforms[j].name == w.name) w.name += "+";
    }
    const std::size_t count = in.byte() % 9;
    for (std::size_t i = 0; i < count; ++i) {
      if ((shape & 2) != 0) {
        w.levels.push_back(static_cast<std::int16_t>(in.byte() << 8 | in.byte()));
      } else {
        w.volts.push_back(static_cast<float>(value_or(in, (in.byte() - 128) / 16.0)));
      }
    }
    if ((shape & 4) != 0) w.points = static_cast<long long>(in.byte()) - 8;
    w.x_increment = value_or(in, 1e-9);
    w.x_origin = value_or(in, -1e-6);
    w.y_increment = value_or(in, 0.125);
    w.y_origin = value_or(in, 0);
    w.x_units = (shape & 8) != 0 ? in.text() : kUnits[in.byte() % 6];
    w.y_units = (shape & 16) != 0 ? in.text() : kUnits[in.byte() % 6];
    for (std::size_t u : {0, 1}) {
      std::string& unit = u == 0 ? w.x_units : w.y_units;
      unit = unit.substr(0, unit.find('\0'));
    }
    w.variable_strings = (shape & 32) != 0;
    const std::uint8_t omit = (shape & 64) != 0 ? in.byte() : 0;
    for (int a = 0; a < 7; ++a) {
      if ((omit >> a & 1) != 0) w.omit.emplace_back(kAttributes[a]);
    }
  }
  const std::string file =
      std::string(1, static_cast<char>(options)) + rerorev::hdf5_builder::build(waveforms);
  fuzz::check_reader(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                     rerorev::InputFormat::kScopeHdf5, [](const std::string& error) {
                       fuzz::require(
                           error.find(": the HDF5 library failed") == std::string::npos &&
                               error.find(": the HDF5 library gave no answer") == std::string::npos,
                           "the library failed on a well-formed file", error);
                     });
#else
  (void)data;
  (void)size;
#endif
  return 0;
}
