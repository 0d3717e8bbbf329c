#include "model/task_list.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace rerorev {

namespace {

// About 0.1 ms of passes on one core: below it a thread's start costs as much.
constexpr std::size_t kLeastRowsForThreads = std::size_t{1} << 16;

}  // namespace

void TaskList::run() {
  std::vector<std::function<void()>> tasks;
  tasks.swap(tasks_);
  std::vector<std::exception_ptr> failures(tasks.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&]() noexcept {
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < tasks.size();) {
      try {
        tasks[k]();
      } catch (...) {
        failures[k] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  const std::size_t helpers =
      std::min(tasks.size(), static_cast<std::size_t>(threads_)) - (tasks.empty() ? 0 : 1);
  try {
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones there are run the tasks.
  } catch (const std::bad_alloc&) {
  }
  work();
  for (std::thread& thread : pool) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

int threads_for_rows(int threads, std::size_t rows) noexcept {
  return rows < kLeastRowsForThreads ? 1 : threads;
}

}  // namespace rerorev
