// A safe operating area file (--soa): a datasheet's limit curve as two columns, the drain
// voltage in V and the largest forward current in A, one point a line, voltages rising;
// the layout as for any curve file (formats/curve_file.h): fields separated by a
// semicolon, a comma, a tab or blanks, heading lines of words before the first point
// (names, units such as "V,A") and blank lines skipped, plain decimals (1.5, 2e-3, +10).
#ifndef RERO_FORMATS_SOA_FILE_H_
#define RERO_FORMATS_SOA_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "model/safe_operating_area.h"

namespace rerorev {

// The largest file accepted: a datasheet's curve has tens of points.
inline constexpr std::size_t kMostSoaBytes = std::size_t{1} << 20;

// The points of `text`, named `path` (the area's name, and the start of every message).
// False with a message naming the line and the value: a third column, a value that is
// not a number, a voltage or a current not above 0 (the curve lives on log-log axes), a
// voltage not above the one before, fewer than two points.
bool parse_soa(std::string_view text, const std::string& path, SafeOperatingArea* soa,
               std::string* error);

// Reads the file at `path` (opened once; a pipe will do) and parses it.
bool read_soa_file(const std::string& path, SafeOperatingArea* soa, std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_SOA_FILE_H_
