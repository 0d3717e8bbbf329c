/*
 * Turns an XML header and a separate file of raw samples into a Capture, without converting a
 * single value. open_rs_bin maps the samples file and hands its bytes to rs_capture with the
 * header text. There the Prop elements become a map, which Fields looks up and parses; unsupported
 * layouts are refused, the sample code and scale are worked out, and the header's counts are
 * compared with the samples file. The Capture is written to only after these checks pass. It
 * receives a byte offset, code and scale, so the mapping has to live as long as the capture is
 * read.
 */
#include "formats/rs_bin.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "formats/shown_text.h"
#include "platform/mapped_file.h"

namespace rerorev {

namespace {

using Props = std::map<std::string, std::string, std::less<>>;

// The five entities XML predefines, and numeric references to ASCII; others stay as they are.
std::string unescaped(std::string_view text) {
  std::string out;
  // Each round copies the text before the next '&' and then consumes at least that character, so
  // the loop ends. Replaced text is not scanned again: "&amp;lt;" gives "&lt;", not '<'.
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    out.append(text.substr(0, amp));
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp);
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool done = false;
    for (const auto& [entity, c] : kEntities) {
      if (text.substr(0, entity.size()) == entity) {
        out += c;
        text.remove_prefix(entity.size());
        done = true;
        break;
      }
    }
    // An '&' that begins none of the listed entities is kept as plain text. Only that one
    // character is consumed, so what follows it is scanned as usual.
    if (!done) {
      out += '&';
      text.remove_prefix(1);
    }
  }
  return out;
}

// The attributes of one element's start tag `tag` (between its name and its '>').
void read_attributes(std::string_view tag, std::string* name, std::string* value) {
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n'))
      ++i;
    const std::size_t eq = tag.find('=', i);
    // The '/' of a self-closing tag has no '=' after it, so the scan ends here. The second test
    // keeps tag[eq + 1] in range. Attributes already read keep their values when a malformed one
    // stops the scan.
    if (eq == std::string_view::npos || eq + 1 >= tag.size()) return;
    const std::string_view key = tag.substr(i, eq - i);
    const char quote = tag[eq + 1];
    if (quote != '"' && quote != '\'') return;
    const std::size_t end = tag.find(quote, eq + 2);
    if (end == std::string_view::npos) return;
    const std::string_view text = tag.substr(eq + 2, end - eq - 2);
    // The whole key has to match, so ValueKey and UserValue in the same tag do not replace Value.
    if (key == "Name") *name = unescaped(text);
    if (key == "Value") *value = unescaped(text);
    i = end + 1;
  }
}

// Every <Prop Name="..." Value="..."/>: the first of each name.
Props read_props(std::string_view xml) {
  Props props;
  std::size_t at = 0;
  while ((at = xml.find("<Prop", at)) != std::string_view::npos) {
    at += 5;
    // The character after "<Prop" must be white space, or a longer element name such as
    // "<Property" would match. Since `at` has already moved past the match, the next search makes
    // progress.
    if (at < xml.size() && xml[at] != ' ' && xml[at] != '\t' && xml[at] != '\r' && xml[at] != '\n')
      continue;
    const std::size_t end = xml.find('>', at);
    if (end == std::string_view::npos) break;
    std::string name;
    std::string value;
    read_attributes(xml.substr(at, end - at), &name, &value);
    // An element without a Name is dropped. One without a Value is stored with empty text, so its
    // field counts as present and a numeric lookup reports a bad number, not a missing field.
    if (!name.empty()) props.emplace(std::move(name), std::move(value));
    at = end;
  }
  return props;
}

// The header's fields, each looked up once, with the message naming the one missing.
class Fields {
 public:
  Fields(const Props& props, const std::string& path) : props_(props), path_(path) {}

