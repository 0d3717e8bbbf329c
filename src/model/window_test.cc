/*
 * Checks both ways of placing a window against small hand-made time columns. The first test reads
 * the fault codes and row positions of the span overload; the second reads the messages of the
 * table overload, which rest on the same faults.
 */
#include "model/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace rerorev {
namespace {

// Where the window's ends fall, or why it cannot be placed, on small time columns.
TEST(Window, PlacedOnTheRowsOrRefusedWithItsFault) {
  // The defaults let a refused case give only its column, window and fault, since its positions
  // are not compared.
  struct Case {
    std::vector<double> time;
    Window window;
    WindowFault fault;
    std::size_t first = 0, last = 0;
    double start_fraction = 0;
    bool end_on_row = true;
    double end_fraction = 0;
  };
  const std::vector<double> t = {0, 1, 2, 3};
  // The times and fractions are exact in binary, so the positions can be compared with EXPECT_EQ.
  // The single-row case has equal ends too, which shows that the row count is judged before the
  // order of the ends.
  const Case cases[] = {
      {t, {0.5, 2.5}, WindowFault::kNone, 0, 2, 0.5, false, 0.5},
      {t, {0, 3}, WindowFault::kNone, 0, 3, 0.0, true, 0.0},
      {t, {1.5, 2}, WindowFault::kNone, 1, 2, 0.5, true, 0.0},
      {t, {0.25, 0.5}, WindowFault::kNone, 0, 0, 0.25, false, 0.5},  // within one step
      {{}, {0, 1}, WindowFault::kNoRows},
      {{1}, {1, 1}, WindowFault::kOneRow},
      {t, {-1, 1}, WindowFault::kStartOutside},
      {t, {NAN, 1}, WindowFault::kStartOutside},
      {t, {0, 3.5}, WindowFault::kEndOutside},
      {t, {2, 1}, WindowFault::kStartNotBefore},
      {t, {2, 2}, WindowFault::kStartNotBefore},
      {{0, 0, 0, 1}, {0, 0.5}, WindowFault::kNoStep},  // the start falls in a step of no time
  };
  for (const Case& c : cases) {
    const WindowRows rows = place_window(c.time, c.window);
    // Names the window in a failure message, as the loop runs many cases through the same checks.
    const std::string shown = std::to_string(c.window.from) + ".." + std::to_string(c.window.to);
    EXPECT_EQ(rows.fault, c.fault) << shown;
    EXPECT_EQ(rows.placed(), c.fault == WindowFault::kNone) << shown;
    if (!rows.placed()) continue;
    EXPECT_EQ(rows.first, c.first) << shown;
    EXPECT_EQ(rows.last, c.last) << shown;
    EXPECT_EQ(rows.start_fraction, c.start_fraction) << shown;
    EXPECT_EQ(rows.end_on_row, c.end_on_row) << shown;
    // The end fraction has a meaning only for an end between two rows.
    if (!c.end_on_row) {
      EXPECT_EQ(rows.end_fraction, c.end_fraction) << shown;
    }
  }
}

TEST(Window, RefusesWhatLiesOutsideTheTable) {
  Waveforms w;
  // Eleven rows at times 0 to 10, so the messages below quote 0 and 10 as the span.
  for (int k = 0; k <= 10; ++k) w.time.push_back(k);
  struct Case {
    double from, to;
    const char* message;
  };
  // -1 and 11 each miss the span by one on one side, and 5 to 5 is inside it but empty. NaN must
  // be reported as a start outside the table, not pass the range check.
  const Case cases[] = {
      {-1, 5, "window start -1 lies outside the table's time 0 to 10"},
      {0, 11, "window end 11 lies outside the table's time 0 to 10"},
      {5, 5, "window start 5 is not before its end 5"},
      {NAN, 5, "window start nan lies outside"},
  };
  for (const Case& c : cases) {
    WindowRows rows;
    std::string error;
    EXPECT_FALSE(place_window(w, {c.from, c.to}, &rows, &error));
    // rfind with position 0 can match only at the beginning, so each message is a required prefix;
    // the NaN case gives just the first words.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
  const std::pair<std::vector<double>, const char*> tables[] = {
      {{}, "the table holds no rows"},
      {{1}, "the table holds one row: a window needs two"},
      {{0, 0, 0, 1}, "the window holds no step: the table's time does not increase through it"}};
  // One window, 0 to 0.5, serves all the tables. It lies outside the single row at time 1, yet the
  // message must be about the row count, because that is checked first.
  for (const auto& [time, message] : tables) {
    Waveforms t;
    t.time = time;
    WindowRows rows;
    std::string error;
    EXPECT_FALSE(place_window(t, {0, 0.5}, &rows, &error));
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace rerorev
