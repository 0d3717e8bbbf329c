/*
 * Checks the exact bytes of the progress line: its text for long and odd names, and the redraw and
 * erase sequences sent to a stream.
 */
#include "analysis_mode/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rerorev {
namespace {

TEST(Progress, LineCutsALongNameOnACharacterAndEscapesIt) {
  struct Case {
    std::size_t done, total;
    std::string table;
    std::size_t width;
    std::string line;
  };
  // Widths count bytes. The micro sign takes two, so its name has 6 and a width of 3 starts inside
  // the sign; the cut moves on to "cd". That literal is split because "\xB5cd" would read as one
  // longer hex escape.
  const Case cases[] = {
      {0, 3, "a.txt", 60, "[0/3] a.txt"},
      {12, 200, "sweep/point_12.txt", 10, "[12/200] ...int_12.txt"},
      {1, 2,
       "ab\xC2\xB5"
       "cd",
       3, "[1/2] ...cd"},  // never half of the micro sign
      {2, 2, "abc", 3, "[2/2] abc"},
      {1, 1, "t\x1b[31m.txt", 60, "[1/1] t\\x1b[31m.txt"},  // the name's escape shown
  };
  for (const Case& c : cases) EXPECT_EQ(progress_line(c.done, c.total, c.table, c.width), c.line);
}

std::string written(bool on) {
  std::FILE* file = std::tmpfile();
  {
    Progress progress(on, file);
    progress.show(1, 2, "a.txt");
    progress.clear();
    progress.clear();  // once cleared, nothing more
    progress.show(2, 2, "b.txt");
  }  // cleared at the end
  std::string bytes(256, '\0');
  // A stream just written to must be repositioned before it is read.
  std::rewind(file);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

TEST(Progress, RedrawsInPlaceAndClearsOnlyWhenOn) {
  EXPECT_EQ(written(true), "\r[1/2] a.txt\033[K\r\033[K\r[2/2] b.txt\033[K\r\033[K");
  EXPECT_EQ(written(false), "");
}

}  // namespace
}  // namespace rerorev
