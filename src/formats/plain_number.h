// The plainest form of a number, the one simulators and instruments write most: an
// optional sign, digits with at most one period (a digit at least), then an optional e or
// E with an optional sign and digits. Both text readers take it as a number (the list
// rules as a real, delimited text with a decimal point), so the format probes may take it
// without converting it; anything else they leave to the readers' own rules.
#ifndef RERO_FORMATS_PLAIN_NUMBER_H_
#define RERO_FORMATS_PLAIN_NUMBER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "util/ascii.h"

namespace rerorev {

// Moves `at` past the digits it stands on, eight at a time; how many there were.
inline std::size_t skip_digits(std::string_view text, std::size_t* at) noexcept {
  const std::size_t start = *at;
  std::size_t i = start;
  while (i + 8 <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t other = non_digit_bytes(word);
    if (other != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(other)
                                                                 : std::countl_zero(other);
      *at = i + static_cast<std::size_t>(bit) / 8;
      return *at - start;
    }
    i += 8;
  }
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  *at = i;
  return i - start;
}

// Where the plain number that begins at `at` ends; std::string_view::npos when none does.
inline std::size_t plain_number_end(std::string_view text, std::size_t at) noexcept {
  std::size_t i = at;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = skip_digits(text, &i);
  if (i < n && text[i] == '.') {
    ++i;
    digits += skip_digits(text, &i);
  }
  if (digits == 0) return std::string_view::npos;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (skip_digits(text, &i) == 0) return std::string_view::npos;
  }
  return i;
}

}  // namespace rerorev

#endif  // RERO_FORMATS_PLAIN_NUMBER_H_
