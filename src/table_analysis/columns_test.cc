#include "table_analysis/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rerorev {
namespace {

// A column named on the command line is the first heading or trace name that matches it
// ignoring ASCII letter case, even when a later name matches it exactly.
TEST(Columns, FirstMatchIgnoringCase) {
  const std::vector<std::string> names = {"time", "v(sw)", "V(SW)", "i(Vil)", "\xC2\xB5V", ""};
  struct Case {
    const char* name;
    int index;
  };
  const Case cases[] = {
      {"time", 0},    {"TIME", 0},      {"V(SW)", 1},     {"v(sw)", 1},
      {"I(VIL)", 3},  {"\xC2\xB5v", 4}, {"\xC2\xB5V", 4}, {"v(s", -1},
      {"v(sw) ", -1}, {"v(out)", -1},   {"", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_name(names, c.name), c.index);
  }
  EXPECT_EQ(find_name({}, "time"), -1);
}

}  // namespace
}  // namespace rerorev
