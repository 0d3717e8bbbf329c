// How many threads the analysis mode's table reading uses by default: as many as there
// are processors the process may run on.
#ifndef RERO_PLATFORM_PROCESSORS_H_
#define RERO_PLATFORM_PROCESSORS_H_

namespace rerorev {

// The processors this process may run on (its affinity, where the system has one), at
// least 1.
int available_processors() noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_PROCESSORS_H_
