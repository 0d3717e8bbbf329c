#include "util/extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/double_bits_test.h"

namespace rerorev {
namespace {

// The same bits, or both NaN: which of two NaNs comes back (its sign) differs between the
// library's call and the compiler's inline expansion of it, so one build's std::fmax does
// not even agree with itself; no figure shows a NaN's sign.
bool same_bits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return bits(a) == bits(b);
}

// The library's bits on every pair of a set that holds both zeros, both infinities,
// subnormals, equal values and NaNs of both signs.
TEST(Extremes, TheLibrarysBitsOnEveryPair) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 1.5, tiny, -tiny, inf, -inf, nan, -nan, 1e308};
  for (const double x : values) {
    for (const double y : values) {
      EXPECT_TRUE(same_bits(larger_of(x, y), std::fmax(x, y))) << x << " " << y;
      EXPECT_TRUE(same_bits(smaller_of(x, y), std::fmin(x, y))) << x << " " << y;
    }
  }
}

}  // namespace
}  // namespace rerorev
