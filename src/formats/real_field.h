// One number written as text, as the raw and delimited readers take it: an optional sign
// (plus or minus), digits with one decimal mark, an optional exponent (e or E); or INF,
// INFINITY, NAN in any case. Converted to the nearest 64-bit real; a magnitude beyond the
// range gives the infinity, one below it zero, with its sign.
#ifndef RERO_FORMATS_REAL_FIELD_H_
#define RERO_FORMATS_REAL_FIELD_H_

#include <string_view>

namespace rerorev {

enum class DecimalMark {
  kPoint,   // 1.5
  kComma,   // 1,5
  kEither,  // either, never both in one number
};

// False unless the whole of `text` is one number.
bool parse_real_field(std::string_view text, DecimalMark mark, double* value) noexcept;

}  // namespace rerorev

#endif  // RERO_FORMATS_REAL_FIELD_H_
