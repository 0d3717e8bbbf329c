// The quick conversion of the numbers waveform tables hold: a decimal text of at most 19
// digits, converted from its digits and scale with no second pass over the characters.
// It never allocates and never reads outside [first, last).
//
// The forms it takes: an optional sign, digits with at most one period (at least one
// digit), and an optional exponent: e, E, d or D, an optional sign, and one to three
// digits. The digits, read as a whole number m (fraction digits eight at a time), and the
// decimal scale s (the exponent less the digits after the period) give m x 10^s. When
// m <= 2^53 and s lies in -22..22, m and 10^|s| are exact doubles and one correctly
// rounded multiplication or division gives the result (Clinger's fast path); otherwise
// the Eisel-Lemire product of m with fast_float's 128-bit power of five gives it, when
// that product is sure of its rounding and the result is a normal double. Either is the
// correctly rounded value of m x 10^s, the bits std::from_chars gives for the same text
// written with an e and without a plus sign. Anything else (more digits, four or more
// exponent digits, a bare exponent letter, no digits, a zero beyond the quick scales, a
// subnormal or a magnitude beyond the range, an unsure product) is left to the general
// converter: the result then says not_supported and the value is untouched. The rounding
// mode is the default one, to nearest.
#ifndef RERO_TEXTIO_SHORT_DECIMAL_H_
#define RERO_TEXTIO_SHORT_DECIMAL_H_

#include <fast_float/fast_float.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "util/ascii.h"

