/*
 * Turns the text of a two-column curve, voltage against capacitance, into an OutputCapacitance in
 * farads. The general curve parser supplies the points; the code here finds the unit in the
 * heading, scales the capacitances and refuses units or magnitudes that would be misread. Failures
 * come back as false with a message that starts with the path.
 */
#include "formats/coss_file.h"

#include <stdexcept>
#include <utility>

#include "formats/curve_file.h"
#include "formats/shown_text.h"
#include "formats/whole_file.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

// The unit a heading's field names: what its brackets hold, else its last word.
std::string_view unit_of(std::string_view field) {
  // "Coss (pF)" and "Coss pF" both give "pF". A bracket that is never closed takes the rest of the
  // field.
  const std::size_t open = field.find_first_of("([");
  if (open != std::string_view::npos) {
    const std::size_t close = field.find_first_of(")]", open);
    field = field.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
  }
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  // This applies to bracketed text too: "(in pF)" gives "pF".
  const std::size_t blank = field.rfind(' ');
  return blank == std::string_view::npos ? field : field.substr(blank + 1);
}

// The scale of a capacitance unit; 0 for a word that is no such unit.
double farads_per(std::string_view unit) {
  struct Unit {
    std::string_view name;
    double scale;
  };
  // The micro prefix is listed in both its UTF-8 forms, the micro sign and the Greek mu. Their
  // literals are split before the F because F is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  constexpr Unit kUnits[] = {{"F", 1.0},
                             {"fF", 1e-15},
                             {"pF", 1e-12},
                             {"nF", 1e-9},
                             {"uF", 1e-6},
                             {"\xC2\xB5"
                              "F",
                              1e-6},
                             {"\xCE\xBC"
                              "F",
                              1e-6}};
  for (const Unit& u : kUnits) {
    if (unit == u.name) return u.scale;
  }
  return 0.0;
}

}  // namespace

// The result is reset first, so a refused text leaves a default OutputCapacitance behind, not the
// caller's earlier one.
bool parse_coss(std::string_view text, const std::string& path, OutputCapacitance* coss,
                std::string* error) {
  *coss = OutputCapacitance();
  const CurveNames names{"voltage", "capacitance", "curve",
                         "an output capacitance curve needs at least two lines of a voltage "
                         "and a capacitance"};
  CurvePoints points;
  if (!parse_curve(text, path, names, &points, error)) return false;
  double scale = 1.0;
  bool stated = false;
  if (points.heading.size() == 2) {
    const std::string_view unit = unit_of(points.heading[1]);
    scale = farads_per(unit);
    stated = scale > 0.0;
    // An unknown word with an F in it, such as "mF", is taken for a unit and refused; one without,
    // such as "Coss", counts as no unit stated.
    if (!stated && unit.find('F') != std::string_view::npos) {
      *error = path + ": the heading's unit '" + shown_text(unit) +
               "' is not a capacitance's (fF, pF, nF, uF, F)";
      return false;
    }
    // farads_per gave 0 for the unknown word, which would turn every capacitance into 0.
    if (!stated) scale = 1.0;
  }
  for (std::size_t k = 0; k < points.y.size(); ++k) {
    // Without a stated unit the values count as farads, so one at or above the limit is refused
    // with its line number. Under a pF heading, 150 passes and becomes 150e-12.
    if (!stated && points.y[k] >= kMostUnitlessCossF) {
      *error = path + ":" + std::to_string(points.lines[k]) + ": the capacitance " +
               shortest_text(points.y[k]) +
               " reads as farads: a heading line names the unit of a curve in pF (V,pF)";
      return false;
    }
    points.y[k] *= scale;
  }
  try {
    *coss = OutputCapacitance::curve(std::move(points.x), std::move(points.y));
  } catch (const std::invalid_argument& e) {
    *error = path + ": " + e.what();
    return false;
  }
  coss->set_name(path);
  return true;
}

// When the file cannot be read, the caller's coss stays untouched; the reset happens only once
// parsing starts.
bool read_coss_file(const std::string& path, OutputCapacitance* coss, std::string* error) {
  std::string content;
  if (!read_whole_file(path, kMostCossBytes, &content, error)) return false;
  return parse_coss(content, path, coss, error);
}

}  // namespace rerorev
