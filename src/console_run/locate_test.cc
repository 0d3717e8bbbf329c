#include "console_run/locate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rerorev {
namespace {

std::int32_t locate(const std::vector<double>& table, double x) {
  std::int32_t j = -99;
  LOCATE(table.data(), static_cast<std::int32_t>(table.size()), x, j, 991);
  return j;
}

struct Case {
  std::vector<double> table;
  double target;
  std::int32_t expected;
};

TEST(Locate, BracketsAndClamps) {
  const double nan = std::nan("");
  const Case cases[] = {
      {{1, 2, 3, 4}, 0.5, 1},
      {{1, 2, 3, 4}, 1, 1},
      {{1, 2, 3, 4}, 1.5, 1},
      {{1, 2, 3, 4}, 2, 1},
      {{1, 2, 3, 4}, 2.5, 2},
      {{1, 2, 3, 4}, 3, 2},
      {{1, 2, 3, 4}, 3.5, 3},
      {{1, 2, 3, 4}, 4, 3},
      {{1, 2, 3, 4}, 9, 3},
      {{5, 7}, -1, 1},
      {{5, 7}, 6, 1},
      {{5, 7}, 8, 1},
      {{1, 2, 2, 3}, 2, 1},
      {{1, 2, 2, 3}, 2.5, 3},
      {{1, 2, 2, 3}, 1.5, 1},
      // Descending: the bisection is never reached.
      {{4, 3, 2, 1}, 0.5, 1},
      {{4, 3, 2, 1}, 2.5, 1},
      {{4, 3, 2, 1}, 4, 1},
      {{4, 3, 2, 1}, 5, 3},
      // A target that is not a number fails both end tests.
      {{1, 2, 3, 4}, nan, 0},
      {{4, 3, 2, 1}, nan, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locate(c.table, c.target), c.expected)
        << "target " << c.target << " in a table of " << c.table.size();
  }
}

TEST(Locate, LargeAscendingTableGivesTheIntervalEndingAtTheTarget) {
  std::vector<double> table(89999);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<double>(i);
  for (std::int32_t k : {2, 3, 1000, 45000, 89998}) {
    EXPECT_EQ(locate(table, k - 1.0), k - 1);  // equal to entry k: the interval k-1
    EXPECT_EQ(locate(table, k - 0.5), k);      // between entries k and k+1
  }
}

}  // namespace
}  // namespace rerorev
