/*
 * Exercises the reduction of a sampled waveform to pixel columns, through small tables whose
 * expected points can be worked out by hand. A table owns its times and values and lends pointers
 * to them, as an axis and a quantity, to make_envelope; the assertions then read the points, the
 * bad stretches, the row counts and the range. The cases cover both many rows per column and few,
 * times in and out of order, values that are not finite, products and differences of columns, and
 * spans that yield no line.
 */
#include "pictures/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace rerorev {
namespace {

// Owns the two columns that axis() and quantity() point into. Growing either vector can move its
// storage, so take both views after the table is filled and keep the table alive while they are
// used.
struct Table {
  std::vector<double> time;
  std::vector<double> value;
  // The order is worked out from the times on every call, so a test reaches the unordered path
  // just by filling in unordered times.
  TimeAxis axis() const { return {time.data(), time.size(), is_ordered(time.data(), time.size())}; }
  RowQuantity quantity() const {
    RowQuantity q;
    q.a = value.data();
    return q;
  }
};

// `rows` rows one second apart, all zero.
Table flat(std::size_t rows) {
  Table t;
  for (std::size_t i = 0; i < rows; ++i) {
    t.time.push_back(static_cast<double>(i));
    t.value.push_back(0);
  }
  return t;
}

double max_value(const Envelope& e) {
  // Starts from minus infinity so that negative values count too; an envelope without points
  // returns that start value.
  double m = -std::numeric_limits<double>::infinity();
  for (const EnvelopePoint& p : e.points) m = std::max(m, p.value);
  return m;
}

TEST(Envelope, SpikeOfOneRowSurvivesAMillionRowsInAThousandColumns) {
  Table t = flat(1000000);
  t.value[654321] = 7.5;   // one row up
  t.value[123457] = -2.5;  // and one down
  const Envelope e = make_envelope(t.axis(), t.quantity(), 0, 999999, 1000);
  EXPECT_EQ(e.rows, 1000000u);
  // 1000 rows fall into each column, so at most a minimum and a maximum remain of each: 2 * 1000
  // points.
  EXPECT_LE(e.points.size(), 2000u);
  EXPECT_EQ(max_value(e), 7.5);
  EXPECT_EQ(e.max, 7.5);
  EXPECT_EQ(e.min, -2.5);
  const auto spike = std::find_if(e.points.begin(), e.points.end(),
                                  [](const EnvelopePoint& p) { return p.value == 7.5; });
  ASSERT_NE(spike, e.points.end());
  EXPECT_EQ(spike->time, 654321);  // drawn at its own time, not the column's centre
}

TEST(Envelope, MinimumAndMaximumInTheOrderTheyOccurred) {
  // Each column of 100 rows falls from +1 to -1: the maximum comes first.
  Table t;
  for (int i = 0; i < 1000; ++i) {
    t.time.push_back(i);
    // i % 100 = 0 gives 1 and i % 100 = 99 gives 1 - 2 * 99 / 99.0 = -1, both exact, so the values
    // can be compared with EXPECT_EQ.
    t.value.push_back(1 - 2 * (i % 100) / 99.0);
  }
  // A column is 99.9999 s wide, so its left edge lies just before a row that is a multiple of 100:
  // the last one starts at 899.9991, between rows 899 and 900. Each fall from +1 to -1 thus stays
  // within one column.
  const Envelope e = make_envelope(t.axis(), t.quantity(), 0, 999.999, 10);
  ASSERT_EQ(e.points.size(), 20u);
  for (std::size_t k = 0; k < e.points.size(); k += 2) {
    EXPECT_EQ(e.points[k].value, 1);
    EXPECT_EQ(e.points[k + 1].value, -1);
    EXPECT_LT(e.points[k].time, e.points[k + 1].time);
  }
}

TEST(Envelope, FewRowsAreKeptEachAndCarriedToTheSpanEdges) {
  Table t;
  for (int i = 0; i <= 10; ++i) {
    t.time.push_back(i);
    t.value.push_back(i * 10);
  }
  const Envelope e = make_envelope(t.axis(), t.quantity(), 2.5, 6.5, 100);
  EXPECT_EQ(e.rows, 4u);  // 3, 4, 5, 6
  // The four rows plus one interpolated point at each edge: 2.5 lies halfway between the rows
  // worth 20 and 30, hence 25, and 6.5 between 60 and 70, hence 65. The range below includes these
  // two ends.
  ASSERT_EQ(e.points.size(), 6u);
  EXPECT_EQ(e.points.front().time, 2.5);
  EXPECT_EQ(e.points.front().value, 25);
  EXPECT_EQ(e.points[1].time, 3);
  EXPECT_EQ(e.points.back().time, 6.5);
  EXPECT_EQ(e.points.back().value, 65);
  EXPECT_EQ(e.min, 25);
  EXPECT_EQ(e.max, 65);

  // A span between two rows holds none, but the line through them still crosses it.
  const Envelope between = make_envelope(t.axis(), t.quantity(), 4.2, 4.6, 100);
  EXPECT_EQ(between.rows, 0u);
  ASSERT_EQ(between.points.size(), 2u);
  // Between the rows at 4 and 5 the line runs from 40 to 50, so 4.2 gives 40 + 0.2 * 10 = 42. The
  // fraction is not exact in binary, hence the comparison with a tolerance.
  EXPECT_DOUBLE_EQ(between.points[0].value, 42);
  EXPECT_DOUBLE_EQ(between.points[1].value, 46);

  // Past the table's end: nothing to draw.
  const Envelope past = make_envelope(t.axis(), t.quantity(), 20, 30, 100);
  EXPECT_EQ(past.rows, 0u);
  EXPECT_TRUE(past.points.empty());
  EXPECT_FALSE(past.has_range());
}

TEST(Envelope, ValuesThatAreNotFiniteBreakTheLineAndAreReported) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  for (std::size_t rows : {50u, 100000u}) {  // every row kept, and columns of 100 rows
    Table t = flat(rows);
    const std::size_t a = rows / 5;
    const std::size_t b = rows / 2;
    t.value[a] = nan;
    // Next to the NaN on purpose: the two rows must come out as one stretch, so three bad rows
    // make two stretches.
    t.value[a + 1] = inf;
    t.value[b] = -inf;
    const Envelope e =
        make_envelope(t.axis(), t.quantity(), 0, static_cast<double>(rows - 1), 1000);
    SCOPED_TRACE(rows);
    EXPECT_EQ(e.bad_rows, 3u);
    ASSERT_EQ(e.bad.size(), 2u);
    // Bounds rather than equalities, because a stretch may be as wide as the pixel column that
    // holds the bad row.
    EXPECT_LE(e.bad[0].from, static_cast<double>(a));
    EXPECT_GE(e.bad[0].to, static_cast<double>(a + 1));
    EXPECT_LE(e.bad[1].from, static_cast<double>(b));
    EXPECT_GE(e.bad[1].to, static_cast<double>(b));
    const auto breaks = std::count_if(e.points.begin(), e.points.end(),
                                      [](const EnvelopePoint& p) { return p.starts_segment; });
    // One for each gap, set on the first point after it; the very first point of the line does not
    // count as a break.
    EXPECT_EQ(breaks, 2);
    EXPECT_EQ(e.min, 0);
    EXPECT_EQ(e.max, 0);
  }
}

