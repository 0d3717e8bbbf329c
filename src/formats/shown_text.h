// A piece of a file as a message shows it: at most `limit` bytes (then "..."), a tab as a
// blank, and other control characters escaped (\r, \n, else \xNN: a NUL is \x00), so that one
// message stays one line and shows what the file holds: '6\r', never an invisible CR or a
// NUL that cuts the message short.
#ifndef RERO_FORMATS_SHOWN_TEXT_H_
#define RERO_FORMATS_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace rerorev {

inline std::string shown_text(std::string_view text, std::size_t limit = 40) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text.substr(0, limit)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += ' ';
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace rerorev

#endif  // RERO_FORMATS_SHOWN_TEXT_H_
