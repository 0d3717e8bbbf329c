/*
 * Turns the text preamble and binary curve of an .isf file into a Capture with one channel. The
 * opener finds the curve block first, because the text before it is the preamble, which is split
 * once into keyword and value pairs that the later steps look up. From these come the sample type,
 * the vertical scale and the time base, and then the block's length limits how many frames and
 * points may be declared. No samples are decoded here: each segment records where its samples
 * begin and how to read them. A step that fails writes one error and returns false, and the opener
 * stops there, when the Capture may already be partly filled.
 */
#include "formats/tek_isf.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include "formats/scope_fields.h"
#include "formats/shown_text.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

// A keyword in its full spelling with the length of its abbreviation: any spelling from
// the abbreviation to the full word is the keyword.
struct Keyword {
  // Written in capitals; the comparison in is_keyword ignores case.
  std::string_view full;
  // Must be long enough to tell the keyword from the others: BYT_NR and BYT_OR share "BYT_", so
  // both need 5 characters.
  std::size_t least;
};
constexpr Keyword kByteCount{"BYT_NR", 5};
constexpr Keyword kBinaryFormat{"BN_FMT", 4};
constexpr Keyword kByteOrder{"BYT_OR", 5};
constexpr Keyword kEncoding{"ENCDG", 3};
constexpr Keyword kPoints{"NR_PT", 4};
constexpr Keyword kFrames{"NR_FR", 4};  // FastFrame: frames of NR_PT points each
constexpr Keyword kWaveformId{"WFID", 3};
constexpr Keyword kPointFormat{"PT_FMT", 4};
constexpr Keyword kXIncrement{"XINCR", 3};
constexpr Keyword kPointOffset{"PT_OFF", 4};
constexpr Keyword kXZero{"XZERO", 3};
constexpr Keyword kXUnit{"XUNIT", 3};
constexpr Keyword kYMultiplier{"YMULT", 3};
constexpr Keyword kYZero{"YZERO", 3};
constexpr Keyword kYOffset{"YOFF", 3};
constexpr Keyword kYUnit{"YUNIT", 3};

