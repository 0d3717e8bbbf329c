#include "formats/text_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rerorev {
namespace {

// The console run's reading of a table, value by value: where it fails, and what it never
// looks at (the heading, whatever follows a row's seventh value, a row the text ends in).
TEST(TextProbeConsoleTable, ReadsOrNamesTheLineWhereReadingFails) {
  struct Case {
    const char* text;
    bool reads;
    std::size_t bad_line;
  };
  const Case cases[] = {
      {"any heading; 'quoted' (x)\n1 2 3 4 5 6 7\n", true, 0},
      {"h\n1,2,3,4,5,6,7,junk\n", true, 0},
      {"h\n1 2 3\n4 5 6 7 junk\n1 2 3 4 5 6 7\n", true, 0},
      {"h\n1.5-3 +2.5Q+2 -.5e1 5. INF -Infinity nan(0x1)\n", true, 0},
      {"h\n3*1.5 2* 2*,7\n", true, 0},
      {"h\n1 2 3 4 5 6 7\n\n  \n1 2 /\n", true, 0},
      {"h\n1 2 3 4 5 6\n", true, 0},  // the text ends inside the row: it is not read
      {"h\n(1.5, 2E3) 2 3 4 5 6 7\n", true, 0},
      {"h\n1 2 3 4 5 6 7\r\n1 2 3 4 5 6 7\r\n", true, 0},
      {"h\n1 2 3 4 5 6 7\n\x1a\nanything\n", true, 0},  // the end-of-text mark ends the file
      {"h\n1 2 3 4 5 6 7\n1;2 3 4 5 6 7\n", false, 3},
      {"h\n1 2 3\n'4' 5 6 7\n", false, 3},
      {"h\n1 2 T 4 5 6 7\n", false, 2},
      {"h\n1 2 3 4 5 6 1.5E\n", true, 0},  // a letter alone is the exponent 0
      {"h\n1 2 3 4 5 6 1.5E+\n", false, 2},
      {"h\n1 2 3 4 5 6 1.5+3+4\n", false, 2},
      {"h\n1 2 3 4 5 6 1.2.3\n", false, 2},
      {"h\n13*.-3 3\n", false, 2},  // the mantissa has no digit: the 3 is the exponent's
      {"h\n1 2 3 4 5 6 n/a\n", false, 2},
      {"h\n2*3*4 1 2 3 4 5 6\n", false, 2},
      {"h\n99999999999*1 2\n", false, 2},
      {"h\n(1.5 2) 2 3 4 5 6 7\n", false, 2},
      {"h\n1 2 3 4 5 6 (1,\n", false, 2},
      {"h\n1 2 3 4 5 6 7 \r\r\n", true, 0},
      {"h\n1 2 3 4 5 6 7\r\r\n", false, 2},  // a CR the record keeps ends no number
      // Plain numbers and what only looks plain: long digit runs, the characters just past
      // '9', an exponent letter with no digits, a second comma (a null value).
      {"h\n1e5\t-2.5E+3\t+.5\t5.\t0.000000000000000e+00\t123456789012345678\t7\n", true, 0},
      {"h\n1 ,2 , 3,4 5 6 7\n12345678901234567890.5e-07 2 3 4 5 6 7\n", true, 0},
      {"h\n1 2 3 4 5 6 12345678:\n", false, 2},
      {"h\n1 2 3 4 5 6 1234567x\n", false, 2},
      {"h\n1 2 3 4 5 6 7e\n1,,2 3 4 5 6\n1 2 3 4 5 6 1.5d3\n", true, 0},
      {"h\n1 2 3 4 5 6 7\n1 2 3 4 5 6 7e+\n", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TableProbe probe = probe_console_table(c.text, false);
    EXPECT_EQ(probe.reads, c.reads);
    EXPECT_EQ(probe.bad_line, c.bad_line);
  }
}

// A head cut from a longer file: its unfinished last line, and a pair the cut interrupts,
// do not count against it.
TEST(TextProbeConsoleTable, CutHead) {
  EXPECT_TRUE(probe_console_table("h\n1 2 3 4 5 6 7\n1 2 3 4 5 6 1.5E+", true).reads);
  EXPECT_FALSE(probe_console_table("h\n1 2 3 4 5 6 7\n1 2 3 4 5 6 1.5E+", false).reads);
  EXPECT_TRUE(probe_console_table("h\n1 2 3 4 5 6 (1,\n", true).reads);
}

TEST(TextProbeHeadingWords, SplitAsTheConsoleRunSplitsValues) {
  EXPECT_EQ(heading_words(" time  v(sw),\tId(M_low) \"I load\" 'x y',,z\r\n1 2\n"),
            (std::vector<std::string>{"time", "v(sw)", "Id(M_low)", "I load", "x y", "z"}));
  EXPECT_EQ(heading_words(""), std::vector<std::string>{});
  EXPECT_EQ(heading_words("\"unclosed quote"), std::vector<std::string>{"unclosed quote"});
}

}  // namespace
}  // namespace rerorev
