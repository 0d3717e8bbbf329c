// Numbers as the plot and the report print them: engineering notation with SI prefixes
// (525.467 mW, 1.2 kV, 10 µs), exact decimal tick labels and pixel coordinates. Every
// rounding is std::to_chars's, so a printed figure is the double correctly rounded.
#ifndef RERO_PICTURES_NUMBER_FORMAT_H_
#define RERO_PICTURES_NUMBER_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace rerorev {

// The smallest and largest power of ten that has an SI prefix.
inline constexpr int kSmallestPrefixExponent = -24;
inline constexpr int kLargestPrefixExponent = 24;

// The prefix of 10^exponent, exponent a multiple of three from -24 to 24 ("" for 0, "µ"
// as the micro sign U+00B5); "" for any other exponent.
std::string_view si_prefix(int exponent) noexcept;

// The multiple of three at or below the decimal exponent of |value| (so that the value
// reads as 1 to 999 times the prefix), clamped to the prefixes there are; 0 for zero and
// for values that are not finite.
int engineering_exponent(double value) noexcept;

// `value` rounded to `significant` digits (1 to 17) and written with the SI prefix that
// puts one to three digits before the point, then a blank and the prefix and `unit`:
// format_si(0.525467013, 6, "W") is "525.467 mW", format_si(1234, 2, "V") "1.2 kV".
// Zero is "0 W"; a value that is not finite is "NaN W", "inf W" or "-inf W".
std::string format_si(double value, int significant, std::string_view unit);

// `value` rounded to `significant` digits in plain decimal notation without a prefix:
// format_significant(0.270780254530479, 6) is "0.270780". Very large or small magnitudes
// (beyond 1e-6 .. 1e15) keep an exponent ("1.50000e-09").
std::string format_significant(double value, int significant);

// A percentage as the charts print a share or a spread: one decimal ("40.1 %", "-0.3 %",
// "100.0 %"), two significant digits below a tenth so that a small part still reads
// ("0.012 %"), "0 %" for zero and "NaN %" or "inf %" for a value that is not finite.
std::string format_percent(double percent);

// The exact decimal text of mantissa * 10^exponent: (15, -1) is "1.5", (-2, 2) "-200",
// (5, -3) "0.005". Exponents from -40 to 40.
std::string format_scaled_integer(std::int64_t mantissa, int exponent);

// Appends `value` with one decimal (a pixel coordinate), "-0.0" written as "0.0".
void append_coordinate(std::string& out, double value);

}  // namespace rerorev

#endif  // RERO_PICTURES_NUMBER_FORMAT_H_
