#include "textio/value_scanner.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "util/decimal_real.h"

namespace rerorev::grammar {

bool real_number_form(std::string_view text) noexcept {
  std::size_t i = !text.empty() && is_sign(text[0]) ? 1 : 0;
  bool mantissa_digit = false;
  for (; i < text.size() && (is_digit(text[i]) || text[i] == '.'); ++i) {
    mantissa_digit |= is_digit(text[i]);
  }
  if (!mantissa_digit) return false;  // ".-3": the digits are the exponent's alone
  if (i == text.size()) return true;
  bool sign = false;
  if (is_exponent_letter(text[i])) {
    ++i;
    if (i < text.size() && is_sign(text[i])) ++i, sign = true;
  } else {
    ++i;  // the sign that opens an exponent
    sign = true;
  }
  const std::size_t digits_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  // A letter alone is the exponent 0 ("2E"); a sign needs its digits ("1E+" is refused).
  return i == text.size() && (i > digits_start || !sign);
}

ScanError repeat_count(std::string_view text, std::string& scratch, std::int64_t& count) noexcept {
  if (is_integer_form(text)) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    std::int32_t whole = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (error != std::errc() || end != text.data() + text.size()) {
      return ScanError::kCountConversion;
    }
    count = whole;
    return ScanError::kNone;
  }
  if (!real_number_form(text)) return ScanError::kSyntax;
  // The text in the converter's form: the mantissa, then 'e' and the exponent.
  try {
    scratch.clear();
    std::size_t i = 0;
    if (text[0] == '-') scratch.push_back('-');
    if (is_sign(text[0])) ++i;
    while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) scratch.push_back(text[i++]);
    if (i < text.size()) {
      if (is_exponent_letter(text[i])) ++i;
      if (i < text.size()) {
        scratch.push_back('e');
        scratch.append(text.substr(i));
      }
    }
  } catch (const std::bad_alloc&) {
    return ScanError::kNoMemory;
  }
  double real = 0;
  const auto [end, error] = decimal_real(scratch.data(), scratch.data() + scratch.size(), real);
  (void)end;
  // Truncated toward zero; beyond the integer range (or too small to convert) it repeats
  // nothing.
  real = std::trunc(real);
  count = error == std::errc() && real >= -2147483648.0 && real <= 2147483647.0
              ? static_cast<std::int64_t>(real)
              : 0;
  return ScanError::kNone;
}

}  // namespace rerorev::grammar
