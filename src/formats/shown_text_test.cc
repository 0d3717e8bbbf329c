#include "formats/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rerorev {
namespace {

// What a message shows of a piece of a file: printable text as it is, UTF-8 included;
// every other byte escaped, so that the message is one line of valid UTF-8.
TEST(ShownText, EscapesWhatIsNotPrintableUtf8) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"V,pF", "V,pF"},
      {"6\r", "6\\r"},
      {"a\tb\nc", "a b\\nc"},
      {std::string("x\0y", 3), "x\\x00y"},
      {"\x7f", "\\x7f"},
      {"C (\xc2\xb5"
       "F)",
       "C (\xc2\xb5"
       "F)"},                                    // µ in UTF-8
      {"\xce\xa9", "\xce\xa9"},                  // Ω
      {"\xe2\x82\xac", "\xe2\x82\xac"},          // €
      {"\xf0\x9f\x94\x8c", "\xf0\x9f\x94\x8c"},  // a plug, beyond the BMP
      {"\xef\xbb\xbfV", "\xef\xbb\xbfV"},        // a byte-order mark is well-formed
      {"\xb5"
       "F",
       "\\xb5F"},                                           // µ in Latin-1
      {"\xc2\x85", "\\xc2\\x85"},                           // a C1 control (NEL)
      {"\xc0\xaf", "\\xc0\\xaf"},                           // an overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                  // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},         // beyond U+10FFFF
      {"\xe2\x82", "\\xe2\\x82"},                           // cut short at the end
      {"\xe2(", "\\xe2("},                                  // cut short by another character
      {std::string("\xff\xfeV\0", 4), "\\xff\\xfeV\\x00"},  // UTF-16's order mark
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_text(c.text), c.shown) << c.shown;
  }
}

// The limit counts bytes; a character cut by it is escaped, never split into a lone byte.
TEST(ShownText, LimitCutsBytes) {
  EXPECT_EQ(shown_text("abcdef", 3), "abc...");
  EXPECT_EQ(shown_text("ab\xc2\xb5", 3), "ab\\xc2...");
  EXPECT_EQ(shown_text("ab\xc2\xb5", 4), "ab\xc2\xb5");
}

}  // namespace
}  // namespace rerorev
