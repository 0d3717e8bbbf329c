/*
 * Recognises a LeCroy .trc file and turns its descriptor into a Capture: where the samples lie,
 * how codes become values, and when each segment starts. The samples themselves are only located
 * and bounds-checked here, not decoded. The descriptor's position comes first, because the field
 * offsets count from it, then the byte order, because the numeric fields depend on it, and then
 * the template, because the offsets belong to it. The block lengths read next give both the start
 * of the samples and the place of the trigger times. A failed step stops the opening with false
 * and an error text.
 */
#include "formats/lecroy_trc.h"

#include <cmath>
#include <cstdint>

#include "formats/scope_fields.h"
#include "formats/shown_text.h"

namespace rerorev {

namespace {

constexpr std::string_view kDescriptor = "WAVEDESC";
constexpr std::string_view kTemplate = "LECROY_2_3";

// WAVEDESC, template LECROY_2_3: byte offsets from the descriptor's start.
constexpr std::uint64_t kTemplateAt = 16;
constexpr std::uint64_t kCommTypeAt = 32;
constexpr std::uint64_t kCommOrderAt = 34;
// Six 4-byte lengths run from here to byte 59; read_blocks() steps through them and then reads
// WAVE_ARRAY_1 at byte 60.
constexpr std::uint64_t kWaveDescriptorAt = 36;  // the lengths of the blocks, in order
constexpr std::uint64_t kWaveArrayCountAt = 116;
constexpr std::uint64_t kSubarrayCountAt = 144;
constexpr std::uint64_t kVerticalGainAt = 156;
constexpr std::uint64_t kVerticalOffsetAt = 160;
constexpr std::uint64_t kHorizIntervalAt = 176;
constexpr std::uint64_t kHorizOffsetAt = 180;
constexpr std::uint64_t kVertUnitAt = 196;
constexpr std::uint64_t kHorUnitAt = 244;
constexpr std::uint64_t kWaveSourceAt = 344;
constexpr std::uint64_t kTraceLabelAt = 96;

// Where the descriptor begins: at the file's start, or after a "#N" block prefix of N
// digits; npos when neither holds it.
std::size_t descriptor_at(std::string_view head) {
  if (head.substr(0, kDescriptor.size()) == kDescriptor) return 0;
  // N must be 1 to 9, so "#0" is refused and the descriptor can start at byte 3 to 11.
  if (head.size() < 2 || head[0] != '#' || head[1] < '1' || head[1] > '9') {
    return std::string_view::npos;
  }
  // For "#9" this is 2 + 9 = 11: the two prefix characters and nine digits. The digits are checked
  // to be digits, but the length they spell is not used.
  const std::size_t at = 2 + static_cast<std::size_t>(head[1] - '0');
  for (std::size_t i = 2; i < at && i < head.size(); ++i) {
    if (head[i] < '0' || head[i] > '9') return std::string_view::npos;
  }
  // substr() throws when its start is past the end, hence the min: a head of just "#9" gives at =
  // 11, clamped to 2, and the empty rest does not match.
  return head.substr(std::min(at, head.size()), kDescriptor.size()) == kDescriptor
             ? at
             : std::string_view::npos;
}

// The channel's name: C1 to C4 for an input channel, else the trace's label, else the file's.
std::string channel_name(std::uint16_t source, const std::string& label, const std::string& path) {
  // The source counts from 0, so 2 is "C3".
  if (source <= 3) return "C" + std::to_string(source + 1);
  return label.empty() ? file_stem(path) : label;
}

// An unknown vertical unit is no error: its text is kept with an unknown dimension. The time unit
// is treated more strictly in horizontal().
SignalUnit unit_of(const std::string& text) {
  if (std::optional<SignalUnit> unit = parse_unit(text)) return *unit;
  return SignalUnit{Dimension::kUnknown, 0, text};
}

// The block lengths before the samples: the descriptor, the user text, the reserved
// descriptor, the trigger times, the RIS times and the reserved array.
struct Blocks {
  // In file order, so the sum of all six leads from the descriptor to the samples, and index 3 is
  // the trigger time array. The samples' own length is kept apart because it is not part of that
  // sum.
  std::int32_t lengths[6] = {};
  std::int32_t wave_array_1 = 0;
};

bool read_blocks(const ScopeFields& f, std::uint64_t at, Blocks* out) {
  static constexpr std::string_view kNames[] = {"WAVE_DESCRIPTOR", "USER_TEXT",      "RES_DESC1",
                                                "TRIGTIME_ARRAY",  "RIS_TIME_ARRAY", "RES_ARRAY1"};
  for (std::size_t k = 0; k < 6; ++k) {
    if (!f.get(at + kWaveDescriptorAt + 4 * k, kNames[k], &out->lengths[k])) return false;
    // Later code casts these lengths to unsigned 64-bit and adds them up; a negative one would
    // turn into a huge offset.
    if (out->lengths[k] < 0)
      return f.fail(kNames[k], std::to_string(out->lengths[k]) + " is negative");
  }
  if (!f.get(at + kWaveDescriptorAt + 24, "WAVE_ARRAY_1", &out->wave_array_1)) return false;
  if (out->wave_array_1 < 0)
    return f.fail("WAVE_ARRAY_1", std::to_string(out->wave_array_1) + " is negative");
  return true;
}

// The byte order: COMM_ORDER is 0 for the high byte first, 1 for the low byte first,
// itself written in that order.
bool comm_order(std::string_view content, std::uint64_t at, const std::string& path,
                bool* big_endian, std::string* error) {
  // The order is not known yet, so the field is read low byte first. That works for both: 0 is two
  // zero bytes either way, and 1 is only valid when written low byte first. A 1 written high byte
  // first reads as 256 and is refused.
  const ScopeFields f(content, false, path, error);
  std::uint16_t order = 0;
  if (!f.get(at + kCommOrderAt, "COMM_ORDER", &order)) return false;
  if (order != 0 && order != 1)
    return f.fail("COMM_ORDER", std::to_string(order) + " is neither 0 nor 1");
  *big_endian = order == 0;
  return true;
}

// The vertical scale, unit and sample width.
bool vertical(const ScopeFields& f, std::uint64_t at, SampleRun* run, SignalUnit* unit) {
  // Fills in the run except for its position, which open_lecroy_trc() sets for each segment.
  std::uint16_t type = 0;
  float gain = 0;
  float offset = 0;
  std::string units;
  if (!f.get(at + kCommTypeAt, "COMM_TYPE", &type) ||
      !f.get(at + kVerticalGainAt, "VERTICAL_GAIN", &gain) ||
      !f.get(at + kVerticalOffsetAt, "VERTICAL_OFFSET", &offset) ||
      !f.text(at + kVertUnitAt, 48, "VERTUNIT", &units)) {
    return false;
  }
  if (type > 1) {
    return f.fail("COMM_TYPE",
                  std::to_string(type) + " is not a sample width (0: 8 bits, 1: 16 bits)");
  }
  if (!std::isfinite(gain) || !std::isfinite(offset)) {
    return f.fail("VERTICAL_GAIN and VERTICAL_OFFSET", "are not numbers");
  }
  run->code = type == 0 ? SampleCode::kInt8 : SampleCode::kInt16;
  run->big_endian = f.big_endian();
  run->gain = gain;  // the header's single precision, exactly; the values are computed in double
  // The file's offset is subtracted while the run's is added, hence the sign. With gain 0.001 and
  // offset 0.25, code 1 is 0.001 - 0.25 = -0.249.
  run->offset = -static_cast<double>(offset);
  *unit = unit_of(units);
  return true;
}

// The time base: the interval, and each segment's first sample's time.
bool horizontal(const ScopeFields& f, std::uint64_t at, const Blocks& blocks,
                std::uint64_t segments, Capture* out) {
  // Adds one start time per segment to segment_x0, in the order of the channel's segments; the
  // trigger branch appends, so the list must be empty on entry.
  float interval = 0;
  double offset = 0;
  std::string units;
  if (!f.get(at + kHorizIntervalAt, "HORIZ_INTERVAL", &interval) ||
      !f.get(at + kHorizOffsetAt, "HORIZ_OFFSET", &offset) ||
      !f.text(at + kHorUnitAt, 48, "HORUNIT", &units)) {
    return false;
  }
  // Written as !(interval > 0) so that NaN is refused along with zero and negatives; infinity
  // needs the second test.
  if (!(interval > 0) || !std::isfinite(interval)) {
    return f.fail("HORIZ_INTERVAL", number_text(interval) + " is not a positive sample interval");
  }
  const std::optional<SignalUnit> unit = time_unit(units);
  if (!unit) {
    return f.fail("HORUNIT", "'" + shown_text(units) + "' is not a time: not a record in time");
  }
  out->increment = to_base_unit(interval, unit->exponent);
  const std::int32_t trigger_times = blocks.lengths[3];
  // Without trigger times, all segments start at HORIZ_OFFSET.
  if (segments == 1 || trigger_times == 0) {
    out->segment_x0.assign(segments, to_base_unit(offset, unit->exponent));
    return true;
  }
  // A sequence: per segment the trigger's time (8 bytes) and its offset (8 bytes).
  if (static_cast<std::uint64_t>(trigger_times) < segments * 16) {
    // Three segments need 48 bytes. A longer array is accepted, and the rest of it is not read.
    return f.fail("TRIGTIME_ARRAY", std::to_string(trigger_times) +
                                        " bytes hold no trigger offset for each of " +
                                        std::to_string(segments) + " segments");
  }
  // The trigger times follow the first three blocks: the descriptor, the user text and the
  // reserved descriptor.
  const std::uint64_t times = at + static_cast<std::uint64_t>(blocks.lengths[0]) +
                              static_cast<std::uint64_t>(blocks.lengths[1]) +
                              static_cast<std::uint64_t>(blocks.lengths[2]);
  for (std::uint64_t s = 0; s < segments; ++s) {
    double trigger_offset = 0;
    // The + 8 skips the trigger's time and reads the offset, the second double of the pair.
    if (!f.get(times + 16 * s + 8, "TRIGTIME_ARRAY", &trigger_offset)) return false;
    out->segment_x0.push_back(to_base_unit(trigger_offset, unit->exponent));
  }
  return true;
}

}  // namespace

// 64 bytes are enough: the longest prefix is 11 bytes and the descriptor's name 8.
// open_lecroy_trc() searches the same way, so both agree on where the descriptor is.
bool lecroy_trc_signature(std::string_view head) {
  return descriptor_at(head.substr(0, 64)) != std::string_view::npos;
}

// Pass an empty capture, since channels are appended. After a false return it may be partly filled
// and must not be used.
bool open_lecroy_trc(std::string_view content, const std::string& path, Capture* out,
                     std::string* error) {
  const std::size_t at = descriptor_at(content.substr(0, 64));
  if (at == std::string_view::npos) {
    *error = path + ": not a Teledyne LeCroy .trc file (no WAVEDESC descriptor)";
    return false;
  }
  bool big = false;
  if (!comm_order(content, at, path, &big, error)) return false;
  const ScopeFields f(content, big, path, error);
  std::string version;
  if (!f.text(at + kTemplateAt, 16, "TEMPLATE_NAME", &version)) return false;
  if (version != kTemplate) {
    *error = path + ": a Teledyne LeCroy .trc file of template '" + shown_text(version) +
             "': template LECROY_2_3 is read";
    return false;
  }
  out->version = version;
  Blocks blocks;
  std::int32_t count = 0;
  std::int32_t subarrays = 0;
  std::uint16_t source = 0;
  std::string label;
  if (!read_blocks(f, at, &blocks) || !f.get(at + kWaveArrayCountAt, "WAVE_ARRAY_COUNT", &count) ||
      !f.get(at + kSubarrayCountAt, "SUBARRAY_COUNT", &subarrays) ||
      !f.get(at + kWaveSourceAt, "WAVE_SOURCE", &source) ||
      !f.text(at + kTraceLabelAt, 16, "TRACE_LABEL", &label)) {
    return false;
  }
  CaptureChannel channel;
  channel.name = channel_name(source, label, path);
  SampleRun run;
  if (!vertical(f, at, &run, &channel.unit)) return false;
  const std::uint64_t width = sample_width(run.code);
  // Rejecting zero and negatives here makes the unsigned casts below valid and leaves each segment
  // at least one sample.
  if (count <= 0) return f.fail("WAVE_ARRAY_COUNT", std::to_string(count) + " holds no samples");
  // Compared in 64 bits: 2000000000 samples of 2 bytes are 4000000000 bytes, too many for a signed
  // 32-bit number.
  if (static_cast<std::uint64_t>(blocks.wave_array_1) !=
      static_cast<std::uint64_t>(count) * width) {
    return f.fail("WAVE_ARRAY_1", std::to_string(blocks.wave_array_1) +
                                      " bytes are not WAVE_ARRAY_COUNT " + std::to_string(count) +
                                      " samples of " + std::to_string(width) +
                                      (width == 1 ? " byte" : " bytes"));
  }
  // A count of 0 or 1 both mean a single segment.
  const std::uint64_t segments = subarrays > 1 ? static_cast<std::uint64_t>(subarrays) : 1;
  if (static_cast<std::uint64_t>(count) % segments != 0) {
    return f.fail("SUBARRAY_COUNT", std::to_string(subarrays) +
                                        " segments do not share WAVE_ARRAY_COUNT " +
                                        std::to_string(count) + " samples evenly");
  }
  out->samples = static_cast<std::uint64_t>(count) / segments;
  // With an 11-byte prefix, a 346-byte descriptor and no other blocks, the samples start at byte
  // 357.
  std::uint64_t data = at;
  for (const std::int32_t length : blocks.lengths) data += static_cast<std::uint64_t>(length);
  if (!f.has(data, static_cast<std::uint64_t>(blocks.wave_array_1), "the samples (WAVE_ARRAY_1)"))
    return false;
  for (std::uint64_t s = 0; s < segments; ++s) {
    // Segments lie end to end: six 16-bit samples in three segments start at data + 0, + 4 and +
    // 8. The run is copied, so they share gain, offset and width.
    run.at = data + s * out->samples * width;
    channel.segments.push_back(run);
  }
  out->channels.push_back(std::move(channel));
  return horizontal(f, at, blocks, segments, out);
}

}  // namespace rerorev
