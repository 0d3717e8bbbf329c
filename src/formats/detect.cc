// Which reader a file needs, from its first bytes.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "formats/delimited.h"
#include "formats/formats.h"
#include "formats/scope_capture.h"
#include "formats/text_probe.h"
#include "formats/utf16.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

bool contains_ignoring_case(std::string_view text, std::string_view part) {
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (starts_with_ignoring_case(text.substr(i), part)) return true;
  }
  return false;
}

// An 8-bit raw header opens with "Title:" and counts its variables before they are listed;
// a table whose heading merely begins with "Title:" does not.
bool is_raw_header(std::string_view head) {
  if (!starts_with_ignoring_case(head, "Title:")) return false;
  while (!head.empty()) {
    const std::size_t stop = head.find_first_of("\r\n");  // LF, CR LF or a CR alone
    if (starts_with_ignoring_case(head, "No. Variables:")) return true;
    if (stop == std::string_view::npos) break;
    head.remove_prefix(stop + 1);
  }
  return false;
}

// An 8-bit raw header: LTspice names itself on its Command line.
InputFormat raw_dialect(std::string_view head) {
  while (!head.empty()) {
    const std::size_t stop = head.find_first_of("\r\n");  // LF, CR LF or a CR alone
    const std::string_view line = head.substr(0, stop);
    if (starts_with_ignoring_case(line, "Binary:") || starts_with_ignoring_case(line, "Values:")) {
      break;
    }
    if (starts_with_ignoring_case(line, "Command:") &&
        (contains_ignoring_case(line, "LTspice") ||
         contains_ignoring_case(line, "Linear Technology"))) {
      return InputFormat::kLtspiceRaw;
    }
    if (stop == std::string_view::npos) break;
    head.remove_prefix(stop + 1);
  }
  return InputFormat::kNgspiceRaw;
}

// Whether the first line ends with a CR alone: the text readers then cut every line at a
// CR, and the head is judged with its lines so cut.
bool lines_end_at_cr(std::string_view head) {
  const std::size_t end = head.find_first_of("\r\n");
  return end != std::string_view::npos && head[end] == '\r' && end + 1 < head.size() &&
         head[end + 1] != '\n';
}

std::string with_line_feeds(std::string_view head) {
  std::string lines;
  lines.reserve(head.size());
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\r' && i + 1 < head.size() && head[i + 1] == '\n') continue;
    lines += head[i] == '\r' ? '\n' : head[i];
  }
  return lines;
}

// Control codes that text may hold now and then: tab, line and page ends, escape (colour
// sequences pasted in) and the end-of-text mark.
constexpr bool text_control(unsigned char byte) {
  return byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r' ||
         byte == 0x1b || byte == 0x1a;
}

// A control code no text holds.
constexpr bool binary_code(unsigned char byte) {
  return byte < 0x20 && !text_control(byte);
}

// How many bytes of `text` are control codes no text holds. A word of eight bytes is
// looked at byte by byte only where one of them is below 0x20 (in text, a tab or a line
// end): each byte's top bit, after adding 0x60 to its low seven bits (no carry leaves the
// byte) and or-ing the byte itself, is clear just where the byte is below 0x20.
std::size_t binary_codes(std::string_view text) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  constexpr std::uint64_t kAdd = 0x6060606060606060ULL;
  constexpr std::uint64_t kTop = 0x8080808080808080ULL;
  std::size_t codes = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    std::uint64_t below = ~(((word & kLow7) + kAdd) | word) & kTop;
    while (below != 0) {
      const auto bit = static_cast<unsigned>(std::countr_zero(below));
      const std::size_t byte = std::endian::native == std::endian::little ? bit / 8 : 7 - bit / 8;
      codes += binary_code(static_cast<unsigned char>(text[i + byte])) ? 1 : 0;
      below &= below - 1;
    }
  }
  for (; i < text.size(); ++i) codes += binary_code(static_cast<unsigned char>(text[i])) ? 1 : 0;
  return codes;
}

