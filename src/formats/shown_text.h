// A piece of a file as a message shows it: at most `limit` bytes (then "..."), a tab as a
// blank, and other control characters escaped (\r, \n, else \xNN: a NUL is \x00), so that one
// message stays one line and shows what the file holds: '6\r', never an invisible CR or a
// NUL that cuts the message short. Printable UTF-8 (µF, Ω) is shown as it is; any other
// byte from 0x80 up is escaped too (a Latin-1 µ is \xb5), so that the message is valid
// UTF-8 whatever the file's encoding.
#ifndef RERO_FORMATS_SHOWN_TEXT_H_
#define RERO_FORMATS_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace rerorev {

// The length of the UTF-8 sequence of a printable character at the start of `text`: 2 to 4
// for a well-formed sequence (no overlong form, no surrogate, nothing beyond U+10FFFF) of
// a character that is not a C1 control; 0 for anything else.
inline std::size_t printable_utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(0);
  const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (length == 0 || lead > 0xf4 || text.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xc0) != 0x80) return 0;
  }
  const unsigned second = byte(1);
  if (lead == 0xc2 && second < 0xa0) return 0;   // U+0080 to U+009F: C1 controls
  if (lead == 0xe0 && second < 0xa0) return 0;   // overlong
  if (lead == 0xed && second >= 0xa0) return 0;  // surrogates
  if (lead == 0xf0 && second < 0x90) return 0;   // overlong
  if (lead == 0xf4 && second >= 0x90) return 0;  // beyond U+10FFFF
  return length;
}

inline std::string shown_text(std::string_view text, std::size_t limit = 40) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  const std::string_view shown = text.substr(0, limit);
  for (std::size_t k = 0; k < shown.size();) {
    const char c = shown[k];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // A printable character of UTF-8 as it is; any other byte (Latin-1's µ, a sequence
      // cut short or malformed) escaped, so that the message stays valid UTF-8.
      if (const std::size_t length = printable_utf8_length(shown.substr(k)); length != 0) {
        out += shown.substr(k, length);
        k += length;
        continue;
      }
    }
    if (c == '\t') {
      out += ' ';
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
    ++k;
  }
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace rerorev

#endif  // RERO_FORMATS_SHOWN_TEXT_H_
