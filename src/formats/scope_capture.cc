/*
 * Checks a capture against the bytes that hold its samples and converts the wanted traces to
 * columns of doubles. open_capture resets the Capture, has the format's own reader fill it and
 * then runs check_capture. read_capture relies on that check, because the decoding has no bounds
 * tests of its own. Sample bytes come from the content passed in or from the capture's separate
 * samples file, unless the capture supplies a decode function that writes the values itself. Trace
 * 0 is the time and trace k is channel k - 1, and each segment becomes one ColumnData.
 */
#include "formats/scope_capture.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "formats/scope_fields.h"
#include "formats/shown_text.h"

namespace rerorev {

namespace {

// The code at `p` in the byte order given, as the unsigned integer of its width.
template <typename U>
U load(const char* p, bool big_endian) noexcept {
  U bits;
  // Copied because an offset or stride can put a sample at any address, aligned or not.
  std::memcpy(&bits, p, sizeof bits);
  if constexpr (sizeof(U) > 1) {
    // Swaps only when the data's byte order differs from the machine's. Single bytes have no order
    // and skip this at compile time.
    if (big_endian != (std::endian::native == std::endian::big)) {
      if constexpr (sizeof(U) == 2) bits = __builtin_bswap16(bits);
      if constexpr (sizeof(U) == 4) bits = __builtin_bswap32(bits);
      if constexpr (sizeof(U) == 8) bits = __builtin_bswap64(bits);
    }
  }
  return bits;
}

// One pass over the codes: value = code * gain + offset. The loop of each code type is
// its own instance, so that the compiler sees a plain load, swap and multiply.
template <typename T>
void convert(const char* p, std::uint64_t stride, std::uint64_t count, bool big_endian, double gain,
             double offset, double* out) noexcept {
  using U = std::conditional_t<
      sizeof(T) == 1, std::uint8_t,
      std::conditional_t<sizeof(T) == 2, std::uint16_t,
                         std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
  for (std::uint64_t i = 0; i < count; ++i, p += stride) {
    // The swap is done on the unsigned integer, and only then are the bits read as T. The 16-bit
    // pattern 0xFFC3 thus becomes -61 for a signed type, and a float's bits are never handled as a
    // float in the wrong order.
    const T code = std::bit_cast<T>(load<U>(p, big_endian));
    out[i] = static_cast<double>(code) * gain + offset;
  }
}

double segment_shift(const Capture& capture, std::size_t s) {
  // The shift is a fraction or number of samples, not seconds: it is added to the sample index. A
  // non-empty segment_shift replaces the common shift and is indexed unchecked, which the size
  // test in check_capture makes possible.
  return capture.segment_shift.empty() ? capture.shift : capture.segment_shift[s];
}

// A column of `count` values that `fill(first, n, values)` writes a chunk at a time:
// reserved once, on large pages where the system has them, and written once (never
// cleared first): filling fresh memory is what a capture's conversion costs.
template <typename Fill>
void fill_column(std::vector<double>* column, std::size_t count, Fill fill) {
  constexpr std::size_t kChunk = 2048;
  // Reserving first gives prefer_huge_pages a real address to work on, and the inserts below never
  // reallocate away from it.
  column->reserve(count);
  prefer_huge_pages(column->data(), count * sizeof(double));
  double chunk[kChunk];
  for (std::size_t done = 0; done < count;) {
    // The last chunk is what remains: 5000 values are written as 2048, 2048 and 904.
    const std::size_t n = std::min(kChunk, count - done);
    fill(done, n, chunk);
    column->insert(column->end(), chunk, chunk + n);
    done += n;
  }
}

std::string channel_text(const Capture& capture, std::size_t c) {
  return "channel " + std::to_string(c + 1) + " '" + shown_text(capture.channels[c].name) + "'";
}

bool check_run(const Capture& capture, std::size_t c, std::size_t s, std::string_view content,
               const std::string& path, std::string* error) {
  const SampleRun& run = capture.channels[c].segments[s];
  const std::string where =
      path + ": " + channel_text(capture, c) +
      (capture.segment_x0.size() > 1 ? ", segment " + std::to_string(s + 1) : std::string());
  if (!std::isfinite(run.gain) || !std::isfinite(run.offset)) {
    *error = where + ": the scale of its samples is not a number";
    return false;
  }
  // A capture with its own decode function does not read through the run's offset and stride, so
  // only the scale is tested for it.
  if (capture.decode) return true;
  const std::uint64_t width = sample_width(run.code);
  // A stride of zero means that the samples are packed, one width apart.
  const std::uint64_t stride = run.stride != 0 ? run.stride : width;
  // The tests run in this order because the sizes are unsigned: each one keeps the next
  // subtraction from wrapping, and dividing avoids a product that could overflow. For 3 floats
  // from byte 12 of 28, (28 - 12 - 4) / 4 = 3, and the last index 2 is within it. The sample count
  // must not be zero, which check_capture has already refused.
  const std::uint64_t size = content.size();
  // The last sample's first byte is at + (samples - 1) * stride; its last byte must be in.
  const bool inside = run.at <= size && width <= size - run.at &&
                      (capture.samples - 1) <= (size - run.at - width) / stride;
  if (!inside) {
    *error = where + ": its " + std::to_string(capture.samples) + " samples from byte " +
             std::to_string(run.at) + " lie past the end of the file (" + std::to_string(size) +
             " bytes)";
    return false;
  }
  return true;
}

}  // namespace

std::size_t sample_width(SampleCode code) noexcept {
  switch (code) {
    case SampleCode::kInt8:
    case SampleCode::kUInt8:
      return 1;
    case SampleCode::kInt16:
    case SampleCode::kUInt16:
      return 2;
    case SampleCode::kInt32:
    case SampleCode::kUInt32:
    case SampleCode::kFloat32:
      return 4;
    case SampleCode::kFloat64:
      return 8;
  }
  // Reached only by a value outside the enumeration. It is not zero, because callers divide by the
  // width.
  return 1;
}

void decode_samples(std::string_view content, const SampleRun& run, std::uint64_t count,
                    double* out) noexcept {
  // Nothing is checked here: the run must lie inside `content`, as check_run establishes, and
  // `out` must have room for `count` values.
  const char* p = content.data() + run.at;
  const std::uint64_t stride = run.stride != 0 ? run.stride : sample_width(run.code);
  const bool big = run.big_endian;
  // The code type is chosen once per call, so the loop over the samples does not branch on it.
  switch (run.code) {
    case SampleCode::kInt8:
      return convert<std::int8_t>(p, stride, count, big, run.gain, run.offset, out);
    case SampleCode::kUInt8:
      return convert<std::uint8_t>(p, stride, count, big, run.gain, run.offset, out);
    case SampleCode::kInt16:
      return convert<std::int16_t>(p, stride, count, big, run.gain, run.offset, out);
    case SampleCode::kUInt16:
      return convert<std::uint16_t>(p, stride, count, big, run.gain, run.offset, out);
    case SampleCode::kInt32:
      return convert<std::int32_t>(p, stride, count, big, run.gain, run.offset, out);
    case SampleCode::kUInt32:
      return convert<std::uint32_t>(p, stride, count, big, run.gain, run.offset, out);
    case SampleCode::kFloat32:
      return convert<float>(p, stride, count, big, run.gain, run.offset, out);
    case SampleCode::kFloat64:
      return convert<double>(p, stride, count, big, run.gain, run.offset, out);
  }
}

bool check_capture(const Capture& capture, std::string_view content, const std::string& path,
                   std::string* error) {
  // The runs' offsets refer to the separate samples file when there is one, so its size is the one
  // to check against.
  if (capture.samples_file) content = capture.samples_file->bytes();
  if (capture.channels.empty()) {
    *error = path + ": the capture holds no channel";
    return false;
  }
  if (capture.segment_x0.empty()) {
    *error = path + ": the capture holds no segment";
    return false;
  }
  // Has to come before the loops below, where samples - 1 would wrap around on zero.
  if (capture.samples == 0) {
    *error = path + ": the capture holds no samples";
    return false;
  }
  // Every trace read becomes one double a sample.
  if (capture.samples > std::numeric_limits<std::size_t>::max() / sizeof(double)) {
    *error =
        path + ": " + std::to_string(capture.samples) + " samples a channel do not fit in memory";
    return false;
  }
  // Written as a negated comparison so that NaN is refused too; infinity needs the second test.
  if (!(capture.increment > 0) || !std::isfinite(capture.increment)) {
    *error = path + ": the sample interval " + number_text(capture.increment) +
             " s is not a positive time";
    return false;
  }
  // Either no segment has its own shift or all have one. The loop below indexes the list by
  // segment, so this comes first.
  if (!capture.segment_shift.empty() && capture.segment_shift.size() != capture.segment_x0.size()) {
    *error = path + ": " + std::to_string(capture.segment_shift.size()) + " trigger offsets for " +
             std::to_string(capture.segment_x0.size()) + " segments";
    return false;
  }
  for (std::size_t s = 0; s < capture.segment_x0.size(); ++s) {
    const double shift = segment_shift(capture, s);
    // The last sample's time is tested too, since a finite start and interval can still overflow
    // to infinity over many samples.
    const double last_index = static_cast<double>(capture.samples - 1) + shift;
    if (!std::isfinite(shift) || !std::isfinite(capture.segment_x0[s]) ||
        !std::isfinite(capture.segment_x0[s] + last_index * capture.increment)) {
      *error = path + ": the time of segment " + std::to_string(s + 1) + " is not a number";
      return false;
    }
  }
  for (std::size_t c = 0; c < capture.channels.size(); ++c) {
    // Each channel needs one run for each segment. The loop below and read_capture index the runs
    // by segment without looking at their number.
    if (capture.channels[c].segments.size() != capture.segment_x0.size()) {
      *error = path + ": " + channel_text(capture, c) + " holds " +
               std::to_string(capture.channels[c].segments.size()) + " segments of the " +
               std::to_string(capture.segment_x0.size()) + " captured";
      return false;
    }
    for (std::size_t s = 0; s < capture.segment_x0.size(); ++s) {
      if (!check_run(capture, c, s, content, path, error)) return false;
    }
  }
  return true;
}

bool open_capture(std::string_view content, const std::string& path, InputFormat format,
                  Capture* out, std::string* error) {
  const CaptureFamily* family = capture_family(format);
  if (family == nullptr) {
    *error = path + ": " + std::string(format_name(format)) + " is not a capture format";
    return false;
  }
  *out = Capture{};
  // Set after the reset above, which would clear it, and before the reader runs.
  out->family = family->title;
  if (!family->open(content, path, out, error)) return false;
  // When this check fails, the capture stays filled in, so only a true result makes it fit to use.
  return check_capture(*out, content, path, error);
}

void describe_capture(const Capture& capture, InputFormat format, ColumnList* out) {
  *out = ColumnList{};
  out->format = format;
  // The time comes first and the channels follow in their own order. These positions are the
  // indices that read_capture accepts in `wanted`.
  out->names.emplace_back("time");
  out->units.push_back(SignalUnit{Dimension::kTime, 0, "s"});
  for (const CaptureChannel& channel : capture.channels) {
    out->names.push_back(channel.name);
    out->units.push_back(channel.unit);
  }
  const std::size_t segments = capture.segment_x0.size();
  // A single segment is reported as 0 steps, not 1; three segments give 3.
  out->steps = segments > 1 ? static_cast<int>(segments) : 0;
  out->capture =
      CaptureShape{capture.family, capture.version, capture.samples, capture.increment, segments};
}

bool read_capture(const Capture& capture, std::string_view content, const std::string& path,
                  const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
                  std::string* error) {
  out->clear();
  for (const std::size_t k : wanted) {
    // An index equal to the number of channels is valid, because 0 is the time. With two channels
    // 0 to 2 are accepted, and 3 is reported as trace 4 of 3. All indices are tested before
    // anything is converted.
    if (k > capture.channels.size()) {
      *error = path + ": no trace " + std::to_string(k + 1) + " (the capture has " +
               std::to_string(capture.channels.size() + 1) + ")";
      return false;
    }
  }
  // The same choice as in check_capture, so that the offsets are applied to the bytes they were
  // checked against.
  if (capture.samples_file) content = capture.samples_file->bytes();
  const std::size_t segments = capture.segment_x0.size();
  const auto samples = static_cast<std::size_t>(capture.samples);
  out->resize(segments);
  for (std::size_t s = 0; s < segments; ++s) {
    ColumnData& data = (*out)[s];
    // Steps count from 1 when there are several segments; 0 marks a capture with only one.
    data.step = segments > 1 ? static_cast<int>(s + 1) : 0;
    data.columns.reserve(wanted.size());
    // Columns follow the order of `wanted`, and an index given twice is converted twice.
    for (const std::size_t k : wanted) {
      std::vector<double>& column = data.columns.emplace_back();
      if (k == 0) {
        const double x0 = capture.segment_x0[s];
        const double shift = segment_shift(capture, s);
        // Each time is computed from its index, not by adding up intervals, so rounding errors do
        // not accumulate. With no shift, sample 2 at an interval of 1.25e-6 from -0.0025 is at
        // -0.0024975.
        fill_column(&column, samples, [&](std::size_t first, std::size_t count, double* values) {
          for (std::size_t i = 0; i < count; ++i) {
            values[i] = (static_cast<double>(first + i) + shift) * capture.increment + x0;
          }
        });
      } else if (capture.decode) {
        // The decode function writes through a bare pointer, so the column needs its full size
        // first. The resize is what first touches the memory, so the page preference has to be
        // given between the reserve and the resize.
        column.reserve(samples);
        prefer_huge_pages(column.data(), samples * sizeof(double));
        column.resize(samples);
        // Channels count from 0 here, as the time takes trace 0. On failure the segments already
        // converted are dropped as well.
        if (!capture.decode(k - 1, s, column.data(), error)) {
          out->clear();
          return false;
        }
      } else {
        const SampleRun& run = capture.channels[k - 1].segments[s];
        const std::uint64_t stride = run.stride != 0 ? run.stride : sample_width(run.code);
        fill_column(&column, samples, [&](std::size_t first, std::size_t count, double* values) {
          // A copy of the run is moved to the chunk's first sample and the checked one stays as it
          // was. For packed floats from byte 12, the chunk at sample 2048 starts at 12 + 2048 * 4
          // = 8204.
          SampleRun part = run;
          part.at += first * stride;
          decode_samples(content, part, count, values);
        });
      }
    }
  }
  // Asked after the last value is converted, because a file altered midway could leave old and new
  // samples mixed in the columns. In that case none of them are returned.
  if (capture.samples_file && capture.samples_file->changed()) {
    out->clear();
    *error = path + ": its samples file changed while it was read";
    return false;
  }
  return true;
}

}  // namespace rerorev
