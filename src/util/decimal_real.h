// The program's one conversion of decimal text to a 64-bit real: the result, the end and
// the error std::from_chars(first, last, value) gives for the same text (chars_format
// general: an optional minus sign, digits with at most one period, an optional e or E
// exponent; inf, infinity, nan, nan(...) in any case), and the same bits in `value`.
//
// The finite, normal results come from fast_float's correctly rounded conversion, inline
// and without the library call; everything else (a zero, a subnormal, an infinity or NaN,
// a magnitude beyond the range, a refusal) is given to std::from_chars itself, so that the
// rare results keep their exact errors and bits (a text beyond the range leaves `value`
// untouched and says result_out_of_range). The rounding mode is the default one.
#ifndef RERO_UTIL_DECIMAL_REAL_H_
#define RERO_UTIL_DECIMAL_REAL_H_

#include <fast_float/fast_float.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

namespace rerorev {

[[gnu::always_inline]] inline std::from_chars_result decimal_real(const char* first,
                                                                  const char* last,
                                                                  double& value) noexcept {
  double result = 0;
  const fast_float::from_chars_result quick = fast_float::from_chars(first, last, result);
  if (quick.ec == std::errc() && std::fabs(result) >= DBL_MIN && std::fabs(result) <= DBL_MAX)
      [[likely]] {
    value = result;
    return {quick.ptr, std::errc()};
  }
  return std::from_chars(first, last, value);
}

}  // namespace rerorev

#endif  // RERO_UTIL_DECIMAL_REAL_H_
