/*
 * Lays the items of one output statement out into console lines and hands each line on as it
 * fills. write_list builds a fresh ListWriter for the statement; its write turns numbers into
 * fixed-width fields, and put_text and put_number decide where blanks and line breaks go. end_line
 * then sends the line to the capture string or to standard output and resets the layout state. The
 * capture pointer is shared by write_list and write_console_lines, so it has to be set before the
 * output it is meant to collect.
 */
#include "textio/output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "platform/platform_file.h"
#include "textio/file_units.h"

namespace rerorev {

namespace {

// Writes `text` right-justified into `field`, the rest of the field blank.
template <std::size_t W>
void right_justify(std::array<char, W>& field, std::string_view text, std::size_t width) {
  // Requires width <= W. Columns past `width` stay blank, which is how a real in fixed form gets
  // five trailing blanks (19 of 24), and text longer than `width` loses its tail.
  field.fill(' ');
  std::size_t start = text.size() < width ? width - text.size() : 0;
  std::memcpy(field.data() + start, text.data(), std::min(text.size(), width));
}

}  // namespace

std::array<char, kReal64Width> format_real64(double value) noexcept {
  std::array<char, kReal64Width> field;
  if (std::isnan(value)) {
    right_justify(field, "NaN", kReal64Width);
    return field;
  }
  if (std::isinf(value)) {
    right_justify(field, value > 0 ? "Infinity" : "-Infinity", kReal64Width);
    return field;
  }
  // Also true for -0.0, so a zero is printed without a sign.
  if (value == 0) {
    right_justify(field, "0.000000000000000E+000", kReal64Width);
    return field;
  }

  // The count of integer digits s is taken from the magnitude rounded to 15 places.
  // The largest finite value has 309 integer digits.
  char text[400];
  double magnitude = std::fabs(value);
  auto rounded = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, 15);
  // The 16 taken off are the period and the 15 decimals. Rounding comes first because it can add a
  // digit: 0.0999999999999999 becomes 0.100000000000000 and so counts as 0.1.
  std::size_t integer_digits = static_cast<std::size_t>(rounded.ptr - text) - 16;
  int s;
  if (integer_digits > 1 || text[0] != '0') {
    s = static_cast<int>(integer_digits);
  } else {
    s = text[2] != '0' ? 0 : -1;  // 0.1 <= rounded < 1, or smaller
  }

  // Fixed form keeps 15 digits in all: 123456.789 has s = 6, hence 9 decimals, giving
  // 123456.789000000.
  if (s >= 0 && s <= 15) {
    auto fixed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 15 - s);
    char* end = fixed.ptr;
    // With no decimals to_chars writes no period, so it is added here: 999999999999998.5 gives
    // "999999999999998.".
    if (s == 15) *end++ = '.';
    right_justify(field, std::string_view(text, static_cast<std::size_t>(end - text)), 19);
    return field;
  }

  // Exponent form: 16 significant digits, a three-digit exponent with its sign.
  auto scientific =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 15);
  std::string_view digits(text, static_cast<std::size_t>(scientific.ptr - text));
  const std::size_t e = digits.find('e');
  std::string_view mantissa = digits.substr(0, e);
  // Skips the letter and the sign. to_chars writes at least two exponent digits, so -2.5e-7 leaves
  // "07", which the loop below pads to "007".
  std::string_view exponent = e < digits.size() ? digits.substr(e + 2) : std::string_view("0");
  const char exponent_sign = e < digits.size() ? digits[e + 1] : '+';
  char out[kReal64Width];
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n < sizeof out) out[n++] = c;
  };
  for (char c : mantissa) put(c);
  put('E');
  put(exponent_sign);
  for (std::size_t i = exponent.size(); i < 3; ++i) put('0');
  for (char c : exponent) put(c);
  right_justify(field, std::string_view(out, n), kReal64Width);
  return field;
}

std::array<char, kInt32Width> format_int32(std::int32_t value) noexcept {
  std::array<char, kInt32Width> field;
  char text[16];
  auto result = std::to_chars(text, text + sizeof text, value);
  right_justify(field, std::string_view(text, static_cast<std::size_t>(result.ptr - text)),
                kInt32Width);
  return field;
}

