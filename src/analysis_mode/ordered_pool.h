// Many tables on a few threads, their output in the order given: workers take the next
// item while the caller's thread hands each finished one on in order.
#ifndef RERO_ANALYSIS_MODE_ORDERED_POOL_H_
#define RERO_ANALYSIS_MODE_ORDERED_POOL_H_

#include <cstddef>
#include <functional>

namespace rerorev {

struct PoolProgress {
  std::size_t done = 0;  // items finished, in any order
  std::size_t total = 0;
  std::size_t current = 0;  // the item most recently started
};

// Runs `work(i, threads)` for every i below `count` on `workers` threads and calls
// `emit(i)` on the caller's thread for i = 0, 1, ... as soon as item i and every item
// before it are done. A worker starts item i only while i < emitted + `ahead`, so at most
// `ahead` items are started and not yet emitted: what they hold is bounded by that, not
// by `count`. `threads` is the share of `total_threads` an item may use itself:
// total_threads over the items that can run beside it (the workers, or fewer near the
// end), at least 1. `progress`, when given, is called on the caller's thread whenever an item
// starts or ends. An exception from `work` is thrown again on the caller's thread when its item's
// turn comes, after the workers have stopped.
void run_in_order(std::size_t count, int workers, int total_threads, std::size_t ahead,
                  const std::function<void(std::size_t, int)>& work,
                  const std::function<void(std::size_t)>& emit,
                  const std::function<void(const PoolProgress&)>& progress = {});

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_ORDERED_POOL_H_
