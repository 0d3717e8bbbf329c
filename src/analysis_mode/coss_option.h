// --coss: the switches' output capacitance, for the breakdown's channel energies.
//   --coss 150p                  a constant for both switches (150p, 150pF, 1.5e-10)
//   --coss coss.csv              a datasheet's curve for both (formats/coss_file.h)
//   --coss low=150p,high=c.csv   one for each switch; both must be named
// A value is a number with an SI prefix and an optional F; anything else names a file.
#ifndef RERO_ANALYSIS_MODE_COSS_OPTION_H_
#define RERO_ANALYSIS_MODE_COSS_OPTION_H_

#include <string>
#include <string_view>
#include <vector>

#include "model/output_capacitance.h"

namespace rerorev {

// The two switches' capacitances as the command line names them, not yet read.
struct CossChoice {
  bool given = false;
  std::string low;  // a value or a file name
  std::string high;
};

// False with a message (a usage error) for a form that names one switch only, or twice.
bool parse_coss_choice(std::string_view text, CossChoice* choice, std::string* error);

// The capacitances: values taken, files read (one file named for both is read once).
// False with a message naming the option and the value, or the file and its line: a
// negative or non-finite value, a file that cannot be read or holds no curve.
bool load_coss(const CossChoice& choice, OutputCapacitance* low, OutputCapacitance* high,
               std::string* error);

// The curve files the choice names (none for values), each once: inputs of the run, which
// no output may replace.
std::vector<std::string> coss_files(const CossChoice& choice);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_COSS_OPTION_H_
