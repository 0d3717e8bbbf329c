/*
 * Checks the in-place time shift against a plain search that reads an untouched copy of the
 * column, on 400 unevenly spaced rows. A second test runs the deskew on a five-row table and
 * checks which columns moved.
 */
#include "model/deskew.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace rerorev {
namespace {

// The shifted value by a plain search: the column at t - seconds, held at the ends.
double reference_value(const std::vector<double>& time, const std::vector<double>& column,
                       double t) {
  // The end tests come first because they bound the search below: with t under the last time, the
  // loop stops before a + 1 passes the last row.
  if (t <= time.front()) return column.front();
  if (t >= time.back()) return column.back();
  std::size_t a = 0;
  while (time[a + 1] < t) ++a;
  const double f = (t - time[a]) / (time[a + 1] - time[a]);
  return column[a] + f * (column[a + 1] - column[a]);
}

TEST(DeskewShiftInTime, MatchesInterpolationAtTheShiftedTime) {
  std::mt19937_64 random(3);
  // Steps of at least 0.2 keep the times strictly rising, so the reference never divides by 0.
  std::uniform_real_distribution<double> step(0.2, 1.8);
  std::uniform_real_distribution<double> value(-5.0, 5.0);
  std::vector<double> time;
  std::vector<double> column;
  double t = 0.0;
  for (int k = 0; k < 400; ++k) {
    time.push_back(t);
    column.push_back(value(random));
    t += step(random);
  }
  // Within a step, across many steps, either way, and past the table's ends.
  for (double seconds : {0.3, -0.3, 7.77, -7.77, 1e6, -1e6}) {
    SCOPED_TRACE(seconds);
    // The shift overwrites its column, so it gets a copy and `column` keeps the old values for the
    // reference.
    std::vector<double> shifted = column;
    shift_in_time(time, shifted, seconds);
    for (std::size_t k = 0; k < time.size(); ++k) {
      ASSERT_DOUBLE_EQ(shifted[k], reference_value(time, column, time[k] - seconds)) << "row " << k;
    }
  }
  for (double seconds :
       {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    std::vector<double> same = column;
    shift_in_time(time, same, seconds);
    EXPECT_EQ(same, column);
  }
}

TEST(DeskewCurrents, ShiftsTheCurrentsOnly) {
  Waveforms w;
  for (int k = 0; k < 5; ++k) {
    // Each value equals its row's time, so a shifted value shows the time it was read at: row 2
    // reads 2 - 0.5 = 1.5, and row 0, asking for -0.5, keeps the first value.
    const double t = k;
    w.time.push_back(t);
    for (auto* c : {&w.vm, &w.vdhi, &w.id1, &w.id2, &w.vload, &w.iload}) c->push_back(t);
  }
  deskew_currents(w, 0.5);
  const std::vector<double> ramp = {0.0, 1.0, 2.0, 3.0, 4.0};
  const std::vector<double> later = {0.0, 0.5, 1.5, 2.5, 3.5};
  EXPECT_EQ(w.vm, ramp);
  EXPECT_EQ(w.vdhi, ramp);
  EXPECT_EQ(w.vload, ramp);
  EXPECT_EQ(w.id1, later);
  EXPECT_EQ(w.id2, later);
  EXPECT_EQ(w.iload, later);
}

}  // namespace
}  // namespace rerorev
