#include "pictures/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace rerorev {
namespace {

TEST(Escape, MarkupCharactersAndBytesXmlCannotHold) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"wave_llc.txt", "wave_llc.txt"},
      {"a<b & c>d \"e\" 'f'", "a&lt;b &amp; c&gt;d &quot;e&quot; &#39;f&#39;"},
      {"&amp;", "&amp;amp;"},
      {"tab\tnew\nline\r", "tab\tnew\nline\r"},
      {std::string("nul\0bell\x07", 9) + "esc\x1B del\x7F",
       "nul" + fffd + "bell" + fffd + "esc" + fffd + " del" + fffd},
      // Well-formed UTF-8 passes: micro sign, euro sign, a four-byte emoji.
      {"10 \xC2\xB5s \xE2\x82\xAC \xF0\x9F\x98\x80", "10 \xC2\xB5s \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // A lone continuation byte, a lead byte at the end, a cut sequence before ASCII.
      {"a\x80z", "a" + fffd + "z"},
      {"z\xC3", "z" + fffd},
      {"\xE2\x82z", fffd + fffd + "z"},
      // Latin-1 bytes of a name written on another system.
      {"m\xE9sure.txt", "m" + fffd + "sure.txt"},
      // Overlong forms, a surrogate, past U+10FFFF, the non-characters U+FFFE and U+FFFF.
      {"\xC0\x80", fffd + fffd},
      {"\xE0\x80\x80", fffd + fffd + fffd},
      {"\xED\xA0\x80", fffd + fffd + fffd},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", fffd + fffd + fffd + fffd + fffd + fffd},
      {"\xEF\xBF\xBD", fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escaped(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace rerorev
