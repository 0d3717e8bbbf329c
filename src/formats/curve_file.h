// A datasheet's curve as a file: two columns, one point a line, the first column rising,
// both above 0 (the curve is read off log-log axes). The fields are separated by a
// semicolon, a comma, a tab or blanks (the first of these a line holds); heading lines of
// words before the first point (names, units such as "V,A") and blank lines are skipped;
// numbers are plain decimals (1.5, 2e-3, +10). The safe operating area (--soa) and the
// output capacitance (--coss) are read so.
#ifndef RERO_FORMATS_CURVE_FILE_H_
#define RERO_FORMATS_CURVE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rerorev {

// What the columns are, for the messages: "voltage", "current", "limit" give
// "each line holds two, a voltage and a current", "(the limit is read on log-log axes)";
// `needs` ends the message for a file of fewer than two points, "a safe operating area
// needs at least two lines of a voltage and a current".
struct CurveNames {
  const char* x = "";
  const char* y = "";
  const char* curve = "";
  const char* needs = "";
};

struct CurvePoints {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<std::size_t> lines;  // each point's line in the file, from 1
  // The fields of the last heading line before the first point (none without one): where
  // a file states its units.
  std::vector<std::string> heading;
};

// The points of `text`, named `path` (the start of every message). False with a message
// naming the line and the value: a third column, a value that is not a number, a value
// not above 0, a first column not above the one before, fewer than two points.
bool parse_curve(std::string_view text, const std::string& path, const CurveNames& names,
                 CurvePoints* points, std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_CURVE_FILE_H_