  const std::string* text(std::string_view name) const {
    // The map's std::less<> lets a string_view be looked up without building a string. The pointer
    // returned refers into the map and is good only as long as the map is.
    const auto it = props_.find(name);
    return it == props_.end() ? nullptr : &it->second;
  }
  bool number(std::string_view name, double* out, std::string* error) const {
    const std::string* value = text(name);
    if (value == nullptr) return missing(name, error);
    const char* end = value->data() + value->size();
    const auto [stop, failed] = std::from_chars(value->data(), end, *out);
    // The whole text has to be consumed, so "1.5 V" is refused. from_chars itself accepts "nan"
    // and "inf", which is why the result is also tested for being finite.
    if (failed != std::errc() || stop != end || !std::isfinite(*out)) {
      *error = path_ + ": " + std::string(name) + " '" + shown_text(*value) + "' is not a number";
      return false;
    }
    return true;
  }
  bool count(std::string_view name, std::uint64_t* out, std::string* error) const {
    const std::string* value = text(name);
    if (value == nullptr) return missing(name, error);
    const char* end = value->data() + value->size();
    const auto [stop, failed] = std::from_chars(value->data(), end, *out);
    // Parsing into an unsigned type refuses "-1", "1e3" stops at the 'e' and fails the end test,
    // and a value above 64 bits comes back as a range error.
    if (failed != std::errc() || stop != end) {
      *error = path_ + ": " + std::string(name) + " '" + shown_text(*value) +
               "' is not a count of samples";
      return false;
    }
    return true;
  }
  // A field that may be absent: `fallback` then.
  bool count_or(std::string_view name, std::uint64_t fallback, std::uint64_t* out,
                std::string* error) const {
    // Only an absent field takes the fallback; one that is present but malformed is still an
    // error.
    if (text(name) == nullptr) {
      *out = fallback;
      return true;
    }
    return count(name, out, error);
  }
  bool number_or(std::string_view name, double fallback, double* out, std::string* error) const {
    if (text(name) == nullptr) {
      *out = fallback;
      return true;
    }
    return number(name, out, error);
  }
  bool missing(std::string_view name, std::string* error) const {
    *error = path_ + ": the header has no " + std::string(name);
    // The constant false lets a caller report the error and fail in one return statement.
    return false;
  }

 private:
  // Both members are references, so the map and the path must outlive this object.
  const Props& props_;
  const std::string& path_;
};

// An enumeration's value without its "eRS_..._" prefix: "eRS_SIGNAL_FORMAT_FLOAT" gives
// "FLOAT".
std::string_view enum_tail(std::string_view value, std::string_view prefix) {
  // A value without the prefix passes unchanged, so a bare "FLOAT" is accepted as well. The result
  // is a view into the caller's string.
  if (value.substr(0, prefix.size()) == prefix) value.remove_prefix(prefix.size());
  return value;
}

SignalUnit unit_of(const std::string* base) {
  if (base == nullptr) return SignalUnit{};
  // The prefixes come off in two steps, so "eRS_UNIT_LEVEL_V" and "eRS_UNIT_V" both end as "V". A
  // unit other than V or A keeps its text with an unknown dimension, and NONE becomes empty text.
  std::string_view unit = enum_tail(*base, "eRS_UNIT_");
  unit = enum_tail(unit, "LEVEL_");
  if (unit == "V") return SignalUnit{Dimension::kVoltage, 0, "V"};
  if (unit == "A") return SignalUnit{Dimension::kCurrent, 0, "A"};
  return SignalUnit{Dimension::kUnknown, 0, std::string(unit == "NONE" ? "" : unit)};
}

// What the header refuses: several values a sample, x/y pairs, several channels.
bool single_channel(const Fields& fields, const std::string& path, std::string* error) {
  std::uint64_t interleaved = 1;
  if (!fields.count_or("InterleavedTraceCount", 1, &interleaved, error)) return false;
  if (interleaved != 1) {
    *error = path + ": InterleavedTraceCount " + std::to_string(interleaved) +
             " (an envelope's values a sample) is not read: export the waveform without envelope";
    return false;
  }
  const std::string* multi = fields.text("MultiChannelExport");
  // An absent field, or any value other than ON, counts as a single channel.
  if (multi != nullptr && enum_tail(*multi, "eRS_ONOFF_") == "ON") {
    *error = path + ": MultiChannelExport is on: export each channel to its own file";
    return false;
  }
  return true;
}

