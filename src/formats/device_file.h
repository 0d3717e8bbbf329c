// A device file (--device): one switch's datasheet as the open transistor database's JSON
// files hold it. The fields read, all under the top-level object:
//   name                      the device's name
//   c_oss[0].graph_v_c        the output capacitance: [[V...], [F...]]
//   switch.t_j_max            the largest junction temperature, °C
//   switch.thermal_foster     r_th_vector (K/W) with tau_vector (s) or c_th_vector (J/K),
//                             and graph_t_rthjc, the step response: [[s...], [K/W...]]
//   switch.channel[]          graph_v_i: [[V...], [A...]] at t_j (°C) and v_g (V)
//   switch.e_on[], e_off[]    datasets of dataset_type "graph_i_e": graph_i_e [[A...], [J...]]
//                             at v_supply (V), t_j (°C), r_g (Ω); other types are passed by
//   switch.soa[]              graph_i_v: [[V...], [A...]] for time_pulse (s; null: DC)
// Every other field is passed by. A curve's first row is its abscissa, which must rise
// point by point; a safe operating area's outline may close with the vertical edge at the
// switch's largest voltage (points after the highest voltage, their current falling),
// which the area's end stands for and is left out.
//
// When the step response is given and the element vectors depart from it by more than 5 %
// at a point of it, the network used is one fitted to the step response (the vectors are
// often a coarse fit of the long times only).
#ifndef RERO_FORMATS_DEVICE_FILE_H_
#define RERO_FORMATS_DEVICE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "model/device.h"

namespace rerorev {

inline constexpr std::size_t kMostDeviceBytes = std::size_t{16} << 20;

// False with a message naming `path` for a text that is not JSON or not a device's object.
// A part that is faulty keeps its message in its `error` ("D.json: switch.soa[1].graph_i_v:
// ..."), for the caller to report where it uses the part.
bool parse_device(std::string_view text, const std::string& path, Device* device,
                  std::string* error);

// Reads the file at `path` (opened once; a pipe will do) and parses it.
bool read_device_file(const std::string& path, Device* device, std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_DEVICE_FILE_H_
