// The control file's records, as both shells read them: record 1 is the table's name as a
// fixed-width text field; then seven reads of one value each: the window start and the
// columns of the switch-node voltage, the high-side drain voltage, the two switch currents,
// the load voltage and the load current. Blank records are passed over by the value
// reader, so they shift every later item down one line. A failed read is raised.
#ifndef RERO_TEXTIO_CONTROL_VALUES_H_
#define RERO_TEXTIO_CONTROL_VALUES_H_

#include <cstddef>
#include <cstdint>

namespace rerorev {

// The unit numbers of the control file and of the waveform table, and the width of the
// table's name (and of the console run's reply to its closing prompt).
inline constexpr int kControlUnit = 81;
inline constexpr int kTableUnit = 192;
inline constexpr std::size_t kNameWidth = 68;

struct ControlTargets {
  char* table_name;
  std::size_t name_width;
  double* window_start;
  std::int32_t* columns[6];  // vm, vdhi, id1, id2, vload, iload
};

// Reads the control records from the connected `unit`.
void read_control_values(int unit, const ControlTargets& targets);

}  // namespace rerorev

#endif  // RERO_TEXTIO_CONTROL_VALUES_H_
