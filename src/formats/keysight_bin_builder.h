// Test and benchmark support: Keysight/Agilent ("AG") and Rigol ("RG") .bin files built
// from the user guides' layout (keysight_bin.h): a file header, then per waveform its
// 140-byte header and per buffer a data header and the samples.
#ifndef RERO_FORMATS_KEYSIGHT_BIN_BUILDER_H_
#define RERO_FORMATS_KEYSIGHT_BIN_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "formats/scope_builder.h"

namespace rerorev::keysight_bin_builder {

struct Buffer {
  std::uint16_t type = 1;            // 1 normal, 2 maximum, 3 minimum float; 5, 6 digital
  std::uint16_t width = 4;           // bytes per point
  std::vector<float> values;         // float buffers
  std::vector<std::uint8_t> states;  // digital buffers
  std::int64_t size = -1;            // the buffer size field; -1: what the samples take
};

struct Waveform {
  std::string label = "1";
  std::int32_t type = 1;     // normal
  std::int32_t points = -1;  // -1: the first buffer's samples
  double increment = 1e-9;
  double origin = -1e-6;     // x origin (the DHO layout stores it as the DHO does)
  std::int32_t x_units = 2;  // seconds
  std::int32_t y_units = 1;  // volts
  std::uint32_t header_size = 140;
  std::uint32_t segment = 0;
  double time_tag = 0;
  std::vector<Buffer> buffers;
};

struct File {
  std::string cookie = "AG";
  std::string version = "10";
  bool wide = false;            // Rigol DHO: 64-bit file and buffer sizes
  std::int64_t file_size = -1;  // -1: the file's size
  std::int32_t count = -1;      // the number of waveforms field; -1: waveforms.size()
  std::string frame = "DSO-X 1102G:CN00000000";
  std::vector<Waveform> waveforms;
};

// One float buffer of `values`.
inline Buffer floats(std::vector<float> values, std::uint16_t type = 1) {
  Buffer buffer;
  buffer.type = type;
  buffer.values = std::move(values);
  return buffer;
}

inline std::string build(const File& file) {
  scope_builder::Bytes out;
  out.text(file.cookie + file.version);
  if (file.wide) {
    out.put<std::uint64_t>(0);
  } else {
    out.put<std::uint32_t>(0);
  }
  out.put<std::int32_t>(file.count >= 0 ? file.count
                                        : static_cast<std::int32_t>(file.waveforms.size()));
  for (const Waveform& w : file.waveforms) {
    const std::size_t start = out.size();
    const std::size_t samples = w.buffers.empty()         ? 0
                                : w.buffers[0].width == 1 ? w.buffers[0].states.size()
                                                          : w.buffers[0].values.size();
    out.put<std::uint32_t>(w.header_size);
    out.put<std::int32_t>(w.type);
    out.put<std::int32_t>(static_cast<std::int32_t>(w.buffers.size()));
    out.put<std::int32_t>(w.points >= 0 ? w.points : static_cast<std::int32_t>(samples));
    out.put<std::int32_t>(1);  // count
    out.put<float>(static_cast<float>(w.increment * static_cast<double>(samples)));
    out.put<double>(w.origin);  // x display origin
    out.put<double>(w.increment);
    out.put<double>(w.origin);
    out.put<std::int32_t>(w.x_units);
    out.put<std::int32_t>(w.y_units);
    out.text_at(start + 56, "", 16);  // date
    out.text_at(start + 72, "", 16);  // time
    out.text_at(start + 88, file.frame, 24);
    out.text_at(start + 112, w.label, 16);
    out.put_at<double>(start + 128, w.time_tag);
    out.put_at<std::uint32_t>(start + 136, w.segment);
    out.pad_to(start + w.header_size);
    for (const Buffer& b : w.buffers) {
      const std::size_t n = b.width == 1 ? b.states.size() : b.values.size();
      const std::uint64_t size = b.size >= 0 ? static_cast<std::uint64_t>(b.size) : n * b.width;
      out.put<std::uint32_t>(file.wide ? 16 : 12);
      out.put<std::uint16_t>(b.type);
      out.put<std::uint16_t>(b.width);
      if (file.wide) {
        out.put<std::uint64_t>(size);
      } else {
        out.put<std::uint32_t>(static_cast<std::uint32_t>(size));
      }
      if (b.width == 1) {
        for (const std::uint8_t s : b.states) out.put<std::uint8_t>(s);
      } else {
        for (const float v : b.values) out.put<float>(v);
      }
    }
  }
  const std::uint64_t size =
      file.file_size >= 0 ? static_cast<std::uint64_t>(file.file_size) : out.size();
  if (file.wide) {
    out.put_at<std::uint64_t>(4, size);
  } else {
    out.put_at<std::uint32_t>(4, static_cast<std::uint32_t>(size));
  }
  return out.str();
}

}  // namespace rerorev::keysight_bin_builder

#endif  // RERO_FORMATS_KEYSIGHT_BIN_BUILDER_H_
