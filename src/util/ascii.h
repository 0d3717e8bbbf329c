// Letter case in names typed by people or written by other programs (trace names, options,
// keys): ASCII letters only, whatever the locale.
#ifndef RERO_UTIL_ASCII_H_
#define RERO_UTIL_ASCII_H_

#include <cstddef>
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

}  // namespace rerorev

#endif  // RERO_UTIL_ASCII_H_
