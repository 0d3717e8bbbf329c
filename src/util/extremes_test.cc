#include "util/extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/double_bits_test.h"

namespace rerorev {
namespace {

// Every pair of a set that holds both zeros, both infinities, subnormals, equal values and
// NaNs of both signs: where one value is larger, or one is a NaN, the standard's answer;
// ties and two NaNs by the rule written out in the header.
TEST(Extremes, OneRuleOnEveryPair) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 1.5, tiny, -tiny, inf, -inf, nan, -nan, 1e308};
  for (const double x : values) {
    for (const double y : values) {
      SCOPED_TRACE(testing::Message() << x << " " << y);
      if (std::isnan(x) && std::isnan(y)) {
        EXPECT_EQ(bits(larger_of(x, y)), bits(x));
        EXPECT_EQ(bits(smaller_of(x, y)), bits(x));
      } else if (x == y) {
        EXPECT_EQ(bits(larger_of(x, y)), bits(y));
        EXPECT_EQ(bits(smaller_of(x, y)), bits(y));
      } else {
        EXPECT_EQ(bits(larger_of(x, y)), bits(std::fmax(x, y)));
        EXPECT_EQ(bits(smaller_of(x, y)), bits(std::fmin(x, y)));
      }
    }
  }
}

}  // namespace
}  // namespace rerorev
