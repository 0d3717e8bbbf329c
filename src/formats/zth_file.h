// A thermal network file (--zth): a datasheet's table of the junction-to-case network, one
// element a line, two columns: a Foster network's resistance in K/W and time constant in s
// ("R_K_per_W,tau_s"), or, when the heading's second column names a heat capacity (it
// begins with C, as "C_J_per_K"), a Cauer ladder's resistance in K/W and heat capacity in
// J/K from the junction outwards, which becomes its Foster network. Fields, headings and
// numbers as in a safe operating area file (formats/number_fields.h).
#ifndef RERO_FORMATS_ZTH_FILE_H_
#define RERO_FORMATS_ZTH_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "model/thermal_network.h"

namespace rerorev {

inline constexpr std::size_t kMostZthBytes = std::size_t{1} << 20;

// The network of `text`, named `path`; `cauer` (when given) tells which kind the file held.
// False with a message naming the line and the value: a row that is not two numbers, a
// negative resistance or time constant, a Cauer value not above 0, no row at all.
bool parse_zth(std::string_view text, const std::string& path, FosterNetwork* network,
               std::string* error, bool* cauer = nullptr);

// Reads the file at `path` (opened once; a pipe will do) and parses it.
bool read_zth_file(const std::string& path, FosterNetwork* network, std::string* error,
                   bool* cauer = nullptr);

}  // namespace rerorev

#endif  // RERO_FORMATS_ZTH_FILE_H_
