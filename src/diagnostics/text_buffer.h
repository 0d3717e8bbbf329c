// A text built in caller-owned fixed storage. Nothing allocates, so the diagnostics can
// use it when memory has run out and the interrupt handler can use it at all.
#ifndef RERO_DIAGNOSTICS_TEXT_BUFFER_H_
#define RERO_DIAGNOSTICS_TEXT_BUFFER_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rerorev {

class TextBuffer {
 public:
  TextBuffer(char* data, std::size_t capacity) noexcept : data_(data), capacity_(capacity) {}

  std::string_view view() const noexcept { return {data_, size_}; }
  std::size_t size() const noexcept { return size_; }

  // Text beyond the capacity is dropped; the buffer never overflows.
  void append(std::string_view text) noexcept {
    for (char c : text) append(c);
  }
  void append(char c) noexcept {
    if (size_ < capacity_) data_[size_++] = c;
  }
  void append_blanks(std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) append(' ');
  }
  void append_int(std::int64_t value) noexcept {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  }
  // Left-justified in `width` columns, cut to `width` characters.
  void append_left(std::string_view text, std::size_t width) noexcept {
    if (text.size() > width) text = text.substr(0, width);
    append(text);
    append_blanks(width - text.size());
  }
  // Right-justified in `width` columns (never cut).
  void append_right(std::string_view text, std::size_t width) noexcept {
    if (text.size() < width) append_blanks(width - text.size());
    append(text);
  }
  // Exactly eight upper-case hexadecimal digits.
  void append_hex8(std::uint32_t value) noexcept {
    char digits[8];
    auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    for (std::size_t i = length; i < 8; ++i) append('0');
    for (std::size_t i = 0; i < length; ++i) {
      char c = digits[i];
      append(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace rerorev

#endif  // RERO_DIAGNOSTICS_TEXT_BUFFER_H_
