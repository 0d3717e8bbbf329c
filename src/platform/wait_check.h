// A caller's say while a read waits on a pipe or a FIFO. A host that has signals of its own
// to answer (an interpreter whose control-C must stop a read from a FIFO that no program
// writes to) sets a check; an open or a read that would wait then waits in slices of at
// most 100 ms and asks the check after each. Without a check, opens and reads wait as the
// system makes them (the analysis mode's control-C ends the process).
#ifndef RERO_PLATFORM_WAIT_CHECK_H_
#define RERO_PLATFORM_WAIT_CHECK_H_

#include "platform/platform_file.h"

namespace rerorev {

// True: the wait is given up, and the open or the read fails with kWaitAbandoned.
using WaitCheck = bool (*)();

// The check of every thread's waits; nullptr for none.
void set_wait_check(WaitCheck check) noexcept;
WaitCheck wait_check() noexcept;

// The reason an abandoned open gives, and the errno of an abandoned read.
inline constexpr char kWaitAbandoned[] = "the wait for the file was interrupted";

// The longest a wait lasts before the check is asked again.
inline constexpr int kWaitSliceMilliseconds = 100;

// With a check set, whether `file` has bytes to read or its writers are gone, waiting in
// slices; false when the check gave the wait up. True at once without a check, or for a
// file that does not wait (opened without O_NONBLOCK: its reads wait as the system makes
// them).
bool wait_until_readable(FileHandle file) noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_WAIT_CHECK_H_
