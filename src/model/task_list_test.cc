#include "model/task_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace rerorev {
namespace {

// Every task runs exactly once whatever the threads, and one thread runs them in order on
// the caller's own.
TEST(TaskList, EveryTaskOnceOnAnyThreadCount) {
  for (const int threads : {1, 3, 16, 200}) {
    std::vector<std::atomic<int>> runs(100);
    std::vector<std::size_t> order;
    std::atomic<bool> off_the_caller{false};
    const std::thread::id caller = std::this_thread::get_id();
    TaskList tasks(threads);
    for (std::size_t k = 0; k < runs.size(); ++k) {
      tasks.add([&, k] {
        runs[k].fetch_add(1);
        if (std::this_thread::get_id() != caller) off_the_caller = true;
        if (threads == 1) order.push_back(k);
      });
    }
    tasks.run();
    for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k], 1) << threads << " " << k;
    if (threads == 1) {
      EXPECT_FALSE(off_the_caller);
      ASSERT_EQ(order.size(), runs.size());
      for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], k);
    }
    // The list is empty again: a second run runs nothing.
    tasks.run();
    for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k], 1) << threads << " " << k;
  }
}

// A task that throws does not stop the others; the first in the order added is rethrown
// once all have ended.
TEST(TaskList, FirstFailureInOrderAfterAllEnded) {
  for (const int threads : {1, 4}) {
    std::atomic<int> ran{0};
    TaskList tasks(threads);
    for (int k = 0; k < 20; ++k) {
      tasks.add([&ran, k] {
        ran.fetch_add(1);
        if (k == 7 || k == 13) throw std::runtime_error("task " + std::to_string(k));
      });
    }
    try {
      tasks.run();
      ADD_FAILURE() << "nothing thrown on " << threads << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "task 7");
    }
    EXPECT_EQ(ran, 20);
  }
}

TEST(TaskList, ThreadsOnlyForLargeTables) {
  EXPECT_EQ(threads_for_rows(8, 4000), 1);
  EXPECT_EQ(threads_for_rows(8, 10'000'000), 8);
  EXPECT_EQ(threads_for_rows(1, 10'000'000), 1);
}

}  // namespace
}  // namespace rerorev
