// A double as the shortest decimal text that reads back to the same bits (std::to_chars,
// correctly rounded): the figures of the text, CSV and JSON outputs, the exact column of
// the report, the values quoted in messages. Not a number is "nan" whatever its sign;
// the infinities are "inf" and "-inf".
#ifndef RERO_UTIL_SHORTEST_H_
#define RERO_UTIL_SHORTEST_H_

#include <charconv>
#include <cmath>
#include <string>

namespace rerorev {

inline std::string shortest_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[32];  // the longest shortest form, "-2.2250738585072014e-308", is 24 characters
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

// Six significant digits: enough for a value a message quotes as a reason ("at most 1 V
// against 2 V"), where the exact bits would only be noise.
inline std::string message_number(double value) {
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

}  // namespace rerorev

#endif  // RERO_UTIL_SHORTEST_H_
