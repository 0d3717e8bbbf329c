// Runs the real rerorev binary in a fresh temporary directory with given files and
// standard input, and captures its standard output, standard error and exit status. A
// run may also start with a standard stream closed or broken, under resource limits,
// with signals ignored, with named pipes and symbolic links among its files, or with a
// file held open by another program.
#ifndef RERO_TESTS_E2E_HARNESS_H_
#define RERO_TESTS_E2E_HARNESS_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {

struct Run {
  std::string out;
  std::string err;
  int status = -1;            // exit status (its low 8 bits, as a POSIX parent sees it)
  int signal = 0;             // the signal that ended the process, 0 if it exited
  bool timed_out = false;     // the run outlasted its time and was killed
  std::filesystem::path dir;  // the working directory of the run (its full path; removed
                              // when the run has been collected)
  std::map<std::string, std::string> files_after;  // regular files left in it, by name
  std::set<std::string> folders_after;             // folders left in it (not links), by name
  std::set<std::string> written;  // with Setup::watch_writes: the files of the working
                                  // directory the run opened for writing or changed
};

// How a standard stream of the run is connected.
enum class Stream {
  kCaptured,    // input from Setup::stdin_bytes or stdin_path; output kept in the Run
  kClosed,      // the descriptor is closed when the program starts
  kDeviceFull,  // output to /dev/full, where every write fails for want of space
  kClosedPipe,  // output to a pipe whose reading end is closed
  kFullPipe,    // output to a non-blocking pipe that is already full
};

struct Setup {
  std::map<std::string, std::string> files;  // name (may hold a directory part) -> bytes
  std::string stdin_bytes;
  std::vector<std::string> args{};             // the program's arguments (none: the console run)
  std::map<std::string, std::string> links{};  // symbolic links made: name -> target
  std::vector<std::string> fifos{};            // named pipes made in the working directory
  std::string stdin_path{};                    // when set, standard input is this file
  Stream stdin_stream = Stream::kCaptured;
  Stream stdout_stream = Stream::kCaptured;
  Stream stderr_stream = Stream::kCaptured;
  std::vector<int> ignored_signals{};     // ignored when the program starts
  std::uint64_t address_space_limit = 0;  // bytes of address space, 0 for no limit
  std::uint64_t file_size_limit = 0;      // bytes a written file may reach, 0 for no limit
  bool watch_writes = false;              // fill Run::written
  std::string held_file{};  // a file of the working directory that another program holds
                            // open while the run lasts (see file_holder_available)
  double seconds = 120;     // the run is killed after this long
  std::map<std::string, std::string> environment{};  // variables set for the program
};

// Runs the program to its end. Set RERO_BINARY to run another build and RERO_RUNNER to
// start it through a runner (an emulator, for example).
Run run(const Setup& setup);

// The program run with `args` in a fresh folder holding `files` (name to content).
Run run_with(std::vector<std::string> args, std::map<std::string, std::string> files);

// Whether the program runs through wine (RERO_RUNNER names it): a Windows build, whose
// standard streams, signals and memory are wine's and not the POSIX ones the harness sets.
bool runs_through_wine();

// Whether an address-space limit can be set for the program: not through wine, and not
// for a build under the address sanitizer, which reserves far more address space than it
// uses.
bool address_space_limits_work();

// Whether Setup::held_file can be held: RERO_FILE_HOLDER names a command, run as COMMAND
// PATH, that opens the file, writes a line "held" and keeps it open until its standard
// input ends.
bool file_holder_available();

// A path as the program under test names it in its diagnostics: the path itself, or,
// when the runner is wine, the same file seen through wine's drive Z: ("Z:\tmp\a.txt").
std::string program_path(const std::filesystem::path& path);

// A run that is still going: its standard input is a pipe kept open.
class Running {
 public:
  explicit Running(const Setup& setup);
  ~Running();
  const std::filesystem::path& dir() const { return result_.dir; }
  // Waits (at most `seconds`) until standard output holds `text`.
  bool wait_for_output(const std::string& text, double seconds);
  // Writes `bytes` to the program's standard input.
  void write_input(const std::string& bytes);
  // Closes the program's standard input: its reads there end.
  void close_input();
  // Opens the named pipe `name` of the working directory for writing as soon as the
  // program has opened it for reading (waiting at most `seconds`), writes `bytes` and
  // closes it. False when the program never opened it.
  bool feed_fifo(const std::string& name, const std::string& bytes, double seconds);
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
  std::vector<int> kept_;  // descriptors held until the run ends (a full pipe's reader)
  double seconds_ = 120;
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

// Console lines as the program writes them: each ends with CR LF.
std::string crlf_lines(const std::vector<std::string>& texts);

// The four lines every console run opens with, and the two before its pause.
inline constexpr char kBanner[] =
    " Welcome to Brelmont Half Bridge\r\n"
    "   RER Orev Switching Loss Calculator \r\n"
    "   Input control is input.txt\r\n"
    "   Brief doc is in README_RERorev.txt\r\n";
inline constexpr char kClosing[] =
    " -->>\r\n"
    "   Please enter again to close the program\r\n";

// The commas of a failed table's CSV line between its first `given` fields (the table, the
// sweep's parameters, the step) and its error: one per column of `csv`'s heading line after
// them, so that a test of the message holds whatever columns the figures gain.
std::string failed_csv_commas(const std::string& csv, std::size_t given);

// The exit status a POSIX parent sees for message number `n`.
constexpr int status_of(int n) {
  return n & 0xff;
}

// The folder of the repository's sources (for the shipped example).
std::filesystem::path source_dir();

// The shipped example's control file and table (input.txt, wave_llc.txt) with the files of
// `more` beside them, for run_with.
std::map<std::string, std::string> shipped_example(std::map<std::string, std::string> more);

}  // namespace e2e

#endif  // RERO_TESTS_E2E_HARNESS_H_
