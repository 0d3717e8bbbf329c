/*
 * Turns curve text into a safe operating area: the shared curve parser splits and checks the
 * points, and their x and y columns are moved out as voltage and current.
 */
#include "formats/soa_file.h"

#include <utility>

#include "formats/curve_file.h"
#include "formats/whole_file.h"

namespace rerorev {

bool parse_soa(std::string_view text, const std::string& path, SafeOperatingArea* soa,
               std::string* error) {
  *soa = SafeOperatingArea();
  // Set after the reset and before the parse, so a failed parse leaves the name and no points.
  soa->name = path;
  const CurveNames names{"voltage", "current", "limit",
                         "a safe operating area needs at least two lines of a voltage and a "
                         "current"};
  CurvePoints points;
  if (!parse_curve(text, path, names, &points, error)) return false;
  soa->voltage_v = std::move(points.x);
  soa->current_a = std::move(points.y);
  return true;
}

bool read_soa_file(const std::string& path, SafeOperatingArea* soa, std::string* error) {
  std::string content;
  if (!read_whole_file(path, kMostSoaBytes, &content, error)) return false;
  return parse_soa(content, path, soa, error);
}

}  // namespace rerorev
