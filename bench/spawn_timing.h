// The benchmarks' clock: monotonic seconds, the median of the runs, and the floor every
// reader is paired with (`cat` copying a file to /dev/null, timed from spawn to exit).
#ifndef RERO_BENCH_SPAWN_TIMING_H_
#define RERO_BENCH_SPAWN_TIMING_H_

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace rerorev::bench {

inline double now_s() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The seconds `cat` takes to copy `path` to /dev/null; the process ends with status 2 when
// it cannot be started or fails.
inline double time_cat(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char cat[] = "/bin/cat";
  std::string file = path;
  char* argv[] = {cat, file.data(), nullptr};
  const double start = now_s();
  pid_t pid = 0;
  if (posix_spawn(&pid, cat, &actions, nullptr, argv, environ) != 0) std::exit(2);
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = now_s() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(2);
  return elapsed;
}

}  // namespace rerorev::bench

#endif  // RERO_BENCH_SPAWN_TIMING_H_
