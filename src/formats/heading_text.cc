/*
 * Checks text for well-formed UTF-8 and converts what is not. utf8_length_at judges one sequence,
 * and is_utf8 and valid_utf8 walk a text by the lengths it returns, with 0 marking a bad byte.
 * heading_name uses that check to choose between keeping a name and converting it from
 * Windows-1252.
 */
#include "formats/heading_text.h"

#include <cstdint>

namespace rerorev {

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page defines none.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, enough for the callers' codes, which end at U+FFFD. Code 0xB5 gives
// 0xC0 | 2 and 0x80 | 0x35, the bytes C2 B5.
void append_utf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::size_t utf8_length_at(std::string_view text, std::size_t at) noexcept {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  int more = 0;
  std::uint32_t code = 0;
  // C0 and C1 are left out because they could begin only overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // The last byte needed must lie inside the text: E2 82 at offset 4 of six bytes needs offset 6,
  // so it gives 0.
  if (at + static_cast<std::size_t>(more) >= text.size()) return 0;
  for (int k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  // Smallest code for each count of continuation bytes; a lower one is overlong. ED A0 80 passes
  // this but decodes to 0xD800, a surrogate.
  const std::uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
  if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return static_cast<std::size_t>(more) + 1;
}

bool is_utf8(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_length_at(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string valid_utf8(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_length_at(text, i);
    if (length == 0) {
      for (std::size_t k = 0; k < replacement.size(); ++k) {
        if (replacement.substr(k, 2) == "%x") {  // the byte in hexadecimal
          static constexpr char kHex[] = "0123456789abcdef";
          const auto byte = static_cast<unsigned char>(text[i]);
          out += kHex[byte >> 4];
          out += kHex[byte & 15];
          ++k;
        } else {
          out += replacement[k];
        }
      }
      // Skips one byte only, so the next is tried as a start of its own; a cut E2 82 gives two
      // replacements.
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::string utf8_from_windows_1252(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    std::uint32_t code = byte;
    // Outside this range a Windows-1252 byte equals its Unicode code.
    if (byte >= 0x80 && byte < 0xA0) {
      code = kHighControls[byte - 0x80];
      if (code == 0) code = 0xFFFD;
    }
    append_utf8(code, &out);
  }
  return out;
}

// The choice covers the whole name: one bad byte also turns its valid multibyte sequences into
// separate Windows-1252 characters.
std::string heading_name(std::string text) {
  if (is_utf8(text)) return text;
  return utf8_from_windows_1252(text);
}

}  // namespace rerorev