// line_start_ means that the line's leading blank is still owed. Clearing previous_ keeps a text
// that wraps after a number from getting a separating blank as well.
void ListWriter::begin_line() noexcept {
  column_ = 0;
  line_start_ = true;
  previous_ = Previous::kNone;
}

// The line and its CR LF are joined in one buffer so that they go out in a single write.
void ListWriter::end_line() {
  char out[kLineWidth + 2];
  std::memcpy(out, line_, column_);
  out[column_] = '\r';
  out[column_ + 1] = '\n';
  if (capture_ != nullptr) {
    capture_->append(out, column_ + 2);
  } else if (!platform_write_stdout(out, column_ + 2)) {
    raise_file_error(msg::kWriteError, kConsoleOutputUnit, kConsoleOutputName);
  }
  begin_line();
}

// Does no bounds check: callers must make sure that the text fits in remaining().
void ListWriter::place(std::string_view text) noexcept {
  std::memcpy(line_ + column_, text.data(), text.size());
  column_ += text.size();
}

void ListWriter::put_text(std::string_view text) {
  // Measured before any blank is placed. An 80-character text on a fresh line therefore passes as
  // fitting, takes the leading blank, and is split by the loop below into 79 characters and 1.
  const std::size_t available = remaining();
  if (line_start_ && text.size() <= available) {
    place(' ');
    line_start_ = false;
  }
  if (previous_ == Previous::kNumber && remaining() > 0) place(' ');
  // A text that does not fit moves to a new line whole; it is split only if it is too long for a
  // line of its own.
  if (text.size() > available && column_ > 0) end_line();
  while (text.size() > remaining()) {
    if (line_start_) {
      place(' ');
      line_start_ = false;
    }
    std::size_t part = remaining();
    place(text.substr(0, part));
    text.remove_prefix(part);
    end_line();
  }
  if (line_start_) {
    place(' ');
    line_start_ = false;
  }
  place(text);
  previous_ = Previous::kText;
}

// A number is never split, and it gets no line-start blank, since its field carries its own
// padding. At column 61 a 24-character real would need 85 columns, so it wraps.
void ListWriter::put_number(std::string_view field) {
  if (remaining() < field.size()) end_line();
  place(field);
  line_start_ = false;
  previous_ = Previous::kNumber;
}

void ListWriter::write(std::initializer_list<OutputItem> items) {
  begin_line();
  for (const OutputItem& item : items) {
    switch (item.kind) {
      case OutputItem::Kind::kText:
        put_text(item.text);
        break;
      case OutputItem::Kind::kReal64: {
        auto field = format_real64(item.real);
        put_number(std::string_view(field.data(), field.size()));
        break;
      }
      case OutputItem::Kind::kInt32: {
        auto field = format_int32(item.integer);
        put_number(std::string_view(field.data(), field.size()));
        break;
      }
    }
  }
  // Reached with an empty line only when there were no items; put_text places a blank even for an
  // empty text.
  if (column_ == 0 && line_start_) place(' ');
  end_line();
}

namespace {
std::string* g_output_capture = nullptr;
}  // namespace

// The string is borrowed, not owned, so it must outlive the capture.
void capture_standard_output(std::string* sink) noexcept {
  g_output_capture = sink;
}

void write_console_lines(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    // The CR LF stays with its line; a last piece without one is written as it stands.
    const std::size_t length = end == std::string_view::npos ? lines.size() : end + 2;
    if (g_output_capture != nullptr) {
      g_output_capture->append(lines.substr(0, length));
    } else if (!platform_write_stdout(lines.data(), length)) {
      raise_file_error(msg::kWriteError, kConsoleOutputUnit, kConsoleOutputName);
    }
    lines.remove_prefix(length);
  }
}

void write_list(std::initializer_list<OutputItem> items) {
  ListWriter writer(g_output_capture);
  writer.write(items);
}

}  // namespace rerorev
