// The text of a heading's names. Instruments and spreadsheets on Windows write their
// headings in the Windows-1252 code page ("Time (\xB5s)", a lone byte 0xB5 for the micro
// sign): a name that is not UTF-8 is read as Windows-1252, so that its unit is found and
// its name is shown as the file means it.
#ifndef RERO_FORMATS_HEADING_TEXT_H_
#define RERO_FORMATS_HEADING_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace rerorev {

// The length of the well-formed UTF-8 sequence at `at` (< text.size()), or 0 where none
// begins (no overlong form, surrogate or code past U+10FFFF).
std::size_t utf8_length_at(std::string_view text, std::size_t at) noexcept;

// Whether `text` is well-formed UTF-8.
bool is_utf8(std::string_view text) noexcept;

// `text` with each byte that begins no well-formed sequence replaced by `replacement`, in
// which "%x" stands for the byte's two hexadecimal digits ("\\x%x", or U+FFFD).
std::string valid_utf8(std::string_view text, std::string_view replacement);

// `text` from Windows-1252 to UTF-8; the five bytes the code page leaves undefined become
// U+FFFD.
std::string utf8_from_windows_1252(std::string_view text);

// A heading's name as UTF-8: itself when it is UTF-8, else read as Windows-1252.
std::string heading_name(std::string text);

}  // namespace rerorev

#endif  // RERO_FORMATS_HEADING_TEXT_H_
