// Deskew: the current probes' delay against the voltage probes taken out of the table
// before anything else is computed, as an oscilloscope's deskew does.
#ifndef RERO_MODEL_DESKEW_H_
#define RERO_MODEL_DESKEW_H_

#include <span>

#include "model/waveforms.h"

namespace rerorev {

// Moves a column later in time by `seconds` (earlier when negative): each row's new value
// is the old column at time[k] - seconds, by linear interpolation between the two rows
// around that time. A time before the first row takes the first row's value, one after
// the last row the last row's value. The time column should ascend; the work is in place,
// one pass, no allocation. Does nothing for 0 seconds, a non-finite shift or fewer than
// two rows.
void shift_in_time(std::span<const double> time, std::span<double> column, double seconds) noexcept;

// Shifts the three current columns (AID1, AID2, AILOAD) by `seconds`.
void deskew_currents(Waveforms& w, double seconds) noexcept;

}  // namespace rerorev

#endif  // RERO_MODEL_DESKEW_H_
