// Work that may crash or hang, done in a child process so that its failure is a value of
// the caller's and never the end of the calling process: a library that reads a damaged
// file (HDF5's faults on some damaged object headers) runs in the child, which sends its
// answer back through a pipe; the parent reads exactly the bytes it expects and no more,
// within a time limit. A child that dies by a signal, stops short or falls silent becomes
// a failure text.
//
// The child is a fork of the caller, without exec: it sees the caller's memory as it was
// (a mapped file's bytes are shared, never copied), and it must touch only what the
// caller's other threads were not using at the fork (the C library readies its allocator
// and its dynamic loader's lock in the child, so the child may load a library; a library
// the caller only ever calls from children holds no lock of theirs).
// Its output goes to /dev/null. It closes every file descriptor but its pipe, writes no
// core dump, leaves faults and console events to their default action, is killed when
// the parent dies, and may take no more address space than it had at the fork plus a
// budget (an allocation past it fails in the child).
//
// POSIX only (isolated_calls_available()); elsewhere the caller does the work itself.
#ifndef RERO_FORMATS_ISOLATED_CALL_H_
#define RERO_FORMATS_ISOLATED_CALL_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace rerorev {

bool isolated_calls_available() noexcept;

class IsolatedCall {
 public:
  // A child silent for `stall_limit` while the parent waits for its answer has failed; it
  // may grow by `memory_budget` bytes (0: without limit).
  explicit IsolatedCall(std::chrono::milliseconds stall_limit, std::size_t memory_budget = 0)
      : stall_limit_(stall_limit), memory_budget_(memory_budget) {}
  IsolatedCall(const IsolatedCall&) = delete;
  IsolatedCall& operator=(const IsolatedCall&) = delete;
  // Kills and reaps the child if it still runs.
  ~IsolatedCall();

  // Starts the child, which runs `work` with the pipe's end to write to and then ends;
  // false with the reason in `failure` when no child can be started.
  bool start(const std::function<void(int fd)>& work, std::string* failure);

  // Exactly `size` bytes of the child's answer into `out`; false with what went wrong in
  // `failure` ("failed on this file (signal 11)") when the child ends or dies first, or
  // is silent for the stall limit (then it is killed).
  bool receive(void* out, std::size_t size, std::string* failure);

  // Waits for the child to end after its whole answer; false with `failure` when it died
  // by a signal or ended with a status other than 0.
  bool finish(std::string* failure);

  // In the child: all of `bytes` to `fd`; false when the parent no longer reads.
  static bool send(int fd, std::string_view bytes) noexcept;

 private:
  // How the child ended ("signal 11", "exit status 3"), after reaping it (killing it
  // first when `kill_first`).
  std::string reap(bool kill_first);

  std::chrono::milliseconds stall_limit_;
  std::size_t memory_budget_;
  int pid_ = -1;
  int fd_ = -1;
};

}  // namespace rerorev

#endif  // RERO_FORMATS_ISOLATED_CALL_H_
