// ASCII rules whatever the locale: letter case in names typed by people or written by
// other programs (column names, options, keys), and digits found eight bytes at a time.
#ifndef RERO_UTIL_ASCII_H_
#define RERO_UTIL_ASCII_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rerorev {

constexpr char ascii_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) noexcept {
  return equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// Eight bytes at once, as read from text into a word: a nonzero byte in each lane that
// is not an ASCII digit, zero in each that is. Each lane is judged on its own bits, with no
// carry between lanes, so the lowest (or, on a big-endian machine, the highest) nonzero
// lane is the first byte that is no digit.
constexpr std::uint64_t non_digit_bytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t kLowNibbles = 0x0f0f0f0f0f0f0f0fULL;
  const std::uint64_t low = word & kLowNibbles;
  return ((word & ~kLowNibbles) ^ 0x3030303030303030ULL) |
         ((low + 0x0606060606060606ULL) & 0x1010101010101010ULL);
}

}  // namespace rerorev

#endif  // RERO_UTIL_ASCII_H_
