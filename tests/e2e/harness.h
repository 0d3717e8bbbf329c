// Runs the real rerorev binary in a fresh temporary directory with given files and
// standard input, and captures its standard output, standard error and exit status.
#ifndef RERO_TESTS_E2E_HARNESS_H_
#define RERO_TESTS_E2E_HARNESS_H_

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Run {
  std::string out;
  std::string err;
  int status = -1;            // exit status (its low 8 bits, as a POSIX parent sees it)
  int signal = 0;             // the signal that ended the process, 0 if it exited
  std::filesystem::path dir;  // the working directory of the run (its full path; removed
                              // when the run has been collected)
  std::map<std::string, std::string> files_after;  // regular files left in it, by name
};

struct Setup {
  std::map<std::string, std::string> files;  // name (may hold a directory part) -> bytes
  std::string stdin_bytes;
  std::vector<std::string> args = {};  // the program's arguments (none: the console run)
};

// Runs the program to its end. Set RERO_BINARY to run another build and RERO_RUNNER to
// start it through a runner (an emulator, for example).
Run run(const Setup& setup);

// A path as the program under test names it in its diagnostics: the path itself, or,
// when the runner is wine, the same file seen through wine's drive Z: ("Z:\tmp\a.txt").
std::string program_path(const std::filesystem::path& path);

// A run that is still going: its standard input is a pipe kept open.
class Running {
 public:
  explicit Running(const Setup& setup);
  ~Running();
  // Waits (at most `seconds`) until standard output holds `text`.
  bool wait_for_output(const std::string& text, double seconds);
  // SIGINT stands for control-C, SIGQUIT for control-Break and SIGHUP for a closed
  // console. A Windows program run through wine has a signal for control-C only: when
  // RERO_EVENT_SENDER names a command (run as COMMAND EVENT-NAME IMAGE-NAME), the other
  // two events are raised through it instead.
  void send_signal(int signal);
  Run finish();

 private:
  Run result_;
  std::filesystem::path io_dir_;
  int pid_ = -1;
  int stdin_fd_ = -1;
};

// The bytes of a file.
std::string read_file(const std::filesystem::path& path);

// The standard error of a diagnostic up to and including the call-chain header line.
// The rows below it depend on the build; `rows_ok` tells whether each row has the fixed
// column layout, and `row_count` how many there are.
struct Diagnostic {
  std::string head;
  bool rows_ok = false;
  int row_count = 0;
};
Diagnostic split_diagnostic(const std::string& err);

// The call-chain header line, with its line feed.
extern const char* const kChainHeader;

// The exit status a POSIX parent sees for message number `n`.
constexpr int status_of(int n) {
  return n & 0xff;
}

// The folder of the repository's sources (for the shipped example).
std::filesystem::path source_dir();

}  // namespace e2e

#endif  // RERO_TESTS_E2E_HARNESS_H_
