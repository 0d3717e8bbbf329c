/*
 * Turns the bytes of an AG or RG .bin file into a Capture that says where each channel's samples
 * lie, without reading the samples themselves. open_keysight_bin first settles the layout, then
 * walks the waveforms in file order with one moving offset, since a header's place follows from
 * the sizes before it. The buffers found go into a flat list, which gather sorts into channels and
 * segments and holds to one time base. Offsets are checked against the bytes at hand before they
 * are read, and the first wrong field ends the work with false and a line in the error text.
 */
#include "formats/keysight_bin.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/scope_fields.h"
#include "formats/shown_text.h"

namespace rerorev {

namespace {

// The last field read is the 32-bit segment index at 136, and 136 + 4 = 140, so one check for this
// many bytes covers all of read_waveform's fixed offsets.
constexpr std::size_t kWaveformFields = 140;  // the waveform header's fields, in bytes

// Little-endian fields at an offset the caller has checked.
template <typename T>
T field(std::string_view content, std::uint64_t at) noexcept {
  // Copied out first, as a field may lie at an address not aligned for T. T must be 2, 4 or 8
  // bytes wide.
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, content.data() + at, sizeof(T));
  std::uint64_t bits = 0;
  // From the last byte down, so that the result does not depend on the host's byte order: 8C 00 00
  // 00 gives 0x8C = 140.
  for (std::size_t i = sizeof(T); i-- > 0;) bits = (bits << 8) | bytes[i];
  T value;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&value, &bits, 8);
  } else {
    // Narrowed as an integer before the copy: on a big-endian host the first bytes of the 64-bit
    // value would be its high, empty half.
    const auto narrow = static_cast<std::uint32_t>(bits);
    if constexpr (sizeof(T) == 4) {
      std::memcpy(&value, &narrow, 4);
    } else {
      const auto shorter = static_cast<std::uint16_t>(narrow);
      std::memcpy(&value, &shorter, 2);
    }
  }
  return value;
}

