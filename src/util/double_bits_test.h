// Test support for the number conversions: a double's bits, by which two results are
// compared exactly (a negative zero and every NaN told apart).
#ifndef RERO_UTIL_DOUBLE_BITS_TEST_H_
#define RERO_UTIL_DOUBLE_BITS_TEST_H_

#include <cstdint>
#include <cstring>

namespace rerorev {

inline std::uint64_t bits(double value) {
  std::uint64_t b = 0;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

}  // namespace rerorev

#endif  // RERO_UTIL_DOUBLE_BITS_TEST_H_
