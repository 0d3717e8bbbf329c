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

// The child's address space now, in bytes (the first figure of /proc/self/statm, in pages),
// read with calls safe in a child of a threaded process; 0 when unknown.
std::size_t address_space() noexcept {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[64];
  const ssize_t got = read(fd, text, sizeof text);
  close(fd);
  std::size_t pages = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
    pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? pages * static_cast<std::size_t>(page) : 0;
}

// No more address space than now plus `budget`.
void limit_growth(std::size_t budget) noexcept {
  const std::size_t now = address_space();
  if (budget == 0 || now == 0) return;
  const rlimit most{now + budget, now + budget};
  setrlimit(RLIMIT_AS, &most);
}

// The child's lot before its work: no core file, killed with its parent, the default
// action for a fault, a broken pipe and a console event, and its output to /dev/null, so
// that it ends silently and the parent alone reports (the parent's handlers would print
// their messages a second time, a library or a sanitiser its own). A file shortened under
// its mapping keeps the parent's handler, which maps zeros there.
void ready_child(int keep, std::size_t memory_budget) noexcept {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
#if defined(__linux__)
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  for (const int event :
       {SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
    signal(event, SIG_DFL);
  }
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere >= 0) {
    dup2(nowhere, 1);
    dup2(nowhere, 2);
  }
  close_all_but(keep);
  limit_growth(memory_budget);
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
    ready_child(ends[1], memory_budget_);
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
