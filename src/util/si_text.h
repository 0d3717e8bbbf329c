// Figures a message quotes as a measurement, with an SI prefix and three significant digits
// ("0.61 µJ to 2.61 µJ"): where the reader compares magnitudes, the six digits of
// `message_number` (util/shortest.h) would only hide the point. Several figures of one
// sentence share one prefix, the one their largest magnitude takes, so that they read side
// by side. Rounding is std::to_chars's.
#ifndef RERO_UTIL_SI_TEXT_H_
#define RERO_UTIL_SI_TEXT_H_

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace rerorev {

// The prefixes from femto (10^-15) to giga (10^9), the micro sign as U+00B5.
inline constexpr int kSmallestSiExponent = -15;
inline constexpr int kLargestSiExponent = 9;

inline constexpr std::string_view kSiPrefixes[] = {"f", "p", "n", "\xC2\xB5", "m",
                                                   "",  "k", "M", "G"};
// 10^exponent for each prefix, as the compiler reads the literals: correctly rounded.
inline constexpr double kSiScales[] = {1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9};

inline bool has_si_prefix(int exponent) {
  return exponent >= kSmallestSiExponent && exponent <= kLargestSiExponent && exponent % 3 == 0;
}

// The power of ten (a multiple of three, clamped to the prefixes above) that writes |value|,
// rounded to three significant digits, with one to three digits before the point: -6 for
// 2.61e-6 and for 999.7e-9; 0 for zero and for a value that is not finite.
inline int si_exponent(double value) {
  if (!std::isfinite(value) || value == 0.0) return 0;
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 2);
  if (error != std::errc()) return 0;
  const char* digits = std::find(text, end, 'e');
  if (digits == end) return 0;
  ++digits;
  if (digits != end && *digits == '+') ++digits;
  int decimal = 0;
  std::from_chars(digits, end, decimal);
  const int exponent = decimal >= 0 ? decimal / 3 * 3 : -((-decimal + 2) / 3 * 3);
  return std::clamp(exponent, kSmallestSiExponent, kLargestSiExponent);
}

// `value` in units of 10^exponent to three significant digits, a blank, the prefix and
// `unit`: si_text(6.1e-7, -6, "J") is "0.61 µJ". `exponent` is si_exponent of the largest
// magnitude the sentence quotes (an exponent without a prefix writes the value unscaled). Zero is
// "0 J"; a value that is not finite "nan J", "inf J".
inline std::string si_text(double value, int exponent, std::string_view unit) {
  std::string out;
  if (std::isnan(value)) {
    out = "nan";
  } else if (std::isinf(value)) {
    out = value < 0 ? "-inf" : "inf";
  } else if (value == 0.0) {
    out = "0";
  } else {
    char text[32];
    const double scaled =
        has_si_prefix(exponent) ? value / kSiScales[(exponent - kSmallestSiExponent) / 3] : value;
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, scaled, std::chars_format::general, 3);
    out = error == std::errc() ? std::string(text, end) : std::string("?");
  }
  out += ' ';
  if (has_si_prefix(exponent)) out += kSiPrefixes[(exponent - kSmallestSiExponent) / 3];
  out += unit;
  return out;
}

}  // namespace rerorev

#endif  // RERO_UTIL_SI_TEXT_H_
