// The characters and words of list-directed values: what starts, ends and forms a number,
// a logical value or an INF / NAN word. The list reader and the format probe (which asks
// whether the list reader would read a table, without reading it) share these rules.
#ifndef RERO_TEXTIO_VALUE_GRAMMAR_H_
#define RERO_TEXTIO_VALUE_GRAMMAR_H_

#include <cstddef>
#include <string_view>

#include "util/ascii.h"

namespace rerorev::grammar {

constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
constexpr bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}
constexpr bool is_sign(char c) noexcept {
  return c == '+' || c == '-';
}
constexpr bool is_exponent_letter(char c) noexcept {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}
constexpr bool is_logical_start(char c) noexcept {
  return c == 'T' || c == 't' || c == 'F' || c == 'f';
}
constexpr bool is_word_start(char c) noexcept {
  return c == 'I' || c == 'i' || c == 'N' || c == 'n';
}

// A number ends at a blank, tab, right parenthesis, asterisk, slash, comma or record end.
constexpr bool ends_number(char c) noexcept {
  return c == ' ' || c == '\t' || c == ')' || c == '*' || c == '/' || c == ',';
}
// Logical-looking text and the INF / NAN words run to a blank, tab, comma, right
// parenthesis, slash or record end.
constexpr bool ends_word(char c) noexcept {
  return c == ' ' || c == '\t' || c == ',' || c == ')' || c == '/';
}

enum class NumberWord { kNone, kInfinity, kNan };

// INF, INFINITY, NAN or NAN(...), in any case, after an optional sign.
constexpr NumberWord classify_word(std::string_view text) noexcept {
  if (!text.empty() && is_sign(text[0])) text.remove_prefix(1);
  if (equals_ignoring_case(text, "INF") || equals_ignoring_case(text, "INFINITY")) {
    return NumberWord::kInfinity;
  }
  if (text.size() >= 3 && equals_ignoring_case(text.substr(0, 3), "NAN")) {
    const std::string_view rest = text.substr(3);
    if (rest.empty() ||
        (rest.front() == '(' && rest.back() == ')' && rest.find(')') == rest.size() - 1)) {
      return NumberWord::kNan;
    }
  }
  return NumberWord::kNone;
}

// No period and no exponent letter: the text an integer item may take.
constexpr bool is_integer_form(std::string_view text) noexcept {
  for (const char c : text) {
    if (c == '.' || is_exponent_letter(c)) return false;
  }
  return true;
}

// The second number of a parenthesised pair: an optional sign, digits with an optional
// fraction, an optional exponent letter with digits and no sign; or an INF / NAN word.
constexpr bool valid_pair_second(std::string_view text) noexcept {
  if (classify_word(text) != NumberWord::kNone) return true;
  std::size_t i = 0;
  if (i < text.size() && is_sign(text[i])) ++i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && is_exponent_letter(text[i])) {
    ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

}  // namespace rerorev::grammar

#endif  // RERO_TEXTIO_VALUE_GRAMMAR_H_
