/*
 * Turns the text of a two-column curve into points, stopping at the first mistake with a message.
 * number_lines parts the text into numbered lines of fields; parse_curve keeps the last heading,
 * then takes each later line through checks on field count, number, sign and order before storing
 * it. Both columns and the line numbers grow together, so one index serves all three vectors.
 */
#include "formats/curve_file.h"

#include <cmath>

#include "formats/number_fields.h"
#include "formats/utf16.h"

namespace rerorev {

namespace {

std::string two_columns(const CurveNames& names) {
  return std::string(": each line holds two, a ") + names.x + " and a " + names.y;
}

}  // namespace

// On failure the points accepted before the bad line stay in `points`, so a caller must go by the
// return value.
bool parse_curve(std::string_view text, const std::string& path, const CurveNames& names,
                 CurvePoints* points, std::string* error) {
  *points = CurvePoints();
  if (looks_utf16(text)) {
    *error = path + ": UTF-16 text: a curve's file is read as UTF-8 or ASCII text";
    return false;
  }
  std::size_t previous_line = 0;
  std::string_view previous_x;
  for (const NumberLine& l : number_lines(text)) {
    const std::vector<std::string_view>& fields = l.fields;
    const std::size_t line_number = l.number;
    const std::string where = path + ":" + std::to_string(line_number) + ": ";
    // Applies only before the first point; a heading line further down goes through the checks
    // below as data.
    if (l.heading && points->x.empty()) {  // a heading: names, units
      points->heading.assign(fields.begin(), fields.end());
      continue;
    }
    if (fields.size() > 2) {
      *error = where + "a third column (" + quoted_field(fields[2]) + ")" + two_columns(names);
      return false;
    }
    if (fields.size() < 2) {
      *error = where +
               (fields.empty() ? "no value" : "one value (" + quoted_field(fields[0]) + ")") +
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
      if (!field_number(fields[k], &values[k], &reason)) {
        *error = where + reason;
        return false;
      }
      // The negated test also refuses NaN, for which > is false.
      if (!(values[k] > 0)) {
        *error = where + "the " + column[k] + " " + quoted_field(fields[k]) +
                 " is not above 0 (the " + names.curve + " is read on log-log axes)";
        return false;
      }
    }
    if (!points->x.empty() && !(values[0] > points->x.back())) {
      *error = where + "the " + names.x + " " + quoted_field(fields[0]) + " is not above " +
               quoted_field(previous_x) + " on line " + std::to_string(previous_line) +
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
