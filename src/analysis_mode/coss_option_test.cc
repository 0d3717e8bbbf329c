/*
 * Parses several forms of --coss with parse_coss_choice and checks the text each switch gets and
 * the files coss_files lists; no file is opened, so the names need not exist.
 */
#include "analysis_mode/coss_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rerorev {
namespace {

// What each form of the option names for the two switches, and which of them are files.
TEST(CossOption, NamesEachSwitch) {
  struct Case {
    const char* text;
    const char* low;
    const char* high;
    std::vector<std::string> files;
  };
  // The comma in a,b.csv stays in the name, since no low= or high= follows it. 150pV and 150ps end
  // in another quantity's unit, so they count as files.
  const Case cases[] = {
      {"150p", "150p", "150p", {}},
      {"c.csv", "c.csv", "c.csv", {"c.csv"}},
      {"low=150p,high=c.csv", "150p", "c.csv", {"c.csv"}},
      {"high=c.csv,low=d.csv", "d.csv", "c.csv", {"d.csv", "c.csv"}},
      {"low=150p, high=c.csv", "150p", "c.csv", {"c.csv"}},
      {"low=150p ,  high=1n", "150p", "1n", {}},
      {"low=a,b.csv,high=1n", "a,b.csv", "1n", {"a,b.csv"}},
      {"low=c.csv,high=c.csv", "c.csv", "c.csv", {"c.csv"}},
      {"low=150pV,high=150ps", "150pV", "150ps", {"150pV", "150ps"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each case: parsing into a choice already given is an error.
    CossChoice choice;
    std::string error;
    ASSERT_TRUE(parse_coss_choice(c.text, &choice, &error)) << error;
    EXPECT_EQ(choice.low, c.low);
    EXPECT_EQ(choice.high, c.high);
    EXPECT_EQ(coss_files(choice), c.files);
  }
}

}  // namespace
}  // namespace rerorev
