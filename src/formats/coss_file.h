// An output capacitance file (--coss FILE.csv): a datasheet's Coss curve as two columns, the
// drain-source voltage in V and the capacitance, one point a line, voltages rising; the
// layout as for any curve file (formats/curve_file.h). The capacitance is in farads, or in
// the unit the last heading line names for its second column: "V,pF", "Vds (V),Coss (pF)",
// "U [V];C [nF]" (fF, pF, nF, uF or µF, F).
#ifndef RERO_FORMATS_COSS_FILE_H_
#define RERO_FORMATS_COSS_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "model/output_capacitance.h"

namespace rerorev {

// The largest file accepted: a datasheet's curve has tens of points.
inline constexpr std::size_t kMostCossBytes = std::size_t{1} << 20;

// A capacitance written without a unit from here up is taken for one in pF or nF whose
// unit was left out: no switch's output capacitance comes near a millifarad.
inline constexpr double kMostUnitlessCossF = 1e-3;

// The curve of `text`, named `path` (its name, and the start of every message). False with
// a message naming the line and the value: as for any curve file, and a capacitance of
// 1 mF or more without a unit (a curve in pF written without its heading), an unknown
// unit in the heading.
bool parse_coss(std::string_view text, const std::string& path, OutputCapacitance* coss,
                std::string* error);

// Reads the file at `path` (opened once; a pipe will do) and parses it.
bool read_coss_file(const std::string& path, OutputCapacitance* coss, std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_COSS_FILE_H_