namespace rerorev {

namespace short_decimal_detail {

// One rounding per operation in the double format itself: no wider intermediate.
inline constexpr bool kExactDoubleOperations =
    std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0;

inline constexpr int kMaxDigits = 19;  // a whole number of 19 digits fits in 64 bits
inline constexpr std::uint64_t kMaxExactInteger = std::uint64_t{1} << 53;
inline constexpr int kMaxScale = 22;  // 10^22 is the largest power of ten a double holds

inline constexpr double kPowersOfTen[kMaxScale + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr unsigned digit_value(char c) noexcept {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

inline constexpr std::uint64_t kPowersOfTenInteger[9] = {1,      10,      100,      1000,     10000,
                                                         100000, 1000000, 10000000, 100000000};

// Eight bytes of digit values 0..9, the first byte (lowest address) the leading digit, as
// one whole number: pairs, then fours, then the eight, each step in every lane at once.
constexpr std::uint64_t eight_digit_value(std::uint64_t lanes) noexcept {
  lanes = lanes * 10 + (lanes >> 8);  // each 16-bit lane's low byte: a two-digit number
  const std::uint64_t pair_mask = 0x000000ff000000ffULL;
  const std::uint64_t high_pairs = 100 + (std::uint64_t{1000000} << 32);
  const std::uint64_t low_pairs = 1 + (std::uint64_t{10000} << 32);
  return ((lanes & pair_mask) * high_pairs + ((lanes >> 16) & pair_mask) * low_pairs) >> 32;
}

// Appends the digits from `p` to `m`, one byte at a time; returns where they end.
constexpr const char* take_digit_bytes(const char* p, const char* last, std::uint64_t& m) noexcept {
  for (; p != last; ++p) {
    const unsigned d = digit_value(*p);
    if (d > 9) break;
    m = m * 10 + d;  // wraps past 19 digits; the caller then declines
  }
  return p;
}

// The same, eight bytes at a time while eight lie before `last`: the leading run of digit
// bytes in them is taken in one step.
inline const char* take_digits(const char* p, const char* last, std::uint64_t& m) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    while (last - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t low = word & 0x0f0f0f0f0f0f0f0fULL;
      const std::uint64_t not_digit = non_digit_bytes(word);
      if (not_digit == 0) {
        m = m * 100000000 + eight_digit_value(low);
        p += 8;
        continue;
      }
      const int count = std::countr_zero(not_digit) / 8;
      if (count > 0) {
        // The digits moved to the high bytes, zero digits before them.
        m = m * kPowersOfTenInteger[count] + eight_digit_value(low << (64 - 8 * count));
        p += count;
      }
      return p;
    }
  }
  return take_digit_bytes(p, last, m);
}

// m x 10^scale, m below 10^19, by the Eisel-Lemire product on fast_float's table of
// powers of five, when the product is sure of the rounding and the result is a normal
// double: then it is the correctly rounded value. A zero, a subnormal, a value beyond the
// range or an unsure product give false and leave `value` untouched.
inline bool eisel_lemire(std::uint64_t m, int scale, bool negative, double& value) noexcept {
  using binary = fast_float::binary_format<double>;
  if (m == 0) return false;
  const fast_float::adjusted_mantissa am = fast_float::compute_float<binary>(scale, m);
  if (am.power2 < 1 || am.power2 >= binary::infinite_power()) return false;
  fast_float::to_float(negative, am, value);
  return true;
}

// The digits of a number as a whole number and its decimal scale, and where it ends.
struct ScaledDigits {
  std::uint64_t m = 0;
  int scale = 0;
  const char* end = nullptr;
};

inline constexpr std::uint64_t kLowNibbles = 0x0f0f0f0f0f0f0f0fULL;

// The first `count` (0..7) digit bytes of `word` as a whole number: moved to the high
// bytes with zero digits before them, in two shifts so that a count of 0 moves all out.
constexpr std::uint64_t leading_digits_value(std::uint64_t word, int count) noexcept {
  return eight_digit_value(((word & kLowNibbles) << 1) << (63 - 8 * count));
}

// The form simulators and instruments export, after the sign: one whole digit, a period,
// one to fifteen fraction digits, then an exponent letter, the exponent's sign and two
// digits (`3.882425190101646e-04`, `1.234567E+03`, `5.0D-01`) or no exponent at all
// (`0.031620555`), at least 18 bytes before `last`.
// The fraction is read from two words at fixed places, so no step waits on where the one
// before it ended. Anything else is false, and the general form is read instead.
[[gnu::always_inline]] inline bool take_export_form(const char* p, const char* last,
                                                    ScaledDigits& out) noexcept {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (last - p < 18) return false;
  const unsigned lead = digit_value(p[0]);
  if (lead > 9 || p[1] != '.') return false;
  std::uint64_t first_word;
  std::uint64_t second_word;
  std::memcpy(&first_word, p + 2, sizeof first_word);
  std::memcpy(&second_word, p + 10, sizeof second_word);
  const std::uint64_t first_non_digits = non_digit_bytes(first_word);
  int fraction_digits;
  if (first_non_digits == 0) {
    const std::uint64_t second_non_digits = non_digit_bytes(second_word);
    if (second_non_digits == 0) return false;  // sixteen fraction digits or more
    const int more = std::countr_zero(second_non_digits) / 8;
    fraction_digits = 8 + more;
    out.m = (lead * std::uint64_t{100000000} + eight_digit_value(first_word & kLowNibbles)) *
                kPowersOfTenInteger[more] +
            leading_digits_value(second_word, more);
  } else {
    fraction_digits = std::countr_zero(first_non_digits) / 8;
    if (fraction_digits == 0) return false;
    out.m = lead * kPowersOfTenInteger[fraction_digits] +
            leading_digits_value(first_word, fraction_digits);
  }
  const char* const q = p + 2 + fraction_digits;  // what follows, at most p + 17
  if ((q[0] | 0x20) != 'e' && (q[0] | 0x20) != 'd') {
    out.scale = -fraction_digits;  // fixed notation: no exponent
    out.end = q;
    return true;
  }
  if (last - q < 4) return false;
  const char sign = q[1];
  const unsigned tens = digit_value(q[2]);
  const unsigned ones = digit_value(q[3]);
  if ((sign != '-' && sign != '+') || tens > 9 || ones > 9) return false;
  if (last - q > 4 && digit_value(q[4]) <= 9) return false;  // a third exponent digit
  const int exponent = static_cast<int>(tens * 10 + ones);
  out.scale = (sign == '-' ? -exponent : exponent) - fraction_digits;
  out.end = q + 4;
  return true;
}

// Any form the quick conversion takes, after the sign.
[[gnu::always_inline]] inline bool take_general_form(const char* p, const char* last,
                                                     ScaledDigits& out) noexcept {
  std::uint64_t m = 0;
  // The whole part is short in the forms tables hold; the fraction is most of the digits.
  const char* const whole_start = p;
  p = take_digit_bytes(p, last, m);
  int digits = static_cast<int>(p - whole_start);
  int fraction_digits = 0;
  if (p != last && *p == '.') {
    const char* const fraction_start = ++p;
    p = take_digits(p, last, m);
    fraction_digits = static_cast<int>(p - fraction_start);
    digits += fraction_digits;
  }
  if (digits == 0 || digits > kMaxDigits) return false;

  int scale = -fraction_digits;
  if (p != last && ((*p | 0x20) == 'e' || (*p | 0x20) == 'd')) {
    // One to three exponent digits: a longer exponent is out of range or written with
    // leading zeros, and either is left to the general converter.
    const char* q = p + 1;
    bool exponent_negative = false;
    if (q != last && (*q == '-' || *q == '+')) {
      exponent_negative = *q == '-';
      ++q;
    }
    if (q == last) return false;
    unsigned exponent = digit_value(*q);
    if (exponent > 9) return false;  // a bare exponent letter
    if (++q != last && digit_value(*q) <= 9) {
      exponent = exponent * 10 + digit_value(*q);
      if (++q != last && digit_value(*q) <= 9) {
        exponent = exponent * 10 + digit_value(*q);
        if (++q != last && digit_value(*q) <= 9) return false;
      }
    }
    scale += exponent_negative ? -static_cast<int>(exponent) : static_cast<int>(exponent);
    p = q;
  }
  out.m = m;
  out.scale = scale;
  out.end = p;
  return true;
}

}  // namespace short_decimal_detail

// Converts the number at `first`. On success: ec is std::errc(), ptr is just past the
// number (the caller decides whether what follows may end it) and `value` holds the
// correctly rounded result. Otherwise ec is std::errc::not_supported and `value` keeps
// its value.
[[gnu::always_inline]] inline std::from_chars_result from_short_decimal(const char* first,
                                                                        const char* last,
                                                                        double& value) noexcept {
  namespace d = short_decimal_detail;
  const std::from_chars_result declined{first, std::errc::not_supported};
  if constexpr (!d::kExactDoubleOperations) return declined;

  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  d::ScaledDigits number;
  if (!d::take_export_form(p, last, number) && !d::take_general_form(p, last, number)) {
    return declined;
  }
  const std::uint64_t m = number.m;
  const int scale = number.scale;
  if (m > d::kMaxExactInteger || scale < -d::kMaxScale || scale > d::kMaxScale) [[unlikely]] {
    if (!d::eisel_lemire(m, scale, negative, value)) return declined;
    return {number.end, std::errc()};
  }

  const double whole = static_cast<double>(m);  // exact: m <= 2^53
  const double magnitude =
      scale < 0 ? whole / d::kPowersOfTen[-scale] : whole * d::kPowersOfTen[scale];
  value = negative ? -magnitude : magnitude;
  return {number.end, std::errc()};
}

}  // namespace rerorev

#endif  // RERO_TEXTIO_SHORT_DECIMAL_H_
