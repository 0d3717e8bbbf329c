// Times two programs as whole processes, in pairs, alternating which one goes first:
//
//   pair_time RUNS WARMUP STDIN_FILE -- PROGRAM_A ARGS... -- PROGRAM_B ARGS...
//
// Each run starts in the current directory with standard input read from STDIN_FILE and
// standard output and error sent to /dev/null; a run that does not exit with status 0 is
// an error. After WARMUP unmeasured pairs, prints one line:
//   median_a_ms median_b_ms median_ratio min_a_ms min_b_ms
// where median_ratio is the median over the pairs of time(A) / time(B).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern char** environ;

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One whole-process run; its wall time in milliseconds.
double run_once(char** argv, const char* stdin_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_file, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const double start = now_ms();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "pair_time: cannot start %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = now_ms() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "pair_time: %s did not end with status 0\n", argv[0]);
    std::exit(2);
  }
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr, "usage: pair_time RUNS WARMUP STDIN_FILE -- A ARGS... -- B ARGS...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int warmup = std::atoi(argv[2]);
  const char* stdin_file = argv[3];
  char** a = argv + 5;
  char** b = nullptr;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      argv[i] = nullptr;
      b = argv + i + 1;
      break;
    }
  }
  if (b == nullptr || *b == nullptr || runs < 1) {
    std::fprintf(stderr, "pair_time: two programs and at least one run are needed\n");
    return 2;
  }
  std::vector<double> times_a;
  std::vector<double> times_b;
  std::vector<double> ratios;
  for (int i = 0; i < warmup + runs; ++i) {
    double ta = 0;
    double tb = 0;
    if (i % 2 == 0) {
      ta = run_once(a, stdin_file);
      tb = run_once(b, stdin_file);
    } else {
      tb = run_once(b, stdin_file);
      ta = run_once(a, stdin_file);
    }
    if (i < warmup) continue;
    times_a.push_back(ta);
    times_b.push_back(tb);
    ratios.push_back(ta / tb);
  }
  std::printf("%.3f %.3f %.4f %.3f %.3f\n", median(times_a), median(times_b), median(ratios),
              *std::min_element(times_a.begin(), times_a.end()),
              *std::min_element(times_b.begin(), times_b.end()));
  return 0;
}
