/*
 * Turns doubles and scaled integers into the text that charts print. The significant-digit
 * formatters share one path: round_to_digits has std::to_chars round the value in scientific form
 * and splits it into digits and an exponent, then place_point sets the decimal point by moving
 * characters, so nothing is rounded twice. The choice of prefix or exponent form is made from the
 * rounded exponent. Percentages of ordinary size and pixel coordinates use fixed notation with one
 * decimal instead.
 */
#include "pictures/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace rerorev {
namespace {

// Indexed by (exponent + 24) / 3, so -24 is entry 0, 0 is entry 8 and 24 is entry 16. The order
// and the empty middle entry must stay as they are. The micro sign is spelled as its two UTF-8
// bytes.
constexpr std::string_view kPrefixes[] = {"y", "z", "a", "f", "p", "n", "\xC2\xB5", "m", "",
                                          "k", "M", "G", "T", "P", "E", "Z",        "Y"};

// At least 1 keeps the precision passed to to_chars, one less than this, from going negative. 17
// digits are enough to identify any double and fit easily in the 64-byte buffers.
int clamp_significant(int significant) noexcept {
  return std::clamp(significant, 1, 17);
}

std::string not_finite_text(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-inf" : "inf";
}

// The decimal digits of |value| rounded to `significant` digits and the exponent of the
// first one: 0.0525467 at 3 digits is {"525", -2}.
struct Rounded {
  std::string digits;
  int exponent = 0;
  bool negative = false;
};

// The value must be finite, since the parsing relies on an 'e' in the text; callers sort out NaN
// and infinity first. 0.0525467 at 3 digits is written "5.25e-02" and split into "525" and -2.
Rounded round_to_digits(double value, int significant) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, std::fabs(value),
                                    std::chars_format::scientific, significant - 1);
  const std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
  Rounded rounded;
  // Negative zero counts as not negative, so no "-0" is printed.
  rounded.negative = std::signbit(value) && value != 0;
  const std::size_t e = written.find('e');
  for (char c : written.substr(0, e)) {
    if (c != '.') rounded.digits += c;
  }
  std::string_view exponent = written.substr(e + 1);
  // to_chars writes a plus sign before the exponent, but from_chars does not accept one and would
  // leave the exponent at 0.
  if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), rounded.exponent);
  return rounded;
}

