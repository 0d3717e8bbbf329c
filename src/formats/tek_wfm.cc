/*
 * Reads the fixed-offset headers of a .wfm file into a Capture with one channel and one segment
 * per frame. The byte order mark comes first, as every later number is read through it, and then
 * the version text, which picks the table of record offsets. The vertical and time dimensions give
 * a sample run and a start time common to all frames; the frame loop then adds each frame's
 * position in the curve buffer and its trigger offset. Samples are not decoded here, but each
 * segment is checked to lie inside the file. The first failure writes the error and ends the
 * opening.
 */
#include "formats/tek_wfm.h"

#include <cmath>
#include <cstdint>

#include "formats/scope_fields.h"
#include "formats/shown_text.h"

namespace rerorev {

namespace {

// Where the records lie in each version: WFM#002 adds the summary frame type (2 bytes) to
// the waveform header, WFM#003 widens each dimension's point density to a double.
struct Layout {
  std::uint64_t explicit1;  // explicit dimension 1: the vertical scale and offset
  std::uint64_t implicit1;  // implicit dimension 1: the time
  std::uint64_t update;     // frame 1's update record (its trigger offset)
  std::uint64_t curve;      // frame 1's curve information (where its points lie)
  std::uint64_t frames;     // the other frames' update records, then their curves
};
// Indexed by version number minus one, so the order of the rows matters. In each row curve follows
// update by 24 bytes and frames follows curve by 30, the sizes of the two records.
constexpr Layout kLayouts[] = {
    {166, 478, 766, 790, 820},  // WFM#001
    {168, 480, 768, 792, 822},  // WFM#002
    {168, 488, 784, 808, 838},  // WFM#003
};
// The strides of the two arrays at Layout::frames. All update records come before the first curve
// record, so a frame's two records are not next to each other.
constexpr std::uint64_t kUpdateBytes = 24;
constexpr std::uint64_t kCurveBytes = 30;

// Static file information.
constexpr std::uint64_t kVersionAt = 2;
// Says again what the data format implies; vertical() requires the two to agree.
constexpr std::uint64_t kBytesPerPointAt = 15;
// Measured from the start of the file. The offsets in the curve records are added to it.
constexpr std::uint64_t kCurveBufferAt = 16;
constexpr std::uint64_t kLabelAt = 40;
constexpr std::uint64_t kFramesAt = 72;  // the number of FastFrames minus one
// Waveform header.
constexpr std::uint64_t kSetTypeAt = 78;
constexpr std::uint64_t kDataTypeAt = 122;

// The two bytes of the mark are equal, so it can be tested before the order is known. Anything
// else, or fewer than two bytes, returns false and leaves *big_endian as it was.
bool byte_order(std::string_view head, bool* big_endian) {
  if (head.size() < 2 || head[0] != head[1]) return false;
  if (head[0] == '\x0f') {
    *big_endian = false;
    return true;
  }
  if (head[0] == '\xf0') {
    *big_endian = true;
    return true;
  }
  return false;
}

// The sample type of the curve's data format code; false for one that is not read.
bool sample_code(std::int32_t format, SampleCode* code) {
  switch (format) {
    case 0:
      *code = SampleCode::kInt16;
      return true;
    case 1:
      *code = SampleCode::kInt32;
      return true;
    case 2:
      *code = SampleCode::kUInt32;
      return true;
    case 4:
      *code = SampleCode::kFloat32;
      return true;
    case 5:
      *code = SampleCode::kFloat64;
      return true;
    case 6:
      *code = SampleCode::kUInt8;
      return true;
    case 7:
      *code = SampleCode::kInt8;
      return true;
    default:
      return false;  // 3: 64-bit unsigned, never a sample of an acquired record
  }
}

// A unit that parse_unit does not know is kept as text with an unknown dimension and does not fail
// the file.
SignalUnit unit_of(const std::string& text) {
  if (std::optional<SignalUnit> unit = parse_unit(text)) return *unit;
  return SignalUnit{Dimension::kUnknown, 0, text};
}

// One frame's place in the curve buffer (offsets in bytes from the frame's start).
struct CurveRecord {
  // With 2 charge points on either side of 3 data points of 2 bytes, the three fields of frame 1
  // are 4, 10 and 14.
  std::uint32_t data_start = 0;
  std::uint32_t postcharge_start = 0;
  std::uint32_t postcharge_stop = 0;  // the end of the frame's points
};

// The position passed in is the start of the 30-byte curve record; just the three offsets needed
// to place the data are read.
bool curve_record(const ScopeFields& f, std::uint64_t at, CurveRecord* out) {
  return f.get(at + 14, "the data start offset", &out->data_start) &&
         f.get(at + 18, "the postcharge start offset", &out->postcharge_start) &&
         f.get(at + 22, "the postcharge stop offset", &out->postcharge_stop);
}

// The vertical dimension: its scale, offset, unit and sample type.
bool vertical(const ScopeFields& f, const Layout& layout, std::uint8_t bytes_per_point,
              SampleRun* run, SignalUnit* unit) {
  const std::uint64_t at = layout.explicit1;
  std::string units;
  std::int32_t format = 0;
  std::int32_t storage = 0;
  if (!f.get(at, "the vertical scale", &run->gain) ||
      !f.get(at + 8, "the vertical offset", &run->offset) ||
      !f.text(at + 20, 20, "the vertical unit", &units) ||
      !f.get(at + 72, "the curve's data format", &format) ||
      !f.get(at + 76, "the curve's storage type", &storage)) {
    return false;
  }
  // Comes before the width check, which needs a known sample type.
  if (!sample_code(format, &run->code)) {
    return f.fail("the curve's data format",
                  std::to_string(format) + " is not a sample type read (0 to 2, 4 to 7)");
  }
  if (storage != 0) {
    return f.fail("the curve's storage type", std::to_string(storage) +
                                                  " is not a record of samples (min-max or "
                                                  "histogram data)");
  }
  // The file states the width twice. If the two differ, there is no telling which one the samples
  // follow.
  if (sample_width(run->code) != bytes_per_point) {
    return f.fail("the number of bytes per point", std::to_string(bytes_per_point) +
                                                       " does not match the data format " +
                                                       std::to_string(format));
  }
  // Both go into every value of the channel, so one infinity or NaN would spoil the whole column.
  if (!std::isfinite(run->gain) || !std::isfinite(run->offset)) {
    return f.fail("the vertical scale and offset", "are not numbers");
  }
  run->big_endian = f.big_endian();
  *unit = unit_of(units);
  return true;
}

// The time dimension: the sample interval and the first data point's time.
bool horizontal(const ScopeFields& f, const Layout& layout, Capture* capture, double* x0) {
  const std::uint64_t at = layout.implicit1;
  std::string units;
  if (!f.get(at, "the horizontal scale", &capture->increment) ||
      !f.get(at + 8, "the horizontal offset", x0) ||
      !f.text(at + 20, 20, "the horizontal unit", &units)) {
    return false;
  }
  // Written as a negation so that NaN, for which every comparison is false, is refused along with
  // zero and negative intervals.
  if (!(capture->increment > 0) || !std::isfinite(capture->increment)) {
    return f.fail("the horizontal scale",
                  number_text(capture->increment) + " is not a positive sample interval");
  }
  // The scale and the offset share one unit, so both are converted with its exponent below.
  const std::optional<SignalUnit> unit = time_unit(units);
  if (!unit) {
    return f.fail("the horizontal unit",
                  "'" + shown_text(units) + "' is not a time: not a record in time");
  }
  *x0 = to_base_unit(*x0, unit->exponent);
  capture->increment = to_base_unit(capture->increment, unit->exponent);
  return true;
}

// Where frame k's points lie, from its curve information: offsets from the curve buffer's
// start, or from the frame's own (frame 1's size times k) where they repeat frame 1's; a
// FastFrame file may leave the other frames' records zero, and then every frame is laid
// out as frame 1 is, one after the other.
bool frame_run(const ScopeFields& f, std::uint64_t curve_buffer, const CurveRecord& first,
               CurveRecord record, std::uint64_t k, std::uint64_t width, SampleRun* run,
               std::uint64_t* samples) {
  // The record was passed by value, so replacing it does not affect the caller's copy. With frame
  // 1's offsets in place, the rule below puts the frame k sizes further on.
  if (record.data_start == 0 && record.postcharge_start == 0) record = first;
  const std::uint64_t own_start = k * static_cast<std::uint64_t>(first.postcharge_stop);
  // Tells the two kinds of offset apart. With frames of 14 bytes, frame 2 starts at 14: a data
  // start of 18 is not below that and counts from the buffer, while a data start of 4 is below it
  // and gets 14 added. Both give byte 18. For frame 1 the start is 0, so nothing is added.
  const std::uint64_t base = record.data_start < own_start ? own_start : 0;
  // The order is tested first because the offsets are unsigned: a start beyond the end would wrap
  // to a huge difference.
  if (record.postcharge_start < record.data_start ||
      (record.postcharge_start - record.data_start) % width != 0) {
    return f.fail("the curve of frame " + std::to_string(k + 1),
                  "has its data from byte " + std::to_string(record.data_start) + " to byte " +
                      std::to_string(record.postcharge_start) + ": not whole points of " +
                      std::to_string(width) + " bytes");
  }
  *samples = (record.postcharge_start - record.data_start) / width;
  run->at = curve_buffer + base + record.data_start;
  const std::uint64_t size = f.content().size();
  // Dividing the bytes that are left avoids a product that could overflow, and testing the start
  // first keeps the subtraction from wrapping.
  if (run->at > size || *samples > (size - run->at) / width) {
    return f.fail("the curve of frame " + std::to_string(k + 1),
                  "(" + std::to_string(*samples) + " points from byte " + std::to_string(run->at) +
                      ") lies past the end of the file (" + std::to_string(size) + " bytes)");
  }
  return true;
}

// Needs the channel already in capture->channels, and a vertical_run with everything set but its
// position.
bool read_frames(const ScopeFields& f, const Layout& layout, std::uint64_t frames,
                 std::uint32_t curve_buffer, const SampleRun& vertical_run, Capture* capture,
                 double x0) {
  CurveRecord first;
  double first_shift = 0;
  if (!curve_record(f, layout.curve, &first) ||
      !f.get(layout.update + 4, "the trigger offset", &first_shift)) {
    return false;
  }
  const std::uint64_t others = frames - 1;
  // Checks the space for all records before the loop, so a frame count far too large for the file
  // fails here without a segment being added. One frame asks for 0 bytes.
  if (!f.has(layout.frames, others * (kUpdateBytes + kCurveBytes),
             "the records of " + std::to_string(frames) + " FastFrames")) {
    return false;
  }
  const std::uint64_t width = sample_width(vertical_run.code);
  // Scale, type and byte order are the same for all frames; frame_run changes the position alone.
  SampleRun run = vertical_run;
  CaptureChannel& channel = capture->channels.front();
  for (std::uint64_t k = 0; k < frames; ++k) {
    CurveRecord record = first;
    double shift = first_shift;
    if (k > 0) {
      const std::uint64_t update = layout.frames + (k - 1) * kUpdateBytes;
      // With three frames in version 3, the last one has its update record at 838 + 24 = 862 and
      // its curve record at 838 + 48 + 30 = 916.
      const std::uint64_t curve = layout.frames + others * kUpdateBytes + (k - 1) * kCurveBytes;
      if (!f.get(update + 4, "the trigger offset", &shift) || !curve_record(f, curve, &record)) {
        return false;
      }
    }
    std::uint64_t samples = 0;
    if (!frame_run(f, curve_buffer, first, record, k, width, &run, &samples)) return false;
    if (k == 0) capture->samples = samples;
    // The capture holds a single sample count for all its segments, so frame 1 sets it and the
    // others must match.
    if (samples != capture->samples) {
      return f.fail("frame " + std::to_string(k + 1), "holds " + std::to_string(samples) +
                                                          " points, frame 1 " +
                                                          std::to_string(capture->samples));
    }
    if (!std::isfinite(shift)) return f.fail("the trigger offset", "is not a number");
    // These three lists grow together: entry k of each belongs to frame k + 1. The start time is
    // the same for all, and the trigger offset, a fraction of a sample, is what differs.
    channel.segments.push_back(run);
    capture->segment_x0.push_back(x0);
    capture->segment_shift.push_back(shift);
  }
  return true;
}

}  // namespace

// The version digits are not looked at, so a file with an unknown version is still recognised and
// gets the message from open_tek_wfm that names the versions read. The substr cannot throw,
// because byte_order has made sure of two bytes.
bool tek_wfm_signature(std::string_view head) {
  bool big = false;
  return byte_order(head, &big) && head.substr(kVersionAt, 5) == ":WFM#";
}

bool open_tek_wfm(std::string_view content, const std::string& path, Capture* out,
                  std::string* error) {
  bool big = false;
  if (!byte_order(content, &big)) {
    *error = path + ": not a Tektronix .wfm file (no byte order mark)";
    return false;
  }
  const ScopeFields f(content, big, path, error);
  std::string version;
  if (!f.text(kVersionAt, 8, "the version", &version)) return false;
  // The colon is optional here, although tek_wfm_signature asks for it.
  if (!version.empty() && version.front() == ':') version.erase(0, 1);  // "WFM#003"
  const int number = version == "WFM#001"   ? 1
                     : version == "WFM#002" ? 2
                     : version == "WFM#003" ? 3
                                            : 0;
  // Must come before the table lookup, where 0 would index one row before the first.
  if (number == 0) {
    *error = path + ": a Tektronix .wfm file of version '" + shown_text(version) +
             "': versions WFM#001, WFM#002 and WFM#003 are read";
    return false;
  }
  out->version = version;
  const Layout& layout = kLayouts[number - 1];
  std::uint8_t bytes_per_point = 0;
  std::uint32_t curve_buffer = 0;
  std::uint32_t more_frames = 0;
  std::uint32_t set_type = 0;
  std::uint32_t data_type = 0;
  std::string label;
  if (!f.get(kBytesPerPointAt, "the number of bytes per point", &bytes_per_point) ||
      !f.get(kCurveBufferAt, "the curve buffer offset", &curve_buffer) ||
      !f.text(kLabelAt, 32, "the waveform label", &label) ||
      !f.get(kFramesAt, "the number of FastFrames", &more_frames) ||
      !f.get(kSetTypeAt, "the set type", &set_type) ||
      !f.get(kDataTypeAt, "the data type", &data_type)) {
    return false;
  }
  // Checked before the dimensions are read, so a file of another kind is reported as such and not
  // by some odd field in it.
  if (data_type != 2) {
    return f.fail("the data type", std::to_string(data_type) +
                                       " is not a vector of samples (a pixel map, a measurement)");
  }
  if (set_type > 1) {
    return f.fail("the set type",
                  std::to_string(set_type) + " is neither one waveform nor FastFrame");
  }
  CaptureChannel channel;
  channel.name = label.empty() ? file_stem(path) : label;
  SampleRun run;
  double x0 = 0;
  if (!vertical(f, layout, bytes_per_point, &run, &channel.unit) ||
      !horizontal(f, layout, out, &x0)) {
    return false;
  }
  // The channel goes in after vertical() has set its unit and before read_frames, which adds the
  // segments to channels.front().
  out->channels.push_back(std::move(channel));
  // The count is used for set type 1 alone. Widening it to 64 bits first keeps the largest 32-bit
  // count from wrapping to 0 frames when 1 is added.
  const std::uint64_t frames = set_type == 1 ? std::uint64_t{more_frames} + 1 : 1;
  return read_frames(f, layout, frames, curve_buffer, run, out, x0);
}

}  // namespace rerorev
