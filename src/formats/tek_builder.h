// Test and benchmark support: Tektronix .wfm and .isf files built from the published
// layouts (the reference waveform file format; the programmer manual's waveform preamble
// and curve block), with the fields a test wants to make wrong open to it.
#ifndef RERO_FORMATS_TEK_BUILDER_H_
#define RERO_FORMATS_TEK_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "formats/scope_builder.h"

namespace rerorev::tek_builder {

// Input for wfm(). There must be at least one frame, and each frame needs at least one code,
// because wfm() takes the common size from frames[0] and repeats a frame's first and last codes as
// its charge points.
struct Wfm {
  int version = 3;           // 1, 2 or 3 (the layout); the version text may be set apart
  std::string version_text;  // default ":WFM#00<version>"
  bool big_endian = false;
  std::string label;
  std::string vertical_unit = "V";
  std::string horizontal_unit = "s";
  std::int32_t format = 0;  // 0 int16, 1 int32, 2 uint32, 4 float32, 5 float64, 6 uint8, 7 int8
  // A value other than 0 changes the bytes-per-point field alone. The samples are still written at
  // the format's width, so a test can make the two disagree.
  int bytes_per_point = 0;  // 0: the format's width
  std::int32_t storage = 0;
  std::uint32_t data_type = 2;
  double scale = 1e-3;
  double offset = 0;
  double interval = 1e-9;
  double x0 = -1e-6;
  std::vector<std::vector<double>> frames = {{0, 1, 2}};  // each frame's codes
  std::vector<double> trigger_offsets;  // one per frame (fraction of a sample); default 0
  int precharge = 2;
  int postcharge = 2;
  // FastFrame records 2 to N: offsets from the curve buffer's start, from each frame's own
  // start (frame 1's again), or left zero.
  enum class FrameRecords { kFromBuffer, kFromFrame, kZero };
  FrameRecords frame_records = FrameRecords::kFromBuffer;
  // UINT32_MAX means not set, so that one count cannot itself be declared. With three frames and
  // no setting, wfm() writes 2.
  std::uint32_t declared_more_frames = UINT32_MAX;  // UINT32_MAX: frames - 1
};

struct WfmLayout {
  std::size_t explicit1, implicit1, update, curve, frames;
};

// The offsets are a second copy of the reader's kLayouts, so a change to one table needs the same
// change in the other. A version other than 1 or 2 gets the version 3 row. In each row curve is
// update + 24 and frames is curve + 30.
inline WfmLayout wfm_layout(int version) {
  if (version == 1) return {166, 478, 766, 790, 820};
  if (version == 2) return {168, 480, 768, 792, 822};
  return {168, 488, 784, 808, 838};
}

// Must agree with the number of bytes put_code writes for the same format, since wfm() computes
// its offsets from this width before any sample is written.
inline int format_width(std::int32_t format) {
  switch (format) {
    case 0:
      return 2;
    case 1:
    case 2:
    case 4:
      return 4;
    case 3:
    case 5:
      return 8;
    default:
      return 1;
  }
}

// For the integer formats the cast drops the fraction (2.7 becomes 2). The code must lie in the
// range of the type, as C++ leaves the conversion of a value outside it undefined.
inline void put_code(scope_builder::Bytes& b, std::int32_t format, double code) {
  switch (format) {
    case 0:
      b.put(static_cast<std::int16_t>(code));
      break;
    case 1:
      b.put(static_cast<std::int32_t>(code));
      break;
    case 2:
      b.put(static_cast<std::uint32_t>(code));
      break;
    case 3:
      b.put(static_cast<std::uint64_t>(code));
      break;
    case 4:
      b.put(static_cast<float>(code));
      break;
    case 5:
      b.put(code);
      break;
    case 6:
      b.put(static_cast<std::uint8_t>(code));
      break;
    default:
      b.put(static_cast<std::int8_t>(code));
      break;
  }
}

inline std::string wfm(const Wfm& w) {
  scope_builder::Bytes b(w.big_endian);
  const WfmLayout at = wfm_layout(w.version);
  const std::size_t frames = w.frames.size();
  const std::size_t others = frames - 1;
  const int width = format_width(w.format);
  // Each frame after the first adds a 24-byte update record and a 30-byte curve record ahead of
  // the samples: three frames in version 3 put the curve buffer at 838 + 2 * 54 = 946.
  const std::size_t curve_buffer = at.frames + others * (24 + 30);
  // Both bytes of the mark are equal, so it reads the same in either order and the reader can take
  // the byte order from it before it knows one.
  b.put_at<std::uint16_t>(0, w.big_endian ? 0xf0f0 : 0x0f0f);  // as the writer's processor wrote it
  b.text_at(2, w.version_text.empty() ? ":WFM#00" + std::to_string(w.version) : w.version_text, 8);
  b.put_at<std::uint8_t>(15,
                         static_cast<std::uint8_t>(w.bytes_per_point ? w.bytes_per_point : width));
  b.put_at<std::uint32_t>(16, static_cast<std::uint32_t>(curve_buffer));
  b.text_at(40, w.label, 32);
  b.put_at<std::uint32_t>(72, w.declared_more_frames != UINT32_MAX
                                  ? w.declared_more_frames
                                  : static_cast<std::uint32_t>(others));
  // The bytes from offset 78 up to the curve buffer: 838 - 78 = 760 for one version 3 frame. The
  // field has 16 bits, so with very many frames just the low 16 are kept.
  b.put_at<std::uint16_t>(76, static_cast<std::uint16_t>(curve_buffer - 78));
  // A file of one frame gets set type 0, for which the reader does not use the frame count at 72.
  b.put_at<std::uint32_t>(78, frames > 1 ? 1 : 0);  // set type: FastFrame
  b.put_at<std::uint32_t>(82, 1);
  b.put_at<std::uint32_t>(122, w.data_type);
  b.put_at(at.explicit1, w.scale);
  b.put_at(at.explicit1 + 8, w.offset);
  b.text_at(at.explicit1 + 20, w.vertical_unit, 20);
  b.put_at(at.explicit1 + 72, w.format);
  b.put_at(at.explicit1 + 76, w.storage);
  b.put_at(at.implicit1, w.interval);
  b.put_at(at.implicit1 + 8, w.x0);
  b.text_at(at.implicit1 + 20, w.horizontal_unit, 20);
  // Each frame: precharge points, the data, postcharge points, one after the other.
  const std::size_t points = w.frames[0].size();
  // Every frame's start is a multiple of frame 1's size. With the defaults this is (2 + 3 + 2) * 2
  // = 14 bytes.
  const std::size_t frame_bytes = (w.precharge + points + w.postcharge) * width;
  for (std::size_t k = 0; k < frames; ++k) {
    const double tt = k < w.trigger_offsets.size() ? w.trigger_offsets[k] : 0.0;
    // Frame 1's two records have fixed places. For the others all update records come first and
    // then all curve records: in version 3 with three frames, the last frame has its update at 838
    // + 24 = 862 and its curve at 838 + 48 + 30 = 916.
    const std::size_t update = k == 0 ? at.update : at.frames + (k - 1) * 24;
    const std::size_t curve = k == 0 ? at.curve : at.frames + others * 24 + (k - 1) * 30;
    b.put_at(update + 4, tt);
    // Such a frame keeps its trigger offset, written just above, but none of its curve offsets.
    if (k > 0 && w.frame_records == Wfm::FrameRecords::kZero) {
      b.pad_to(curve + 30);
      continue;
    }
    // For frame 2 with the defaults, kFromBuffer gives base 14 and so data from 18 to 24 and an
    // end at 28; kFromFrame gives base 0 and repeats frame 1's 4, 10 and 14.
    const std::size_t base = w.frame_records == Wfm::FrameRecords::kFromFrame ? 0 : k * frame_bytes;
    // Uses this frame's own length, so a frame longer or shorter than frame 1 declares its true
    // number of points, while the bases still go by frame 1's size.
    const std::size_t size = (w.precharge + w.frames[k].size() + w.postcharge) * width;
    b.put_at<std::uint32_t>(curve + 10, static_cast<std::uint32_t>(base));
    b.put_at<std::uint32_t>(curve + 14, static_cast<std::uint32_t>(base + w.precharge * width));
    b.put_at<std::uint32_t>(curve + 18,
                            static_cast<std::uint32_t>(base + size - w.postcharge * width));
    b.put_at<std::uint32_t>(curve + 22, static_cast<std::uint32_t>(base + size));
    b.put_at<std::uint32_t>(curve + 26, static_cast<std::uint32_t>(base + size));
  }
  b.pad_to(curve_buffer);
  for (const std::vector<double>& frame : w.frames) {
    // The charge points repeat the neighbouring code instead of zeros. They lie outside the range
    // the curve record declares as data.
    for (int i = 0; i < w.precharge; ++i) put_code(b, w.format, frame.front());
    for (double code : frame) put_code(b, w.format, code);
    for (int i = 0; i < w.postcharge; ++i) put_code(b, w.format, frame.back());
  }
  b.zeros(8);  // the curve checksum
  return b.str();
}

// Input for isf(). Fields are written as they stand, with no check that they fit together, which
// is how a test gets a preamble that contradicts its curve.
struct Isf {
  bool abbreviated = true;  // BYT_N, XIN, YMU, ... or BYT_NR, XINCR, YMULT, ...
  int bytes = 2;
  std::string binary_format = "RI";
  bool big_endian = true;
  std::string waveform_id = "Ch1, DC coupling, 100.0mV/div, 4.000us/div, 10000 points, Sample mode";
  double x_increment = 4e-9;
  double x_zero = -2e-6;
  double point_offset = 0;
  double y_multiplier = 1.5625e-5;
  std::string y_multiplier_text;  // written in place of y_multiplier when given
  double y_zero = 0;
  double y_offset = 0;
  std::string x_unit = "s";
  std::string y_unit = "V";
  std::vector<double> codes = {0, 100, -100};
  std::string extra;          // more preamble entries, each ending with ';'
  // Any value from 0 up is written, so a count of 0 can be declared too; a negative one means the
  // true count.
  long declared_points = -1;  // NR_PT when not the true count
  long declared_length = -1;  // the block's length when not the true one
};

// Seventeen significant digits are enough for a double to come back unchanged when the text is
// parsed.
inline std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The extra entries go last in the preamble. Since the reader takes the last setting of a keyword,
// they can override one written here: an extra "PT_F ENV;" wins over "PT_F Y;".
inline std::string isf(const Isf& f) {
  const auto key = [&](const char* full, const char* brief) {
    return f.abbreviated ? brief : full;
  };
  const std::string head = f.abbreviated ? ":WFMP:" : ":WFMPRE:";
  std::string text =
      head + key("BYT_NR", "BYT_N") + " " + std::to_string(f.bytes) + ";" + key("BIT_NR", "BIT_N") +
      " " + std::to_string(8 * f.bytes) + ";" + key("ENCDG", "ENC") + " BIN;" +
      key("BN_FMT", "BN_F") + " " + f.binary_format + ";" + key("BYT_OR", "BYT_O") + " " +
      (f.big_endian ? "MSB" : "LSB") + ";" + key("NR_PT", "NR_P") + " " +
      std::to_string(f.declared_points >= 0 ? static_cast<std::size_t>(f.declared_points)
                                            : f.codes.size()) +
      ";" + key("WFID", "WFI") + " \"" + f.waveform_id + "\";" + key("PT_FMT", "PT_F") + " Y;" +
      key("XINCR", "XIN") + " " + number(f.x_increment) + ";" + key("PT_OFF", "PT_O") + " " +
      number(f.point_offset) + ";" + key("XZERO", "XZE") + " " + number(f.x_zero) + ";" +
      key("XUNIT", "XUN") + " \"" + f.x_unit + "\";" + key("YMULT", "YMU") + " " +
      (f.y_multiplier_text.empty() ? number(f.y_multiplier) : f.y_multiplier_text) + ";" +
      key("YZERO", "YZE") + " " + number(f.y_zero) + ";" + key("YOFF", "YOF") + " " +
      number(f.y_offset) + ";" + key("YUNIT", "YUN") + " \"" + f.y_unit + "\";" + f.extra;
  // The byte order applies to the samples alone; the preamble and the block's length are text.
  scope_builder::Bytes samples(f.big_endian);
  for (double code : f.codes) {
    if (f.binary_format == "FP") {
      f.bytes == 4 ? samples.put(static_cast<float>(code)) : samples.put(code);
    } else if (f.bytes == 1) {
      f.binary_format == "RP" ? samples.put(static_cast<std::uint8_t>(code))
                              : samples.put(static_cast<std::int8_t>(code));
    } else if (f.bytes == 2) {
      f.binary_format == "RP" ? samples.put(static_cast<std::uint16_t>(code))
                              : samples.put(static_cast<std::int16_t>(code));
    } else {
      // Widths other than 1 and 2 end up here as 4-byte samples, so bytes = 3 gives a preamble
      // that says 3 over a curve of 4-byte codes.
      f.binary_format == "RP" ? samples.put(static_cast<std::uint32_t>(code))
                              : samples.put(static_cast<std::int32_t>(code));
    }
  }
  // The block header is '#', the number of digits in the length, then the length: three 2-byte
  // samples make "#16" followed by 6 bytes.
  const std::string length = std::to_string(
      f.declared_length >= 0 ? static_cast<std::size_t>(f.declared_length) : samples.size());
  return text + ":CURVE #" + std::to_string(length.size()) + length + samples.str() + "\n";
}

}  // namespace rerorev::tek_builder

#endif  // RERO_FORMATS_TEK_BUILDER_H_