TEST(Envelope, DerivedQuantities) {
  const std::vector<double> t = {0, 1, 2};
  const std::vector<double> a = {400, 400, 400};
  const std::vector<double> b = {0, 100, 400};
  const std::vector<double> c = {1, 2, 3};
  // These are bare vectors rather than a Table, so the row count and the order are stated by hand
  // and must match them.
  const TimeAxis axis{t.data(), 3, true};
  RowQuantity product{RowQuantity::Form::kProduct, b.data(), c.data(), nullptr};
  RowQuantity difference{RowQuantity::Form::kDifferenceTimes, a.data(), b.data(), c.data()};
  const Envelope p = make_envelope(axis, product, 0, 2, 10);
  const Envelope d = make_envelope(axis, difference, 0, 2, 10);
  ASSERT_EQ(p.points.size(), 3u);
  ASSERT_EQ(d.points.size(), 3u);
  // The product in row 2 is 400 * 3. The differences are (400 - 0) * 1, (400 - 100) * 2 and (400 -
  // 400) * 3.
  EXPECT_EQ(p.points[2].value, 1200);
  EXPECT_EQ(d.points[0].value, 400);
  EXPECT_EQ(d.points[1].value, 600);
  EXPECT_EQ(d.points[2].value, 0);
}

TEST(Envelope, TimeOutOfOrderVisitsEveryRowAndDrawsOnlyTheSpans) {
  const double nan = std::nan("");
  Table t;
  t.time = {0, 5, 1, nan, 6, 2, 7};
  t.value = {1, 2, 3, 4, 5, 6, 7};
  // The step from 5 down to 1 is enough to fail, and so is the NaN.
  EXPECT_FALSE(is_ordered(t.time.data(), t.time.size()));
  const Envelope e = make_envelope(t.axis(), t.quantity(), 0.5, 5.5, 100);
  EXPECT_EQ(e.rows, 3u);  // 5, 1, 2
  // No points are added at the edges here, and the points keep the order of the rows (times 5, 1,
  // 2) instead of being sorted by time.
  ASSERT_EQ(e.points.size(), 3u);
  EXPECT_EQ(e.points[0].value, 2);
  EXPECT_EQ(e.points[1].value, 3);
  EXPECT_EQ(e.points[2].value, 6);
}

TEST(Envelope, SpansThatCannotBeDrawn) {
  Table t = flat(10);
  const double nan = std::nan("");
  EXPECT_TRUE(make_envelope(t.axis(), t.quantity(), 5, 5, 100).points.empty());
  EXPECT_TRUE(make_envelope(t.axis(), t.quantity(), 6, 5, 100).points.empty());
  // Any comparison with NaN is false, so a test written as t0 >= t1 would let this span through.
  EXPECT_TRUE(make_envelope(t.axis(), t.quantity(), nan, 5, 100).points.empty());
  const Table empty;
  EXPECT_TRUE(make_envelope(empty.axis(), empty.quantity(), 0, 1, 100).points.empty());
  // No columns asked for: one.
  EXPECT_EQ(make_envelope(t.axis(), t.quantity(), 0, 9, 0).rows, 10u);
}

}  // namespace
}  // namespace rerorev