// Where bytes that look like UTF-16 text hold a control code among their first characters
// (samples whose second byte happens to be zero: a float's or a 16-bit code's); nullopt when
// the first characters are text.
std::optional<std::size_t> utf16_control_at(std::string_view head) {
  const std::size_t start = head.substr(0, 2) == "\xff\xfe" ? 2 : 0;
  for (std::size_t i = start; i + 1 < head.size() && i < start + 128; i += 2) {
    const unsigned unit = static_cast<unsigned char>(head[i]) |
                          (static_cast<unsigned>(static_cast<unsigned char>(head[i + 1])) << 8);
    if (unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r') return i;
  }
  return std::nullopt;
}

// Text that both text readers may take: delimited text, or the console run's table. The
// console run's reading wins unless the head does not read so, or it is delimited text by
// a mark the console run would misread:
// - a tab-separated table with decimal commas, which reads as twice the values;
// - a units row under the heading (`s,V,V,A`), an instrument's or a spreadsheet's, whose
//   units apply, never the console run's reading of it as values;
// - a table of fewer than seven columns whose heading names every row's values (an
//   instrument's or a simulator's export of a few traces), which the console run would read
//   seven values at a time, joining lines into rows.
// Each probe runs over the whole head, so each runs only when the verdict hangs on it: the
// layout first (no layout, no delimited text), then the rows or the console run's reading.
InputFormat text_format(std::string_view head, bool cut) {
  DelimitedLayout layout;
  if (!delimited_head_layout(head, cut, &layout)) return InputFormat::kText;
  const bool decimal_comma = layout.separator == '\t' && layout.decimal_comma_seen;
  const bool units_row = std::any_of(layout.units.begin(), layout.units.end(),
                                     [](const SignalUnit& u) { return !u.place.empty(); });
  const bool may_be_narrow = layout.heading_line != 0 && layout.names.size() < 7;
  if (decimal_comma || units_row) {
    return delimited_head_rows_read(head, cut, &layout) ? InputFormat::kDelimited
                                                        : InputFormat::kText;
  }
  if (may_be_narrow) {
    if (!delimited_head_rows_read(head, cut, &layout)) return InputFormat::kText;
    if (layout.rows_agree) return InputFormat::kDelimited;
    return probe_console_table(head, cut).reads ? InputFormat::kText : InputFormat::kDelimited;
  }
  if (probe_console_table(head, cut).reads) return InputFormat::kText;
  return delimited_head_rows_read(head, cut, &layout) ? InputFormat::kDelimited
                                                      : InputFormat::kText;
}

}  // namespace

std::optional<std::size_t> binary_data_at(std::string_view head) {
  head = head.substr(0, kDetectBytes);
  if (looks_utf16(head)) return utf16_control_at(head);
  // Binary data is full of NUL bytes and control codes; a text table may hold a stray one
  // (a NUL in a value, a BEL in a heading), which its reader then names with its line.
  // Counted first, eight bytes at a time; where the first one stands only when the count
  // says binary data.
  const std::size_t codes = binary_codes(head);
  if (codes < 2 || codes * 128 <= head.size()) return std::nullopt;
  return static_cast<std::size_t>(
      std::find_if(head.begin(), head.end(),
                   [](char c) { return binary_code(static_cast<unsigned char>(c)); }) -
      head.begin());
}

std::string binary_data_error(const std::string& path, std::string_view head) {
  return path + ": not a table: binary data at byte " +
         std::to_string(binary_data_at(head).value_or(0));
}

InputFormat detect_format(std::string_view head) {
  const bool cut = head.size() >= kDetectBytes;
  head = head.substr(0, kDetectBytes);
  if (const CaptureFamily* family = capture_family_of(head)) return family->format;
  if (looks_utf16(head)) {
    return utf16_control_at(head) ? InputFormat::kBinary : InputFormat::kLtspiceRaw;
  }
  std::string_view text = head;
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  if (is_raw_header(text)) return raw_dialect(text);
  // Binary data is never a table, even where the console run would take its first line for
  // a heading and find no rows after it (an HDF5 file's signature holds the end-of-text mark).
  if (binary_data_at(head)) return InputFormat::kBinary;
  std::string cut_at_cr;
  if (lines_end_at_cr(text)) {
    cut_at_cr = with_line_feeds(head);
    head = cut_at_cr;
  }
  return text_format(head, cut);
}

InputFormat resolve_format(std::string_view head, const ReadOptions& options) {
  InputFormat format = options.format;
  if (format == InputFormat::kAuto) {
    format = detect_format(head);
    if (format == InputFormat::kText && options.force_decimal_comma) {
      format = InputFormat::kDelimited;
    }
  }
  return format;
}

}  // namespace rerorev
