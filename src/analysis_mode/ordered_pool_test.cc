#include "analysis_mode/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rerorev {
namespace {

// Items that finish out of order (later ones sooner) still come out in order, never more
// than `ahead` started and not yet emitted, on every worker count.
TEST(OrderedPool, EmitsInOrderWithinTheWindow) {
  for (int workers : {1, 2, 4, 9}) {
    constexpr std::size_t kCount = 40;
    constexpr std::size_t kAhead = 5;
    std::atomic<std::size_t> started{0};
    std::atomic<std::size_t> emitted_count{0};
    std::atomic<std::size_t> widest{0};
    std::vector<std::size_t> emitted;
    run_in_order(
        kCount, workers, 8, kAhead,
        [&](std::size_t i, int) {
          const std::size_t open = ++started - emitted_count.load();
          std::size_t seen = widest.load();
          while (open > seen && !widest.compare_exchange_weak(seen, open)) {
          }
          std::this_thread::sleep_for(std::chrono::microseconds(50 * ((kCount - i) % 7)));
        },
        [&](std::size_t i) {
          emitted.push_back(i);
          ++emitted_count;
        });
    ASSERT_EQ(emitted.size(), kCount) << workers;
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(emitted[i], i) << workers;
    EXPECT_LE(widest.load(), std::max<std::size_t>(kAhead, static_cast<std::size_t>(workers)))
        << workers;
  }
}

// The threads an item may use: the total over the items running beside it.
TEST(OrderedPool, SharesTheThreadsBetweenTheItemsInFlight) {
  struct Case {
    std::size_t count;
    int workers;
    int total;
    std::vector<int> shares;
  };
  const Case cases[] = {
      {1, 8, 8, {8}},              // one large table: every thread
      {3, 1, 6, {6, 6, 6}},        // in sequence, each gets all
      {5, 4, 8, {2, 2, 2, 4, 8}},  // more as fewer are left to start
      {4, 8, 8, {2, 2, 4, 8}},     // fewer tables than threads
      {3, 4, 2, {1, 1, 2}},        // never below one
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    std::vector<int> shares(c.count, 0);
    run_in_order(
        c.count, c.workers, c.total, c.count,
        [&](std::size_t i, int threads) {
          std::lock_guard<std::mutex> lock(mutex);
          shares[i] = threads;
        },
        [](std::size_t) {});
    EXPECT_EQ(shares, c.shares) << c.count << " items on " << c.workers;
  }
}

// A failing item: the ones before it are emitted, then its exception; nothing after it.
TEST(OrderedPool, ThrowsAFailureInItsTurn) {
  for (int workers : {1, 3}) {
    std::vector<std::size_t> emitted;
    EXPECT_THROW(run_in_order(
                     20, workers, 3, 4,
                     [](std::size_t i, int) {
                       if (i == 6) throw std::runtime_error("six");
                     },
                     [&](std::size_t i) { emitted.push_back(i); }),
                 std::runtime_error);
    EXPECT_EQ(emitted, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5})) << workers;
  }
}

}  // namespace
}  // namespace rerorev
