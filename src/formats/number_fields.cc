#include "formats/number_fields.h"

#include <algorithm>
#include <cmath>

#include "formats/real_field.h"
#include "formats/shown_text.h"

namespace rerorev {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A line's fields: split at its first kind of separator of semicolon, comma and tab,
// else at runs of blanks; each trimmed, empty ones at the end left out.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  char separator = 0;
  for (char c : {';', ',', '\t'}) {
    if (line.find(c) != std::string_view::npos) {
      separator = c;
      break;
    }
  }
  if (separator == 0) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && blank(line[i])) ++i;
      const std::size_t start = i;
      while (i < line.size() && !blank(line[i])) ++i;
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
  }
  for (std::size_t at = 0;;) {
    const std::size_t end = std::min(line.find(separator, at), line.size());
    fields.push_back(trimmed(line.substr(at, end - at)));
    if (end == line.size()) break;
    at = end + 1;
  }
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

// Whether a field begins as a number does: a digit, after a sign and a point if any.
bool looks_numeric(std::string_view f) {
  std::size_t i = 0;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
  if (i < f.size() && f[i] == '.') ++i;
  return i < f.size() && f[i] >= '0' && f[i] <= '9';
}

}  // namespace

std::string quoted_field(std::string_view field) {
  return "'" + shown_text(field) + "'";
}

bool field_number(std::string_view field, double* value, std::string* reason) {
  if (!parse_real_field(field, DecimalMark::kPoint, value)) {
    *reason = quoted_field(field) + " is not a number";
    return false;
  }
  if (!std::isfinite(*value)) {
    *reason = quoted_field(field) + " is not a finite number";
    return false;
  }
  return true;
}

std::vector<NumberLine> number_lines(std::string_view text) {
  std::vector<NumberLine> lines;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Lines end with LF, CR LF or a CR alone.
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    const std::string_view line = trimmed(text.substr(at, end - at));
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++number;
    if (line.empty()) continue;
    NumberLine l;
    l.number = number;
    l.fields = fields_of(line);
    l.heading = std::none_of(l.fields.begin(), l.fields.end(), looks_numeric);
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace rerorev