// The digits with the point placed so that `point` digits stand before it (point may be
// zero or negative: leading zeros; or past the digits: trailing zeros).
std::string place_point(const std::string& digits, int point) {
  std::string out;
  const int count = static_cast<int>(digits.size());
  // With digits "525", point 0 gives "0.525" and point -1 gives "0.0525".
  if (point <= 0) {
    out = "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out = digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

int floor_to_multiple_of_three(int exponent) noexcept {
  // Integer division truncates towards zero, which is already the floor for positive exponents (4
  // gives 3). For negative ones the magnitude is rounded up instead: -5 gives (5 + 2) / 3 * 3 = 6,
  // so -6, and -6 stays -6.
  return exponent >= 0 ? exponent / 3 * 3 : -((-exponent + 2) / 3 * 3);
}

}  // namespace

std::string_view si_prefix(int exponent) noexcept {
  if (exponent < kSmallestPrefixExponent || exponent > kLargestPrefixExponent ||
      exponent % 3 != 0) {
    return "";
  }
  return kPrefixes[(exponent - kSmallestPrefixExponent) / 3];
}

int engineering_exponent(double value) noexcept {
  if (value == 0 || !std::isfinite(value)) return 0;
  // 17 digits leave the value practically unrounded, so 999.9996 yields 0 here although format_si
  // at six digits moves it to "k".
  const Rounded rounded = round_to_digits(value, 17);
  return std::clamp(floor_to_multiple_of_three(rounded.exponent), kSmallestPrefixExponent,
                    kLargestPrefixExponent);
}

std::string format_si(double value, int significant, std::string_view unit) {
  std::string out;
  std::string_view prefix_text;
  if (!std::isfinite(value)) {
    out += not_finite_text(value);
  } else if (value == 0) {
    out += '0';
  } else {
    const int digits = clamp_significant(significant);
    const Rounded rounded = round_to_digits(value, digits);
    // The largest prefix covers three decades, so exponents 24 to 26 still use it and 27 is the
    // first beyond.
    if (rounded.exponent < kSmallestPrefixExponent ||
        rounded.exponent >= kLargestPrefixExponent + 3) {
      // Beyond the prefixes a figure keeps its digits with an exponent ("6.400e+272 J"),
      // never hundreds of zeros.
      char text[64];
      const auto result =
          std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
      // The text was made from the signed value, so the minus sign is already in it.
      out.append(text, result.ptr);
    } else {
      // The prefix comes from the rounded value, so 999.9996 at six digits is 1.00000 k.
      const int prefix = std::clamp(floor_to_multiple_of_three(rounded.exponent),
                                    kSmallestPrefixExponent, kLargestPrefixExponent);
      if (rounded.negative) out += '-';
      // 0.525467 has exponent -1 and prefix -3, so -1 + 3 + 1 = 3 digits stand before the point:
      // "525.467".
      out += place_point(rounded.digits, rounded.exponent - prefix + 1);
      prefix_text = si_prefix(prefix);
    }
  }
  out += ' ';
  out += prefix_text;
  out += unit;
  return out;
}

std::string format_significant(double value, int significant) {
  if (!std::isfinite(value)) return not_finite_text(value);
  const int digits = clamp_significant(significant);
  const Rounded rounded = round_to_digits(value, digits);
  // The rounded exponent decides, so 9.99e-7 at two digits counts as 1.0e-06 and is written
  // "0.0000010".
  if (value != 0 && (rounded.exponent < -6 || rounded.exponent >= 15)) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
    return std::string(text, result.ptr);
  }
  std::string out = rounded.negative ? "-" : "";
  out += place_point(rounded.digits, rounded.exponent + 1);
  return out;
}

std::string format_percent(double percent) {
  if (!std::isfinite(percent)) return not_finite_text(percent) + " %";
  if (percent == 0) return "0 %";
  const double magnitude = std::fabs(percent);
  if (magnitude < 0.1) return format_significant(percent, 2) + " %";
  // Fixed notation of a huge double can run to hundreds of digits and would not fit the buffer
  // below, so large values take the significant-digit form.
  if (magnitude >= 1e6) return format_significant(percent, 4) + " %";
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 1);
  return std::string(text, result.ptr) + " %";
}

std::string format_scaled_integer(std::int64_t mantissa, int exponent) {
  exponent = std::clamp(exponent, -40, 40);
  // Zero leaves early because its single digit would otherwise be padded: exponent 5 would give
  // "000000".
  if (mantissa == 0) return "0";
  const bool negative = mantissa < 0;
  // The magnitude as unsigned, so the most negative mantissa has one too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(mantissa) : static_cast<std::uint64_t>(mantissa);
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, magnitude);
  std::string digits(text, result.ptr);
  // Trailing zeros of the mantissa move into the exponent so 20 x 10^-1 reads "2".
  while (exponent < 0 && digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  std::string out = negative ? "-" : "";
  // The point is counted from the left: 25 with exponent -2 gives 2 - 2 = 0 and "0.25", 5 with
  // exponent -3 gives -2 and "0.005".
  out += place_point(digits, static_cast<int>(digits.size()) + exponent);
  return out;
}

void append_coordinate(std::string& out, double value) {
  // Coordinates are clamped to a band far outside any drawing, which keeps the text short.
  constexpr double kLimit = 1e6;
  // NaN is handled first because clamping passes it through unchanged. Infinities end up at the
  // limits.
  value = std::isnan(value) ? 0.0 : std::clamp(value, -kLimit, kLimit);
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
  // The check is on the text since small negatives such as -0.04 become "-0.0" only by rounding.
  if (written == "-0.0") written = "0.0";
  out += written;
}

}  // namespace rerorev
