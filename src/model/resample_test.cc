#include "model/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rerorev {
namespace {

// The bits of the console run's order of evaluation, which the two other ways of writing
// the same line (c[a]*(1-f) + c[a+1]*f, or c[a+1] - (1-f)*(c[a+1]-c[a])) do not keep.
TEST(Resample, KeepsTheConsoleRunsOrder) {
  struct Case {
    double left, right, f, value;
  };
  const Case cases[] = {
      {1.0, 3.0, 0.0, 1.0},
      {1.0, 3.0, 0.5, 2.0},
      {-0.1, 0.3, 1.0, 0.30000000000000004},  // not 0.3: f = 1 is not the right row
      {-365.63575588759875, 347.43373693723265, 0.763774618976614, 178.98862429853432},
      {2.0, 2.0, 0.25, 2.0},
      {0.0, INFINITY, 0.5, INFINITY},
  };
  for (const Case& c : cases) {
    const std::vector<double> column = {7.0, c.left, c.right};
    EXPECT_EQ(resample(column, 1, c.f), c.value) << c.left << " " << c.right << " " << c.f;
  }
  const std::vector<double> time = {0.0, 1.0, 3.0};
  EXPECT_EQ(step_fraction(time, 1, 2.0), 0.5);
  EXPECT_TRUE(std::isnan(resample(std::vector<double>{NAN, 1.0}, 0, 0.5)));
}

}  // namespace
}  // namespace rerorev
