// Console lines: each output statement lays its items out into lines of at most 80
// characters, each ended by carriage return and line feed.
#ifndef RERO_TEXTIO_OUTPUT_H_
#define RERO_TEXTIO_OUTPUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rerorev {

inline constexpr std::size_t kLineWidth = 80;
inline constexpr std::size_t kReal64Width = 24;
inline constexpr std::size_t kInt32Width = 12;

// The 24-character field of a 64-bit real.
std::array<char, kReal64Width> format_real64(double value) noexcept;
// The 12-character field of a 32-bit integer.
std::array<char, kInt32Width> format_int32(std::int32_t value) noexcept;

// One item of an output statement.
struct OutputItem {
  enum class Kind { kText, kReal64, kInt32 };

  constexpr OutputItem(std::string_view text) noexcept : kind(Kind::kText), text(text) {}
  constexpr OutputItem(const char* text) noexcept : kind(Kind::kText), text(text) {}
  OutputItem(const std::string& text) noexcept : kind(Kind::kText), text(text) {}
  constexpr OutputItem(double value) noexcept : kind(Kind::kReal64), real(value) {}
  constexpr OutputItem(std::int32_t value) noexcept : kind(Kind::kInt32), integer(value) {}

  Kind kind;
  std::string_view text;
  double real = 0;
  std::int32_t integer = 0;
};

// The console output's name in a diagnostic.
inline constexpr std::string_view kConsoleOutputName = "CONOUT$";

// The line being built. Each completed line is written to standard output at once,
// unbuffered, so nothing is left to flush at the end of the run; a line that cannot be
// written ends the run with message 38 on unit 6. With a capture string the lines are
// appended to it instead (for tests).
class ListWriter {
 public:
  explicit ListWriter(std::string* capture = nullptr) noexcept : capture_(capture) {}

  // One output statement: its items are laid out and its last line is ended; every
  // completed line has been handed on when this returns.
  void write(std::initializer_list<OutputItem> items);

 private:
  enum class Previous { kNone, kText, kNumber };

  std::size_t remaining() const noexcept { return kLineWidth - column_; }
  void begin_line() noexcept;
  void end_line();
  void place(char c) noexcept { line_[column_++] = c; }
  void place(std::string_view text) noexcept;
  void put_text(std::string_view text);
  void put_number(std::string_view field);

  std::string* capture_;
  char line_[kLineWidth];
  std::size_t column_ = 0;
  bool line_start_ = true;
  Previous previous_ = Previous::kNone;
};

// One output statement on standard output (unit 6).
void write_list(std::initializer_list<OutputItem> items);

// Lines a ListWriter captured (each ended by CR LF) on standard output, one write per line
// as write_list makes them, failing as it does.
void write_console_lines(std::string_view lines);

// Harnesses that run the program in process: the lines of write_list are appended to
// `sink` instead of going to standard output; nullptr goes back to standard output.
void capture_standard_output(std::string* sink) noexcept;

}  // namespace rerorev

#endif  // RERO_TEXTIO_OUTPUT_H_
