// What the threads of a parallel read wait on: a barrier whose completion step runs on the
// last thread to arrive before any goes on, and a gate that lets waiting threads start.
// Built on a mutex and a condition variable, whose waiting behaves alike on every platform
// the program is built for (the standard library's atomic waits do not, on every one).
#ifndef RERO_FORMATS_PHASE_BARRIER_H_
#define RERO_FORMATS_PHASE_BARRIER_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace rerorev {

template <class Completion>
class PhaseBarrier {
 public:
  PhaseBarrier(int participants, Completion completion)
      : participants_(participants), completion_(completion) {}
  PhaseBarrier(const PhaseBarrier&) = delete;
  PhaseBarrier& operator=(const PhaseBarrier&) = delete;

  void arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t phase = phase_;
    if (++arrived_ == participants_) {
      completion_();
      arrived_ = 0;
      ++phase_;
      lock.unlock();
      changed_.notify_all();
      return;
    }
    changed_.wait(lock, [&] { return phase_ != phase; });
  }

 private:
  const int participants_;
  Completion completion_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  std::uint64_t phase_ = 0;
};

class StartGate {
 public:
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

}  // namespace rerorev

#endif  // RERO_FORMATS_PHASE_BARRIER_H_
