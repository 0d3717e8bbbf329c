// Independent passes over one table's rows run at once. Each task is a whole pass that
// keeps its own order (a running sum row by row, an extreme, the first row of a kind),
// so a figure has the bits of one thread whatever the number of threads: the threads
// only decide which passes overlap, never how one is computed.
#ifndef RERO_MODEL_TASK_LIST_H_
#define RERO_MODEL_TASK_LIST_H_

#include <cstddef>
#include <functional>
#include <vector>

namespace rerorev {

class TaskList {
 public:
  // `threads`: how many may run at once, the caller's among them (1: in order, on the
  // caller's thread).
  explicit TaskList(int threads) noexcept : threads_(threads < 1 ? 1 : threads) {}

  void add(std::function<void()> task) { tasks_.push_back(std::move(task)); }
  std::size_t size() const noexcept { return tasks_.size(); }

  // Runs every task added since the last run once and returns when all have ended. The
  // first exception, in the order the tasks were added, is rethrown here once all have
  // ended. Threads that cannot be started leave their tasks to the others.
  void run();

 private:
  int threads_;
  std::vector<std::function<void()>> tasks_;
};

// The threads worth starting for passes over `rows` rows: one below a table size where
// starting a thread costs more than its share of the passes saves.
int threads_for_rows(int threads, std::size_t rows) noexcept;

}  // namespace rerorev

#endif  // RERO_MODEL_TASK_LIST_H_