// The sample code and its scale from SignalFormat, ByteOrder and the vertical settings.
bool sample_code(const Fields& fields, const std::string& path, SampleRun* run,
                 std::string* error) {
  const std::string* format = fields.text("SignalFormat");
  if (format == nullptr) return fields.missing("SignalFormat", error);
  const std::string_view tail = enum_tail(*format, "eRS_SIGNAL_FORMAT_");
  // Floats are already in physical units, so the vertical settings are not read and may be
  // missing. The run keeps its initial gain, offset and byte order; ByteOrder is not consulted.
  if (tail == "FLOAT") {
    run->code = SampleCode::kFloat32;
    return true;
  }
  // Only the start of the name is compared, so "INT8BIT" and "INT16BIT" are accepted.
  if (tail.substr(0, 4) != "INT8" && tail.substr(0, 5) != "INT16") {
    *error = path + ": SignalFormat '" + shown_text(*format) +
             "' is not one this reader knows (FLOAT, INT8, INT16)";
    return false;
  }
  const bool wide = tail.substr(0, 5) == "INT16";
  run->code = wide ? SampleCode::kInt16 : SampleCode::kInt8;
  const std::string* order = fields.text("ByteOrder");
  // Without a ByteOrder, or with any value but MSB_FIRST, the codes are taken as little-endian.
  run->big_endian = order != nullptr && enum_tail(*order, "eRS_BYTE_ORDER_") == "MSB_FIRST";
  double scale = 0;
  double offset = 0;
  double position = 0;
  double divisions = 10;
  double levels = 0;
  // The chain stops at the first field that fails, so its message is the one reported.
  // VerticalScale and NofQuantisationLevels have no default and must be present.
  if (!fields.number("VerticalScale", &scale, error) ||
      !fields.number_or("VerticalOffset", 0, &offset, error) ||
      !fields.number_or("VerticalPosition", 0, &position, error) ||
      !fields.number_or("VerticalDivisionCount", 10, &divisions, error) ||
      !fields.number("NofQuantisationLevels", &levels, error)) {
    return false;
  }
  // The levels are the divisor of the gain below, so zero has to be refused here.
  if (!(levels > 0)) {
    *error = path + ": NofQuantisationLevels " + shown_text(*fields.text("NofQuantisationLevels")) +
             " is not a positive number of levels";
    return false;
  }
  // With 0.11 V a division, 10 divisions, 253 levels, position 1 and offset 0.05, the gain is 1.1
  // / 253 = 0.0043478 and the offset 0.05 - 0.11 = -0.06. Code 13 then gives 0.0565217 - 0.06 =
  // -0.003478 V.
  run->gain = scale * divisions / levels;
  run->offset = offset - scale * position;
  return true;
}

}  // namespace

bool rs_bin_signature(std::string_view head) {
  std::string_view text = head;
  // A UTF-8 byte order mark may come before the declaration.
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  if (text.substr(0, 5) != "<?xml") return false;
  if (text.find("<Database") == std::string_view::npos) return false;
  // Either mark is enough; "<Database" alone would also claim unrelated XML.
  return text.find("ReferenceCurveAttributes") != std::string_view::npos ||
         text.find("eRS_SIGNAL_FORMAT_") != std::string_view::npos;
}

std::string rs_samples_path(const std::string& path) {
  // The length test keeps n - 4 from wrapping on short names. The extension's case is carried
  // over, which matters on case-sensitive file systems: "RUN.BIN" gives "RUN.Wfm.BIN". Any other
  // name gets the whole suffix appended, so "run" gives "run.Wfm.bin".
  const std::size_t n = path.size();
  if (n >= 4 && path.compare(n - 4, 4, ".bin") == 0) return path.substr(0, n - 4) + ".Wfm.bin";
  if (n >= 4 && path.compare(n - 4, 4, ".BIN") == 0) return path.substr(0, n - 4) + ".Wfm.BIN";
  return path + ".Wfm.bin";
}

