#include "formats/real_field.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "util/decimal_real.h"

namespace rerorev {

namespace {

// Longest number text converted from a local copy; longer ones (many digits) take a string.
constexpr std::size_t kShortText = 64;

bool convert(const char* first, const char* last, double* value) noexcept {
  if (first == last) return false;
  double result = 0;
  const auto [end, error] = decimal_real(first, last, result);
  if (end != last) return false;
  if (error == std::errc::result_out_of_range) {
    // The converter leaves the range to its caller: the C library gives the infinity or
    // the zero (or subnormal) with its sign.
    try {
      const std::string terminated(first, last);
      result = std::strtod(terminated.c_str(), nullptr);
    } catch (...) {
      return false;
    }
  } else if (error != std::errc()) {
    return false;
  }
  *value = result;
  return true;
}

}  // namespace

bool parse_real_field(std::string_view text, DecimalMark mark, double* value) noexcept {
  // The converter takes no plus sign: drop one that a digit, point or comma follows.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    if (mark == DecimalMark::kComma && text.find('.') != std::string_view::npos) return false;
    return convert(text.data(), text.data() + text.size(), value);
  }
  if (mark == DecimalMark::kPoint || text.find(',', comma + 1) != std::string_view::npos ||
      text.find('.') != std::string_view::npos) {
    return false;
  }
  // The comma becomes the converter's point, in a copy.
  if (text.size() <= kShortText) {
    char copy[kShortText];
    text.copy(copy, text.size());
    copy[comma] = '.';
    return convert(copy, copy + text.size(), value);
  }
  try {
    std::string copy(text);
    copy[comma] = '.';
    return convert(copy.data(), copy.data() + copy.size(), value);
  } catch (...) {
    return false;
  }
}

}  // namespace rerorev
