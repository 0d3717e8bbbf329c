// Whether a file's first bytes are UTF-16LE text: the byte-order mark FF FE, or an
// ASCII-range character and a zero byte, twice over when the head is long enough (a zero
// second byte alone may be a binary file's). Detection, the raw header reader and the
// delimited reader judge a file by this one rule.
#ifndef RERO_FORMATS_UTF16_H_
#define RERO_FORMATS_UTF16_H_

#include <string_view>

namespace rerorev {

constexpr bool looks_utf16(std::string_view head) noexcept {
  if (head.size() >= 2 && head[0] == '\xff' && head[1] == '\xfe') return true;
  return head.size() >= 2 && head[0] != '\0' && head[1] == '\0' &&
         (head.size() < 4 || head[3] == '\0');
}

}  // namespace rerorev

#endif  // RERO_FORMATS_UTF16_H_