bool rs_capture(std::string_view xml, const std::string& path, std::string_view samples,
                const std::string& samples_path, Capture* out, std::string* error) {
  const Props props = read_props(xml);
  const Fields fields(props, path);
  if (!single_channel(fields, path, error)) return false;
  SampleRun run;
  if (!sample_code(fields, path, &run, error)) return false;
  std::uint64_t stored = 0;
  std::uint64_t record = 0;
  std::uint64_t leading = 0;
  double start = 0;
  double resolution = 0;
  if (!fields.count("SignalHardwareRecordLength", &stored, error) ||
      !fields.count("SignalRecordLength", &record, error) ||
      !fields.count_or("LeadingSettlingSamples", 0, &leading, error) ||
      !fields.number("XStart", &start, error)) {
    return false;
  }
  // The choice depends on presence alone: a malformed SignalResolution is an error and does not
  // fall back to Resolution. A zero or negative interval passes here and is refused by
  // check_capture.
  const char* interval =
      fields.text("SignalResolution") != nullptr ? "SignalResolution" : "Resolution";
  if (!fields.number(interval, &resolution, error)) return false;
  // Subtracting avoids the sum of two 64-bit counts, which could wrap, and the first test keeps
  // the subtraction from wrapping. With 5 stored and 3 leading, a record of 3 exceeds the 2 left.
  if (leading > stored || record > stored - leading) {
    *error = path + ": LeadingSettlingSamples " + std::to_string(leading) +
             " and SignalRecordLength " + std::to_string(record) +
             " are more than the SignalHardwareRecordLength " + std::to_string(stored) +
             " samples stored";
    return false;
  }
  // The samples file: two 32-bit words, the second its number of values, then the values.
  const std::uint64_t width = sample_width(run.code);
  // This must come before the copy of the two words and before samples.size() - 8 below, which
  // would wrap on a shorter file.
  if (samples.size() < 8) {
    *error = samples_path + ": its 8-byte header is cut short (" + std::to_string(samples.size()) +
             " bytes)";
    return false;
  }
  std::uint32_t words[2];
  // Copied because the bytes need not be aligned for a 32-bit read. The words are little-endian,
  // and only the second is used, so only that one is swapped on a big-endian machine.
  std::memcpy(words, samples.data(), 8);
  if constexpr (std::endian::native == std::endian::big) {
    words[1] = __builtin_bswap32(words[1]);
  }
  // Once they agree, `stored` fits in 32 bits, and so does `leading`, which is no larger. The byte
  // offset computed from it below therefore cannot overflow.
  if (words[1] != stored) {
    *error = samples_path + ": it holds " + std::to_string(words[1]) + " values, but " + path +
             " says SignalHardwareRecordLength " + std::to_string(stored);
    return false;
  }
  // A file of 27 bytes has 19 after its header, room for 4 floats, so 5 are refused. Extra bytes
  // at the end are accepted.
  if (stored > (samples.size() - 8) / width) {
    *error = samples_path + ": its " + std::to_string(stored) + " values of " +
             std::to_string(width) + " bytes lie past its end (" + std::to_string(samples.size()) +
             " bytes: cut short?)";
    return false;
  }
  // The run starts after the settling samples: one leading float gives 8 + 1 * 4 = 12.
  run.at = 8 + leading * width;
  const std::string* source = fields.text("Source");
  // Channels and start times are appended, so `out` must arrive without any; open_capture resets
  // it before calling the reader.
  CaptureChannel& channel = out->channels.emplace_back();
  channel.name = source != nullptr ? std::string(enum_tail(*source, "eRS_SIGNAL_SOURCE_")) : "";
  if (channel.name.empty()) channel.name = "waveform";
  channel.unit = unit_of(fields.text("BaseUnit"));
  channel.segments.push_back(run);
  // The record length, not the stored count, so samples after the record are not decoded.
  out->samples = record;
  out->increment = resolution;
  out->segment_x0.push_back(start);
  const std::string* version = fields.text("FirmwareVersion");
  out->version = version != nullptr ? *version : "";
  return true;
}

bool open_rs_bin(std::string_view content, const std::string& path, Capture* out,
                 std::string* error) {
  const std::string samples_path = rs_samples_path(path);
  // Shared ownership lets the capture keep the mapping after this function returns; on an early
  // return the mapping goes with this pointer.
  auto samples = std::make_shared<MappedFile>();
  std::string why;
  if (!samples->open(samples_path, &why)) {
    *error = path + ": its samples file " + why;
    return false;
  }
  if (!rs_capture(content, path, samples->bytes(), samples_path, out, error)) return false;
  samples->will_read_all();
  // From here on, check_capture and read_capture take the samples from this file and not from the
  // metadata text passed to them as `content`.
  out->samples_file = std::move(samples);  // the runs lie in its bytes
  return true;
}

}  // namespace rerorev
