// A piece of a file as a message shows it: at most `limit` bytes (then "..."), a tab as a
// blank and other control characters as '?', so that one message stays one line.
#ifndef RERO_FORMATS_SHOWN_TEXT_H_
#define RERO_FORMATS_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace rerorev {

inline std::string shown_text(std::string_view text, std::size_t limit = 40) {
  std::string out(text.substr(0, limit));
  for (char& c : out) {
    if (c == '\t') {
      c = ' ';
    } else if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
      c = '?';
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace rerorev

#endif  // RERO_FORMATS_SHOWN_TEXT_H_
