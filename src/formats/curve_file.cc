#include "formats/curve_file.h"

#include <cmath>

#include "formats/real_field.h"
#include "formats/shown_text.h"
#include "formats/utf16.h"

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

std::string quoted(std::string_view field) {
  return "'" + shown_text(field) + "'";
}

// A field as a finite number, by the delimited reader's rule; false with the reason.
bool number_of(std::string_view field, double* value, std::string* reason) {
  if (!parse_real_field(field, DecimalMark::kPoint, value)) {
    *reason = quoted(field) + " is not a number";
    return false;
  }
  if (!std::isfinite(*value)) {
    *reason = quoted(field) + " is not a finite number";
    return false;
  }
  return true;
}

std::string two_columns(const CurveNames& names) {
  return std::string(": each line holds two, a ") + names.x + " and a " + names.y;
}

}  // namespace

bool parse_curve(std::string_view text, const std::string& path, const CurveNames& names,
                 CurvePoints* points, std::string* error) {
  *points = CurvePoints();
  if (looks_utf16(text)) {
    *error = path + ": UTF-16 text: a curve's file is read as UTF-8 or ASCII text";
    return false;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t line_number = 0;
  std::size_t previous_line = 0;
  std::string_view previous_x;
  for (std::size_t at = 0; at < text.size();) {
    // Lines end with LF, CR LF or a CR alone.
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    const std::string_view line = trimmed(text.substr(at, end - at));
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++line_number;
    if (line.empty()) continue;
    const std::vector<std::string_view> fields = fields_of(line);
    const std::string where = path + ":" + std::to_string(line_number) + ": ";
    bool numbers = false;
    for (std::string_view f : fields) numbers = numbers || looks_numeric(f);
    if (!numbers && points->x.empty()) {  // a heading: names, units
      points->heading.assign(fields.begin(), fields.end());
      continue;
    }
    if (fields.size() > 2) {
      *error = where + "a third column (" + quoted(fields[2]) + ")" + two_columns(names);
      return false;
    }
    if (fields.size() < 2) {
      *error = where + (fields.empty() ? "no value" : "one value (" + quoted(fields[0]) + ")") +
               two_columns(names);
      return false;
    }
    double values[2] = {};
    const char* const column[2] = {names.x, names.y};
    for (int k = 0; k < 2; ++k) {
      std::string reason;
      if (fields[k].empty()) {
        *error = where + "the " + column[k] + " is missing" + two_columns(names);
        return false;
      }
      if (!number_of(fields[k], &values[k], &reason)) {
        *error = where + reason;
        return false;
      }
      if (!(values[k] > 0)) {
        *error = where + "the " + column[k] + " " + quoted(fields[k]) + " is not above 0 (the " +
                 names.curve + " is read on log-log axes)";
        return false;
      }
    }
    if (!points->x.empty() && !(values[0] > points->x.back())) {
      *error = where + "the " + names.x + " " + quoted(fields[0]) + " is not above " +
               quoted(previous_x) + " on line " + std::to_string(previous_line) +
               ": the points go from the lowest " + names.x + " up";
      return false;
    }
    points->x.push_back(values[0]);
    points->y.push_back(values[1]);
    points->lines.push_back(line_number);
    previous_x = fields[0];
    previous_line = line_number;
  }
  if (points->x.size() < 2) {
    *error = path +
             (points->x.empty() ? ": the file holds no points" : ": the file holds one point") +
             ": " + names.needs;
    return false;
  }
  return true;
}

}  // namespace rerorev