// A text field: up to its first NUL, blanks at either end removed.
std::string text_field(std::string_view content, std::uint64_t at, std::size_t width) {
  std::string_view text = content.substr(at, width);
  // Without a NUL, find gives npos and the whole width is kept, so a label may fill all of its 16
  // bytes.
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The layout's sizes: Rigol's DHO files widen the file and buffer sizes to 64 bits.
struct Layout {
  bool rigol = false;
  // Decides three things later on: where the file header ends, how wide a buffer's size field is,
  // and which sign the stored x origin has.
  bool wide = false;
  std::string version;      // "AG10", "RG03"
  std::uint64_t first = 0;  // the first waveform header
  std::uint64_t waveforms = 0;
};

// One buffer of one waveform, as its headers give it.
struct Buffer {
  std::string name;
  std::uint32_t segment = 0;  // the segment index (0, or 1 in some files, when not segmented)
  SampleRun run;
  std::uint64_t points = 0;
  double increment = 0;
  double origin = 0;
  SignalUnit unit;
};

// Looks only at the cookie's first letter; telling this format from others is the part of
// keysight_bin_signature.
bool read_layout(std::string_view content, const std::string& path, Layout* layout,
                 std::string* error) {
  // 16 bytes are asked for in either layout, because the wide one reads its number of waveforms at
  // 12 to 15. A narrow header takes 12, but a waveform must follow it anyway.
  if (content.size() < 16) {
    *error = path + ": the file header is cut short (" + std::to_string(content.size()) +
             " bytes of its 12 to 16)";
    return false;
  }
  layout->rigol = content[0] == 'R';
  layout->version = std::string(content.substr(0, 4));
  layout->wide = layout->rigol && field<std::uint32_t>(content, 8) == 0;
  const std::uint64_t size =
      layout->wide ? field<std::uint64_t>(content, 4) : field<std::uint32_t>(content, 4);
  layout->waveforms = field<std::uint32_t>(content, layout->wide ? 12 : 8);
  layout->first = layout->wide ? 16 : 12;
  // Only a size larger than the content is refused; bytes past the stated size are let be. The
  // later bounds checks go by the content's real length, not by this field.
  if (size > content.size()) {
    *error = path + ": the file size field says " + std::to_string(size) +
             " bytes, but the file holds " + std::to_string(content.size()) + " (cut short?)";
    return false;
  }
  if (layout->waveforms == 0) {
    *error = path + ": the number of waveforms is 0";
    return false;
  }
  return true;
}

// The unit of the y units field: 1 volts, 4 amperes; others (constant, dB, Hz) named.
SignalUnit y_unit(std::uint32_t code) {
  switch (code) {
    case 1:
      return SignalUnit{Dimension::kVoltage, 0, "V"};
    case 4:
      return SignalUnit{Dimension::kCurrent, 0, "A"};
    case 5:
      return SignalUnit{Dimension::kUnknown, 0, "dB"};
    case 6:
      return SignalUnit{Dimension::kUnknown, 0, "Hz"};
    default:
      return SignalUnit{};
  }
}

// The sample code of a buffer type and width: float volts (normal, maximum, minimum) or
// a digital channel's 8-bit states.
bool buffer_code(std::uint16_t type, std::uint16_t width, const std::string& where,
                 SampleCode* code, std::string* suffix, std::string* error) {
  // Type 4 falls in neither group and is refused with the unknown ones.
  const bool analog = type >= 1 && type <= 3;
  const bool digital = type == 5 || type == 6;
  if (!analog && !digital) {
    *error = where + ": buffer type " + std::to_string(type) +
             " is not one this reader knows (1 to 3: float samples; 5, 6: digital states)";
    return false;
  }
  // Past this check the width is 4 or 1, never 0, which read_waveform relies on when it divides by
  // it.
  if (width != (analog ? 4 : 1)) {
    *error = where + ": " + std::to_string(width) + " bytes per point is not a sample width of " +
             (analog ? "float buffers (4)" : "digital buffers (1)");
    return false;
  }
  *code = analog ? SampleCode::kFloat32 : SampleCode::kUInt8;
  *suffix = type == 2 ? " max" : type == 3 ? " min" : "";
  return true;
}

// The waveform header at *at and its buffers; *at moves past them.
bool read_waveform(std::string_view content, const std::string& path, const Layout& layout,
                   std::uint64_t index, std::uint64_t* at, std::vector<Buffer>* buffers,
                   std::string* error) {
  const std::string where = path + ": waveform " + std::to_string(index + 1);
  const std::uint64_t size = content.size();
  const std::uint64_t start = *at;
  // The first comparison must come before the subtraction: with start past size, the unsigned size
  // - start would wrap to a huge number and pass.
  if (start > size || size - start < kWaveformFields) {
    *error = where + ": its header lies past the end of the file (byte " + std::to_string(start) +
             " of " + std::to_string(size) + ")";
    return false;
  }
  const auto header_size = field<std::uint32_t>(content, start);
  // A header longer than 140 bytes is accepted, and its extra bytes are skipped, as the buffers
  // are looked for at start + header_size.
  if (header_size < kWaveformFields || header_size > size - start) {
    *error = where + ": header size " + std::to_string(header_size) + " is " +
             (header_size < kWaveformFields
                  ? "less than the 140 bytes of its fields (version " + shown_text(layout.version) +
                        "; this reader reads the layout of AG10 and "
                        "RG01 to RG03)"
                  : "past the end of the file");
    return false;
  }
  const auto nbuffers = field<std::uint32_t>(content, start + 8);
  const auto points = field<std::uint32_t>(content, start + 12);
  const auto increment = field<double>(content, start + 32);
  const auto origin = field<double>(content, start + 40);
  const auto x_units = field<std::uint32_t>(content, start + 48);
  const auto y_units = field<std::uint32_t>(content, start + 52);
  std::string label = text_field(content, start + 112, 16);
  const auto segment = field<std::uint32_t>(content, start + 136);
  // The number keeps unlabelled waveforms apart: two of them become "waveform 1" and "waveform 2",
  // not two segments of one nameless channel.
  if (label.empty()) label = "waveform " + std::to_string(index + 1);
  if (x_units != 2) {
    *error =
        where + ": x units " + std::to_string(x_units) + " is not seconds (2): not a time record";
    return false;
  }
  // Written as a negation so that a NaN, for which every comparison is false, is refused too;
  // isfinite then catches infinity.
  if (!(increment > 0) || !std::isfinite(increment)) {
    *error = where + ": x increment " + number_text(increment) + " s is not a positive time";
    return false;
  }
  if (!std::isfinite(origin)) {
    *error = where + ": x origin " + number_text(origin) + " s is not a time";
    return false;
  }
  if (points == 0) {
    *error = where + ": points is 0";
    return false;
  }
  // With the check that the file has waveforms, this makes sure that the list given to gather is
  // never empty.
  if (nbuffers == 0) {
    *error = where + ": number of waveform buffers is 0";
    return false;
  }
  std::uint64_t p = start + header_size;
  // The count is not trusted for any allocation: a false one runs p to the end of the content,
  // where the next check fails. Buffers already pushed stay in the list on failure, while *at is
  // left as it was.
  for (std::uint32_t b = 0; b < nbuffers; ++b) {
    const std::string in = where + (nbuffers > 1 ? ", buffer " + std::to_string(b + 1) : "");
    // The size field starts at 8 and takes 8 bytes in the wide layout, 4 in the other: hence 16 or
    // 12.
    const std::uint64_t least = layout.wide ? 16 : 12;
    if (p > size || size - p < least) {
      *error = in + ": its data header lies past the end of the file (byte " + std::to_string(p) +
               " of " + std::to_string(size) + ")";
      return false;
    }
    const auto data_header = field<std::uint32_t>(content, p);
    const auto type = field<std::uint16_t>(content, p + 4);
    const auto width = field<std::uint16_t>(content, p + 6);
    if (data_header < least || data_header > size - p) {
      *error = in + ": data header size " + std::to_string(data_header) + " is " +
               (data_header < least ? "less than its fields (" + std::to_string(least) + " bytes)"
                                    : "past the end of the file");
      return false;
    }
    const std::uint64_t bytes =
        layout.wide ? field<std::uint64_t>(content, p + 8) : field<std::uint32_t>(content, p + 8);
    Buffer buffer;
    std::string suffix;
    // Must come before the size is compared with the points. Dividing there, and not multiplying,
    // avoids a 32-bit overflow (2^30 points of 4 bytes would wrap to 0), and the remainder is
    // needed because 16002 / 4 is also 4000.
    if (!buffer_code(type, width, in, &buffer.run.code, &suffix, error)) return false;
    // A header that does not describe its samples (some firmware writes 8-bit codes under a
    // header of float points) must be refused, never read as volts.
    if (bytes / width != points || bytes % width != 0) {
      *error = in + ": buffer size " + std::to_string(bytes) + " bytes is not its " +
               std::to_string(points) + " points of " + std::to_string(width) + " bytes";
      return false;
    }
    // At most size, since data_header was held to size - p, so the subtraction in the next check
    // cannot wrap.
    const std::uint64_t samples_at = p + data_header;
    if (bytes > size - samples_at) {
      *error = in + ": its " + std::to_string(bytes) + " bytes of samples from byte " +
               std::to_string(samples_at) + " lie past the end of the file (" +
               std::to_string(size) + " bytes)";
      return false;
    }
    buffer.name = label + suffix;
    buffer.segment = segment;
    buffer.run.at = samples_at;
    buffer.points = points;
    buffer.increment = increment;
    // Only the wide layout has its sign turned: a stored 0.002 s puts the first point at -0.002 s.
    // The narrow RG layout keeps the stored sign, as AG does.
    buffer.origin = layout.wide ? -origin : origin;
    // Digital states get no unit, whatever the waveform's y units field says.
    buffer.unit = type >= 5 ? SignalUnit{} : y_unit(y_units);
    buffers->push_back(std::move(buffer));
    p = samples_at + bytes;
  }
  *at = p;
  return true;
}

// Whether `buffer` is a further segment of `channel`: the same name, a segment index the
// channel does not hold yet.
bool next_segment(const std::vector<const Buffer*>& channel, const Buffer& buffer) {
  // A channel must hold a buffer before it is asked; gather fills a new channel in the same pass
  // that makes it.
  if (channel.front()->name != buffer.name) return false;
  for (const Buffer* b : channel) {
    if (b->segment == buffer.segment) return false;
  }
  return true;
}

// Always returns false, so that gather can return its result directly.
bool segments_error(const std::string& path, const Buffer& channel, std::size_t segments,
                    const Buffer& first, std::size_t lead, std::string* error) {
  *error = path + ": channel '" + shown_text(channel.name) + "' holds " + std::to_string(segments) +
           " segments, '" + shown_text(first.name) + "' " + std::to_string(lead);
  return false;
}

// Whether buffer `b`, segment `s` of its channel, lies on the time base of the first
// channel's segment `lead` (the file's first buffer `first`).
bool same_time_base(const std::string& path, const Buffer& b, const Buffer& lead,
                    const Buffer& first, std::size_t s, std::size_t segments, std::string* error) {
  const std::string where = path + ": channel '" + shown_text(b.name) + "'" +
                            (segments > 1 ? " in segment " + std::to_string(s + 1) : "");
  const char* const shared = " s: the channels of one file must share their time base";
  // Points and increment must be equal exactly, and are held to the file's first buffer, so the
  // first channel's own later segments are checked as well.
  if (b.points != first.points || b.increment != first.increment) {
    *error = where + " has " + std::to_string(b.points) + " points every " +
             number_text(b.increment) + " s, '" + shown_text(first.name) + "' " +
             std::to_string(first.points) + " every " + number_text(first.increment) + shared;
    return false;
  }
  // Origins are compared segment by segment, as segments may start at different times. The
  // tolerance is a millionth of a sample: 1e-15 s at an increment of 1e-9 s.
  if (std::fabs(b.origin - lead.origin) > first.increment * 1e-6) {
    *error = where + " starts at " + number_text(b.origin) + " s, '" + shown_text(first.name) +
             "' at " + number_text(lead.origin) + shared;
    return false;
  }
  return true;
}

// The buffers as channels (in the order each name first appears), each with its segments
// in file order, on the time base they must share. Two waveforms of one name and one
// segment index are two channels ("1", "1 (2)"), never one channel's segments.
bool gather(std::vector<Buffer>& buffers, const std::string& path, Capture* out,
            std::string* error) {
  // Pointers into `buffers`, which must therefore not grow or move while gather runs; the names in
  // it are changed in place.
  std::vector<std::vector<const Buffer*>> channels;
  for (Buffer& buffer : buffers) {
    std::size_t c = 0;
    while (c < channels.size() && !next_segment(channels[c], buffer)) ++c;
    if (c == channels.size()) {
      // Starts at 1 for the buffer itself. If "1" and "1 (2)" exist, a further "1" of the same
      // segment counts both and becomes "1 (3)".
      std::size_t same = 1;
      for (const std::vector<const Buffer*>& channel : channels) {
        const std::string& name = channel.front()->name;
        // rfind from position 0 matches only at the start, so it is a prefix test: "CH1 (2)"
        // counts for "CH1", "CH1 max" does not.
        if (name == buffer.name || name.rfind(buffer.name + " (", 0) == 0) ++same;
      }
      if (same > 1) buffer.name += " (" + std::to_string(same) + ")";
      channels.emplace_back();
    }
    // After the emplace_back, c, which was the old channel count, is the index of the new channel.
    channels[c].push_back(&buffer);
  }
  // The first buffer always opens the first channel, so `first` is also lead's first segment.
  const Buffer& first = buffers.front();
  const std::vector<const Buffer*>& lead = channels.front();
  for (const std::vector<const Buffer*>& channel : channels) {
    if (channel.size() != lead.size()) {
      return segments_error(path, *channel.front(), channel.size(), first, lead.size(), error);
    }
    for (std::size_t s = 0; s < channel.size(); ++s) {
      if (!same_time_base(path, *channel[s], *lead[s], first, s, lead.size(), error)) return false;
    }
  }
  // Written only once all channels have passed. The lists are appended to, so `out` should come in
  // empty.
  out->samples = first.points;
  out->increment = first.increment;
  // The first channel's origins stand for all channels; the tiny differences let through above are
  // dropped.
  for (const Buffer* b : lead) out->segment_x0.push_back(b->origin);
  for (const std::vector<const Buffer*>& channel : channels) {
    CaptureChannel& column = out->channels.emplace_back();
    column.name = channel.front()->name;
    column.unit = channel.front()->unit;
    for (const Buffer* b : channel) column.segments.push_back(b->run);
  }
  return true;
}

}  // namespace

bool keysight_bin_signature(std::string_view head) {
  if (head.size() < 16) return false;
  const std::string_view cookie = head.substr(0, 2);
  if (cookie != "AG" && cookie != "RG") return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(head[2]) || !digit(head[3])) return false;
  // Small sizes and counts leave NULs in little-endian fields: 2 waveforms are stored as 02 00 00
  // 00.
  return head.substr(4, 12).find('\0') != std::string_view::npos;
}

// When a later step fails, `out` may already hold the family and version, so it is of use only
// after true.
bool open_keysight_bin(std::string_view content, const std::string& path, Capture* out,
                       std::string* error) {
  Layout layout;
  if (!read_layout(content, path, &layout, error)) return false;
  out->family = layout.rigol ? "Rigol .bin" : "Keysight .bin";
  out->version = layout.version;
  std::vector<Buffer> buffers;
  std::uint64_t at = layout.first;
  // `at` carries the end of one waveform to the start of the next, so they must be read in order
  // and none can be skipped after an error.
  for (std::uint64_t w = 0; w < layout.waveforms; ++w) {
    if (!read_waveform(content, path, layout, w, &at, &buffers, error)) return false;
  }
  return gather(buffers, path, out, error);
}

}  // namespace rerorev
