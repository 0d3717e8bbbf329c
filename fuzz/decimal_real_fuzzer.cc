// The program's conversion of decimal text against std::from_chars on any bytes: the same
// end, the same error and the same bits, an untouched value where both refuse.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/decimal_real.h"

namespace {

std::uint64_t bits(double value) {
  std::uint64_t b = 0;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A block of exactly these bytes, so that a read past the end is a fault.
  const std::vector<char> text(data, data + size);
  const char* const first = text.data();
  const char* const last = first + text.size();
  double ours = -777.0;
  double theirs = -777.0;
  const std::from_chars_result a = rerorev::decimal_real(first, last, ours);
  const std::from_chars_result b = std::from_chars(first, last, theirs);
  if (a.ptr != b.ptr || a.ec != b.ec || bits(ours) != bits(theirs)) std::abort();
  return 0;
}
