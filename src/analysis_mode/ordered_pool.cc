/*
 * Lets worker threads claim items in rising order while the caller's thread reports progress and
 * emits them strictly by index. One mutex guards the counters, flags and failures both sides
 * share; work, emit and progress run with it released. Workers sleep until the window has room,
 * the caller until an item starts or ends. With one worker no thread is made and everything runs
 * on the caller's.
 */
#include "analysis_mode/ordered_pool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace rerorev {

namespace {

// `left` counts the item about to start and those after it. With 8 threads, 4 workers and 5 items,
// item 2 has 3 left and gets 8 / 3 = 2; item 4 has 1 left and gets all 8.
int share_of(int total_threads, int workers, std::size_t left) {
  const std::size_t beside = std::min(static_cast<std::size_t>(workers), left);
  return std::max(1, total_threads / static_cast<int>(std::max<std::size_t>(beside, 1)));
}

}  // namespace

void run_in_order(std::size_t count, int workers, int total_threads, std::size_t ahead,
                  const std::function<void(std::size_t, int)>& work,
                  const std::function<void(std::size_t)>& emit,
                  const std::function<void(const PoolProgress&)>& progress) {
  // Must come before the clamp, whose upper bound would fall below its lower one.
  if (count == 0) return;
  workers = static_cast<int>(
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)), 1, count));
  total_threads = std::max(total_threads, 1);
  // A window of 0 would let no worker start, and the caller would wait forever.
  ahead = std::max(ahead, static_cast<std::size_t>(workers));
  PoolProgress state;
  state.total = count;
  if (workers == 1) {
    for (std::size_t i = 0; i < count; ++i) {
      state.current = i;
      if (progress) progress(state);
      work(i, share_of(total_threads, 1, count - i));
      ++state.done;
      if (progress) progress(state);
      emit(i);
    }
    return;
  }

  std::mutex mutex;
  std::condition_variable wake_workers;
  std::condition_variable wake_caller;
  std::size_t next = 0;
  std::size_t emitted = 0;
  bool stop = false;
  bool changed = false;
  std::vector<char> done(count, 0);
  std::vector<std::exception_ptr> failures(count);

  auto worker = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake_workers.wait(lock, [&] { return stop || next >= count || next < emitted + ahead; });
      if (stop || next >= count) return;
      const std::size_t i = next++;
      const int threads = share_of(total_threads, workers, count - i);
      state.current = i;
      changed = true;
      wake_caller.notify_one();
      lock.unlock();
      std::exception_ptr failure;
      try {
        work(i, threads);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      // Items before i were claimed earlier and still finish, so the caller does reach this
      // failure's turn.
      if (failure) {
        failures[i] = failure;
        stop = true;  // nothing new starts; what runs finishes
        wake_workers.notify_all();
      }
      done[i] = 1;
      ++state.done;
      changed = true;
      wake_caller.notify_one();
    }
  };

  std::vector<std::thread> threads;
  // Stops and joins the workers however the caller's loop ends.
  struct Joiner {
    std::vector<std::thread>* threads;
    std::mutex* mutex;
    bool* stop;
    std::condition_variable* wake;
    // Needs `lock` below released first, which its later declaration ensures during unwinding;
    // otherwise this would deadlock.
    ~Joiner() {
      {
        std::lock_guard<std::mutex> lock(*mutex);
        *stop = true;
      }
      wake->notify_all();
      for (std::thread& t : *threads) t.join();
    }
  } joiner{&threads, &mutex, &stop, &wake_workers};
  threads.reserve(static_cast<std::size_t>(workers));
  for (int w = 0; w < workers; ++w) threads.emplace_back(worker);

  std::unique_lock<std::mutex> lock(mutex);
  while (emitted < count) {
    wake_caller.wait(lock, [&] { return done[emitted] || changed; });
    if (changed) {
      // Cleared even without a progress callback, or the wait above would keep returning at once.
      changed = false;
      if (progress) {
        const PoolProgress now = state;
        lock.unlock();
        progress(now);
        lock.lock();
      }
    }
    if (!done[emitted]) continue;
    if (failures[emitted]) {
      const std::exception_ptr failure = failures[emitted];
      lock.unlock();
      std::rethrow_exception(failure);  // the joiner stops the workers first
    }
    lock.unlock();
    emit(emitted);
    lock.lock();
    // Raised only after emit returns, so an item being emitted still fills its place in the
    // window.
    ++emitted;
    wake_workers.notify_all();
  }
}

}  // namespace rerorev
