#include "formats/isolated_call.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif
#endif

namespace rerorev {

#if defined(_WIN32)

bool isolated_calls_available() noexcept {
  return false;
}
IsolatedCall::~IsolatedCall() = default;
bool IsolatedCall::start(const std::function<void(int)>&, std::string* failure) {
  *failure = "cannot be run apart on this system";
  return false;
}
bool IsolatedCall::receive(void*, std::size_t, std::string* failure) {
  *failure = "cannot be run apart on this system";
  return false;
}
bool IsolatedCall::finish(std::string* failure) {
  *failure = "cannot be run apart on this system";
  return false;
}
bool IsolatedCall::send(int, std::string_view) noexcept {
  return false;
}
std::string IsolatedCall::reap(bool) {
  return {};
}

#else

namespace {

// Pipes are made and children forked one at a time, so that no child keeps another's
// pipe open past the moment it closes what is not its own.
std::mutex& fork_lock() {
  static std::mutex lock;
  return lock;
}

// Every descriptor of the child's but the standard three and `keep`.
void close_all_but(int keep) noexcept {
#if defined(__linux__) && defined(SYS_close_range)
  if (keep > 3) syscall(SYS_close_range, 3U, static_cast<unsigned>(keep - 1), 0U);
  if (syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0U, 0U) == 0) return;
#endif
  const long open_max = sysconf(_SC_OPEN_MAX);
  for (long fd = 3; fd < (open_max > 0 ? open_max : 1024); ++fd) {
    if (fd != keep) close(static_cast<int>(fd));
  }
}

// The child's lot before its work: no core file, killed with its parent, the default
// action for a broken pipe.
void ready_child(int keep) noexcept {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
#if defined(__linux__)
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  signal(SIGPIPE, SIG_DFL);
  close_all_but(keep);
}

}  // namespace

bool isolated_calls_available() noexcept {
  return true;
}

IsolatedCall::~IsolatedCall() {
  if (pid_ > 0) reap(true);
  if (fd_ >= 0) close(fd_);
}

bool IsolatedCall::start(const std::function<void(int fd)>& work, std::string* failure) {
  const std::lock_guard<std::mutex> hold(fork_lock());
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    *failure = std::string("cannot be run apart (pipe: ") + std::strerror(errno) + ")";
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    *failure = std::string("cannot be run apart (fork: ") + std::strerror(errno) + ")";
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (pid == 0) {
    close(ends[0]);
    ready_child(ends[1]);
    try {
      work(ends[1]);
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  close(ends[1]);
  pid_ = pid;
  fd_ = ends[0];
  return true;
}

bool IsolatedCall::receive(void* out, std::size_t size, std::string* failure) {
  auto* at = static_cast<char*>(out);
  while (size > 0) {
    pollfd ready{fd_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(stall_limit_.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      reap(true);
      const auto ms = stall_limit_.count();
      *failure = "gave no answer for " +
                 (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms") +
                 " on this file (stopped)";
      return false;
    }
    const ssize_t got = polled < 0 ? -1 : read(fd_, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const std::string ending = reap(false);
      *failure = ending.empty() ? "ended before its whole answer on this file"
                                : "failed on this file (" + ending + ")";
      return false;
    }
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool IsolatedCall::finish(std::string* failure) {
  const std::string ending = reap(false);
  if (ending.empty()) return true;
  *failure = "failed on this file (" + ending + ")";
  return false;
}

bool IsolatedCall::send(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::string IsolatedCall::reap(bool kill_first) {
  if (pid_ <= 0) return "no process";
  if (kill_first) kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  return kill_first ? "stopped" : std::string();
}

#endif

}  // namespace rerorev
