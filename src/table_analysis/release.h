// A large table's columns let go on several threads. Freeing a column of many megabytes
// clears its pages one by one on the freeing thread, a pass over the memory as long as a
// pass over the rows; the threads give back slices of every column side by side first,
// then the emptied blocks are freed.
#ifndef RERO_TABLE_ANALYSIS_RELEASE_H_
#define RERO_TABLE_ANALYSIS_RELEASE_H_

#include "model/waveforms.h"

namespace rerorev {

// Leaves `w` empty. `threads`: the table's share of the run's threads (0: one per
// processor); a small table is freed on the caller's thread alone.
void release_waveforms(Waveforms* w, int threads) noexcept;

}  // namespace rerorev

#endif  // RERO_TABLE_ANALYSIS_RELEASE_H_
