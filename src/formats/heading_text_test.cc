#include "formats/heading_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rerorev {
namespace {

// A name is kept when it is UTF-8 and read as Windows-1252 when it is not, whatever bytes
// end it or are left undefined there.
TEST(HeadingText, NamesThatAreNotUtf8AreWindows1252) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"Time (us)", "Time (us)"},
      {"Time (\xC2\xB5s)", "Time (\xC2\xB5s)"},          // UTF-8 already
      {"Time (\xB5s)", "Time (\xC2\xB5s)"},              // a lone micro sign
      {"I (\x80)", "I (\xE2\x82\xAC)"},                  // the euro sign at 0x80
      {"x\x81", "x\xEF\xBF\xBD"},                        // undefined in the code page
      {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},              // an overlong NUL is not UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // nor a surrogate
      {"end \xE2\x82", "end \xC3\xA2\xE2\x80\x9A"},      // nor a sequence the name cuts
      {"\xF0\x9F\x94\x8C plug", "\xF0\x9F\x94\x8C plug"},
  };
  for (const Case& c : cases) EXPECT_EQ(heading_name(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace rerorev
