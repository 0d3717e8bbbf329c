#include "pictures/ticks.h"

#include <algorithm>
#include <cmath>

#include "pictures/number_format.h"

namespace rerorev {
namespace {

constexpr double kMaxTickIndex = 1e15;  // labels of at most 16 digits stay exact

// 10^exponent as the double nearest to it (exact up to 10^22; a single rounding below
// 10^-22 is never used for labels, only for positions).
double power_of_ten(int exponent) noexcept {
  return exponent >= 0 ? std::pow(10.0, exponent) : 1.0 / std::pow(10.0, -exponent);
}

// The tick at index * mantissa * 10^exponent, rounded once.
double tick_value(std::int64_t index, int mantissa, int exponent) noexcept {
  const double scaled = static_cast<double>(index * mantissa);
  if (exponent >= 0) return scaled * std::pow(10.0, exponent);
  if (exponent >= -22) return scaled / std::pow(10.0, -exponent);
  return scaled * power_of_ten(exponent);
}

int decimal_digits(std::uint64_t n) noexcept {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

int floor_to_multiple_of_three(int exponent) noexcept {
  return exponent >= 0 ? exponent / 3 * 3 : -((-exponent + 2) / 3 * 3);
}

AxisTicks end_ticks(double lo, double hi) {
  AxisTicks axis;
  axis.ticks.push_back({lo, format_significant(lo, 6)});
  axis.ticks.push_back({hi, format_significant(hi, 6)});
  return axis;
}

}  // namespace

AxisTicks make_ticks(double lo, double hi, int max_ticks) {
  AxisTicks axis;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return axis;
  max_ticks = std::max(max_ticks, 2);
  // Halves keep the width finite for ranges as wide as the doubles go.
  const double half_width = hi / 2 - lo / 2;
  const double raw = half_width / max_ticks * 2;
  if (!(raw > 0) || !std::isfinite(raw)) return end_ticks(lo, hi);
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  if (exponent < -300 || exponent > 300) return end_ticks(lo, hi);
  // log10 may land one off at a power of ten; settle on 10^exponent <= raw < 10^(exponent+1).
  if (power_of_ten(exponent) > raw) --exponent;
  if (power_of_ten(exponent + 1) <= raw) ++exponent;
  int mantissa = 10;
  for (int m : {1, 2, 5}) {
    if (m * power_of_ten(exponent) >= raw) {
      mantissa = m;
      break;
    }
  }
  if (mantissa == 10) {
    mantissa = 1;
    ++exponent;
  }
  const double step = mantissa * power_of_ten(exponent);
  const double first = std::ceil(lo / step);
  const double last = std::floor(hi / step);
  if (!(std::fabs(first) <= kMaxTickIndex) || !(std::fabs(last) <= kMaxTickIndex)) {
    return end_ticks(lo, hi);
  }
  auto first_index = static_cast<std::int64_t>(first);
  auto last_index = static_cast<std::int64_t>(last);
  // The division may round a multiple at an end of the range to either side of it.
  while (tick_value(first_index - 1, mantissa, exponent) >= lo) --first_index;
  while (tick_value(first_index, mantissa, exponent) < lo) ++first_index;
  while (tick_value(last_index + 1, mantissa, exponent) <= hi) ++last_index;
  while (tick_value(last_index, mantissa, exponent) > hi) --last_index;
  axis.step_mantissa = mantissa;
  axis.step_exponent = exponent;
  // The prefix follows the largest label's magnitude.
  const std::uint64_t largest =
      std::max(static_cast<std::uint64_t>(std::llabs(first_index * mantissa)),
               static_cast<std::uint64_t>(std::llabs(last_index * mantissa)));
  const int largest_exponent = decimal_digits(largest) - 1 + exponent;
  int prefix = std::clamp(floor_to_multiple_of_three(largest == 0 ? exponent : largest_exponent),
                          kSmallestPrefixExponent, kLargestPrefixExponent);
  const bool exact_labels = exponent - prefix >= -40 && exponent - prefix <= 40;
  if (!exact_labels) prefix = 0;
  axis.prefix_exponent = prefix;
  for (std::int64_t i = first_index; i <= last_index; ++i) {
    const double value = tick_value(i, mantissa, exponent);
    axis.ticks.push_back({value, exact_labels
                                     ? format_scaled_integer(i * mantissa, exponent - prefix)
                                     : format_significant(value, 6)});
  }
  return axis;
}

}  // namespace rerorev