// The word must be a prefix of the full spelling and at least as long as the abbreviation. For
// XINCR this accepts XIN, XINC and XINCR, but neither XI nor XINCRE.
bool is_keyword(std::string_view word, const Keyword& keyword) {
  return word.size() >= keyword.least && word.size() <= keyword.full.size() &&
         equals_ignoring_case(word, keyword.full.substr(0, word.size()));
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The preamble's settings: keyword (as spelled, the header path before it removed) to its
// value, quotes removed.
using Preamble = std::vector<std::pair<std::string, std::string>>;

// Splits the text at each ';' and each entry at its first space or tab. ":WFMP:BYT_N 2;BIT_N 16;"
// gives (BYT_N, 2) and (BIT_N, 16). Nothing is refused here: unknown keywords are kept, and a
// keyword without a value gets an empty one, which number() later reports. The strings are copies,
// so the result does not depend on the text.
Preamble parse_preamble(std::string_view text) {
  Preamble out;
  while (!text.empty()) {
    const std::size_t stop = text.find(';');
    std::string_view entry = trimmed(text.substr(0, stop));
    // Without a ';' the rest of the text is the last entry. Removing stop + 1 in that case would
    // wrap around to 0 and the loop would never end.
    text.remove_prefix(stop == std::string_view::npos ? text.size() : stop + 1);
    const std::size_t space = entry.find_first_of(" \t");
    std::string_view key = entry.substr(0, space);
    std::string_view value = space == std::string_view::npos ? "" : trimmed(entry.substr(space));
    // The search covers the key alone, so colons inside a value stay.
    const std::size_t colon = key.rfind(':');
    if (colon != std::string_view::npos) key.remove_prefix(colon + 1);  // ":WFMPRE:BYT_NR"
    // The size test keeps a value of one lone quote from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // Drops blank entries, such as the one between two semicolons or a line end after the last.
    if (!key.empty()) out.emplace_back(std::string(key), std::string(value));
  }
  return out;
}

// A keyword's value; the last, when the preamble sets it twice (as the instrument would).
const std::string* find(const Preamble& preamble, const Keyword& keyword) {
  for (auto entry = preamble.rbegin(); entry != preamble.rend(); ++entry) {
    // The pointer leads into the preamble and is good for as long as the preamble lives unchanged.
    if (is_keyword(entry->first, keyword)) return &entry->second;
  }
  return nullptr;
}

// Gives both spellings for messages, as in "BYT_NR (BYT_N)", so a user can find the keyword
// whichever one the file has. The tests compare this text exactly.
std::string named(const Keyword& keyword) {
  return std::string(keyword.full) + " (" + std::string(keyword.full.substr(0, keyword.least)) +
         ")";
}

// Reads a keyword's value as a finite number. Passing std::nullopt as the fallback makes the
// keyword required. The fallback covers an absent keyword and nothing else: a value that is
// present but malformed is an error either way.
bool number(const ScopeFields& f, const Preamble& preamble, const Keyword& keyword,
            std::optional<double> fallback, double* out) {
  const std::string* text = find(preamble, keyword);
  if (text == nullptr) {
    if (fallback) {
      *out = *fallback;
      return true;
    }
    return f.fail("the preamble", "gives no " + named(keyword));
  }
  const char* end = text->data() + text->size();
  const auto [stop, failed] = std::from_chars(text->data(), end, *out);
  // from_chars ignores the locale and stops at the first character it cannot use, so "1,5E-3"
  // parses as 1 and is caught because stop falls short of the end. It also accepts "inf" and
  // "nan", hence the finite test. After a failure *out may hold such a partial value.
  if (failed != std::errc() || stop != end || !std::isfinite(*out)) {
    return f.fail(named(keyword), "'" + shown_text(*text) + "' is not a number");
  }
  return true;
}

// Capitals make the result comparable with plain literals. An empty value in the file is returned
// empty and does not become the fallback.
std::string word(const Preamble& preamble, const Keyword& keyword, std::string_view fallback) {
  const std::string* text = find(preamble, keyword);
  std::string out(text != nullptr ? std::string_view(*text) : fallback);
  for (char& c : out) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

// Where the curve block's keyword begins (":CURVE", ":CURV", "CURVE", any case), or npos.
std::size_t curve_keyword(std::string_view content, std::size_t* block) {
  // Six characters is the shortest useful match: "CURV#" and a digit.
  for (std::size_t i = 0; i + 6 <= content.size(); ++i) {
    if (!equals_ignoring_case(content.substr(i, 4), "CURV")) continue;
    std::size_t k = i + 4;
    if (k < content.size() && (content[k] == 'E' || content[k] == 'e')) ++k;
    while (k < content.size() && content[k] == ' ') ++k;
    // Asking for the '#' keeps the letters "curv" elsewhere, say in a waveform identifier, from
    // being taken as the start of the block.
    if (k < content.size() && content[k] == '#') {
      *block = k;
      // A colon in front belongs to the curve keyword. Left in the preamble, it would stick to a
      // last value that has no ';' after it: "YOFF 0:" would not parse as a number.
      return i > 0 && content[i - 1] == ':' ? i - 1 : i;
    }
  }
  return std::string_view::npos;
}

// The curve block `#<n><length>`: where its samples begin and how many bytes they hold;
// `#0` is a block of any length, to the end of the file (less a final line end).
bool curve_block(const ScopeFields& f, std::size_t at, std::uint64_t* data, std::uint64_t* bytes) {
  // The position passed in is that of the '#'. For "#16" the digit count is 1, so the length is
  // "6" and the samples begin 3 bytes after the '#'.
  const std::string_view content = f.content();
  if (at + 1 >= content.size() || content[at + 1] < '0' || content[at + 1] > '9') {
    return f.fail("the curve block", "has no digit count after '#'");
  }
  const std::size_t digits = static_cast<std::size_t>(content[at + 1] - '0');
  *data = at + 2 + digits;
  if (digits == 0) {
    *bytes = content.size() - *data;
    if (*bytes > 0 && content.back() == '\n') --*bytes;
    return true;
  }
  // Has to come before the substr and the subtraction below: past this point content.size() -
  // *data cannot wrap around.
  if (*data > content.size())
    return f.fail("the curve block's length", "is cut short by the end of the file");
  const std::string_view length = content.substr(at + 2, digits);
  const auto [stop, failed] = std::from_chars(length.data(), length.data() + length.size(), *bytes);
  // Nine digits at most, so the number cannot overflow; this catches a character that is not a
  // digit.
  if (failed != std::errc() || stop != length.data() + length.size()) {
    return f.fail("the curve block's length",
                  "'" + shown_text(length) + "' is not a count of bytes");
  }
  // Compares with the bytes that are left, so no sum is needed that could overflow. Bytes after
  // the block, such as a final line end, are ignored.
  if (*bytes > content.size() - *data) {
    return f.fail("the curve block's length", std::to_string(*bytes) + " bytes from byte " +
                                                  std::to_string(*data) +
                                                  " lie past the end of the file (" +
                                                  std::to_string(content.size()) + " bytes)");
  }
  return true;
}

// The sample type from BN_FMT and BYT_NR.
bool sample_code(const ScopeFields& f, const std::string& format, double bytes, SampleCode* out) {
  // The count arrives as a double from number(). Comparing it with exact widths turns 3 and 2.5
  // alike into 0, which no branch below accepts.
  const int width = bytes == 1 ? 1 : bytes == 2 ? 2 : bytes == 4 ? 4 : bytes == 8 ? 8 : 0;
  if (format == "RI" && width != 0 && width <= 4) {
    *out = width == 1 ? SampleCode::kInt8 : width == 2 ? SampleCode::kInt16 : SampleCode::kInt32;
    return true;
  }
  if (format == "RP" && width != 0 && width <= 4) {
    *out = width == 1 ? SampleCode::kUInt8 : width == 2 ? SampleCode::kUInt16 : SampleCode::kUInt32;
    return true;
  }
  if (format == "FP" && (width == 4 || width == 8)) {
    *out = width == 4 ? SampleCode::kFloat32 : SampleCode::kFloat64;
    return true;
  }
  return f.fail(named(kByteCount) + " and " + named(kBinaryFormat),
                "'" + number_text(bytes) + "' and '" + shown_text(format) +
                    "' are not a sample type read (RI or RP of 1, 2 or 4 bytes; FP of 4 or 8)");
}

// A unit parse_unit does not know is no error: its text is kept with an unknown dimension.
SignalUnit unit_of(const std::string& text) {
  if (std::optional<SignalUnit> unit = parse_unit(text)) return *unit;
  return SignalUnit{Dimension::kUnknown, 0, text};
}

// The vertical scale: value = YZERO + YMULT * (code - YOFF).
bool vertical(const ScopeFields& f, const Preamble& p, SampleRun* run) {
  double multiplier = 0;
  double zero = 0;
  double offset = 0;
  if (!number(f, p, kYMultiplier, std::nullopt, &multiplier) || !number(f, p, kYZero, 0.0, &zero) ||
      !number(f, p, kYOffset, 0.0, &offset)) {
    return false;
  }
  run->gain = multiplier;
  // SampleRun scales as gain * code + offset, so YOFF, which is in codes, is folded into the
  // offset. With YMULT 0.01, YZERO 0.5 and YOFF 10 the offset is 0.5 - 0.1 = 0.4, the value of
  // code 0.
  run->offset = zero - offset * multiplier;
  return true;
}

// The time base: time(i) = XZERO + XINCR * (i - PT_OFF).
bool horizontal(const ScopeFields& f, const Preamble& p, Capture* out) {
  double increment = 0;
  double zero = 0;
  double point_offset = 0;
  if (!number(f, p, kXIncrement, std::nullopt, &increment) || !number(f, p, kXZero, 0.0, &zero) ||
      !number(f, p, kPointOffset, 0.0, &point_offset)) {
    return false;
  }
  // number() has already refused infinities and NaN, so this catches zero and negative intervals.
  if (!(increment > 0)) {
    return f.fail(named(kXIncrement),
                  number_text(increment) + " is not a positive sample interval");
  }
  const std::string* given = find(p, kXUnit);
  const std::string units = given != nullptr ? *given : "s";
  // An X unit that is not a time is refused, since the capture's X values are times. An absent one
  // counts as seconds.
  const std::optional<SignalUnit> unit = time_unit(units);
  if (!unit) {
    return f.fail(named(kXUnit), "'" + shown_text(units) + "' is not a time: not a record in time");
  }
  out->increment = to_base_unit(increment, unit->exponent);
  out->segment_x0 = {to_base_unit(zero, unit->exponent)};
  // Counted in samples, so unlike the two values above it is not scaled by the unit. With XZERO
  // -2e-6, XINCR 1e-9 and PT_OFF 3, sample 0 lies at -2.003e-6.
  out->shift = -point_offset;
  return true;
}

// The channel's name: the waveform identifier's first part ("Ch1, DC coupling, ...").
std::string channel_name(const Preamble& p, const std::string& path) {
  const std::string* id = find(p, kWaveformId);
  if (id == nullptr) return file_stem(path);
  // Without a comma the whole identifier is the name. An empty first part falls back to the file's
  // name, as a missing identifier does.
  const std::string_view name = trimmed(std::string_view(*id).substr(0, id->find(',')));
  return name.empty() ? file_stem(path) : std::string(name);
}

// Refuses curves whose bytes are not one binary sample per point. Absent keywords count as BIN and
// Y, so a sparse preamble passes.
bool check_encoding(const ScopeFields& f, const Preamble& p) {
  const std::string encoding = word(p, kEncoding, "BIN");
  if (encoding != "BIN" && encoding != "BINARY") {
    return f.fail(named(kEncoding), "'" + shown_text(encoding) + "' is not a binary curve (BIN)");
  }
  const std::string points = word(p, kPointFormat, "Y");
  if (points != "Y") {
    return f.fail(named(kPointFormat), "'" + shown_text(points) +
                                           "' is not a record of single samples (Y): an envelope's "
                                           "pairs are not read");
  }
  return true;
}

}  // namespace

// Looks at the first word alone: leading white space and one colon are skipped, then either prefix
// will do in any case. Whether a curve block follows is left to open_tek_isf.
bool tek_isf_signature(std::string_view head) {
  while (!head.empty() && is_space(head.front())) head.remove_prefix(1);
  if (!head.empty() && head.front() == ':') head.remove_prefix(1);
  return starts_with_ignoring_case(head, "WFMP") || starts_with_ignoring_case(head, "WFMO");
}

bool open_tek_isf(std::string_view content, const std::string& path, Capture* out,
                  std::string* error) {
  std::size_t block = 0;
  // Only the first kDetectBytes are searched, so the block must begin within them. As that view
  // starts at byte 0, the positions found hold for the whole content.
  const std::size_t curve = curve_keyword(content.substr(0, kDetectBytes), &block);
  if (curve == std::string_view::npos) {
    *error = path + ": a Tektronix waveform preamble without its curve block (:CURVE #...)";
    return false;
  }
  const Preamble p = parse_preamble(content.substr(0, curve));
  const std::string order = word(p, kByteOrder, "MSB");
  // The two errors up to here are put together by hand, because ScopeFields cannot be built until
  // the byte order is known.
  if (order != "MSB" && order != "LSB") {
    *error =
        path + ": " + named(kByteOrder) + " '" + shown_text(order) + "' is neither MSB nor LSB";
    return false;
  }
  const ScopeFields f(content, order == "MSB", path, error);
  double bytes = 0;
  SampleRun run;
  // The order decides which error a file with several faults reports. sample_code needs the byte
  // count that number() has just read.
  if (!check_encoding(f, p) || !number(f, p, kByteCount, std::nullopt, &bytes) ||
      !sample_code(f, word(p, kBinaryFormat, "RI"), bytes, &run.code) || !vertical(f, p, &run) ||
      !horizontal(f, p, out)) {
    return false;
  }
  run.big_endian = f.big_endian();
  std::uint64_t data = 0;
  std::uint64_t length = 0;
  if (!curve_block(f, block, &data, &length)) return false;
  const std::uint64_t width = sample_width(run.code);
  double frames = 1;
  if (!number(f, p, kFrames, 1.0, &frames)) return false;
  // At least one whole sample per frame is required. This keeps the division below from dividing
  // by zero, refuses an empty block, and bounds the number of segments by the size of the data.
  if (!(frames >= 1) || frames != std::floor(frames) ||
      frames > static_cast<double>(length / width)) {
    return f.fail(named(kFrames), number_text(frames) + " frames are not in the curve block of " +
                                      std::to_string(length) + " bytes");
  }
  const auto frame_count = static_cast<std::uint64_t>(frames);
  const std::uint64_t whole_points = length / width / frame_count;  // a partial sample is not read
  double points = static_cast<double>(whole_points);
  // When NR_PT is absent, each frame takes an equal share of the block. 12 bytes of 2-byte samples
  // in 3 frames give 2 points each; in 4 frames they give 1, so a declared 2 is refused below.
  if (!number(f, p, kPoints, points, &points)) return false;
  if (!(points >= 1) || points != std::floor(points) ||
      points > static_cast<double>(whole_points)) {
    return f.fail(named(kPoints),
                  number_text(points) + " samples of " + std::to_string(width) + " bytes" +
                      (frame_count > 1 ? " in each of " + std::to_string(frame_count) + " frames"
                                       : std::string()) +
                      " are not in the curve block of " + std::to_string(length) + " bytes");
  }
  out->samples = static_cast<std::uint64_t>(points);
  CaptureChannel channel;
  channel.name = channel_name(p, path);
  channel.unit = unit_of(find(p, kYUnit) != nullptr ? *find(p, kYUnit) : std::string());
  for (std::uint64_t k = 0; k < frame_count; ++k) {
    // The step is the declared point count and not the share computed from the block. Frames
    // therefore lie back to back, and samples left over come after the last one.
    run.at = data + k * out->samples * width;
    channel.segments.push_back(run);
  }
  out->segment_x0.assign(frame_count, out->segment_x0.front());  // no trigger time of its own
  out->channels.push_back(std::move(channel));
  return true;
}

}  // namespace rerorev
