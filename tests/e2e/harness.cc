/*
 * Runs the program under test as a child process in a temporary folder and gathers its exit status
 * or signal, its two output streams and the files it leaves. run() makes a whole run in one call;
 * Running keeps the child alive so that a test can feed its input, await output or send signals
 * before finish() collects the result. Both pass through prepare(), start(), wait_for_end() and
 * collect_files(). prepare() lays out "work", the child's current folder, beside "io", which holds
 * the captured streams, so those never show up among the files left by the run. RERO_BINARY,
 * RERO_RUNNER, RERO_FILE_HOLDER and RERO_EVENT_SENDER in the environment choose the program and
 * its helpers.
 */
#include "harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. That test sits in a
// nested #if because a preprocessor without __has_feature could not parse the call.
#define RERO_E2E_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RERO_E2E_UNDER_ASAN 1
#endif
#endif

namespace e2e {

// split_diagnostic() looks for this text byte for byte, trailing blanks and newline included, so
// the rows start right behind it.
const char* const kChainHeader =
    "Image              PC        Routine            Line        Source             \n";

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Tells apart the folders made by one process; the process number in fresh_dir() tells apart test
// processes running side by side.
std::atomic<int> g_counter{0};

// A write to a pipe the program has stopped reading fails here instead of ending the tests.
[[maybe_unused]] const bool g_sigpipe_ignored = [] {
  // An ignored signal stays ignored across exec, so start() sets SIGPIPE back to its default in
  // the child.
  signal(SIGPIPE, SIG_IGN);
  return true;
}();

// Process 4711 gets rerorev-e2e-4711-0-run for its first run. Removing the folder first clears
// what an earlier process with the same number may have left.
fs::path fresh_dir(const char* kind) {
  fs::path base = fs::temp_directory_path() / ("rerorev-e2e-" + std::to_string(getpid()) + "-" +
                                               std::to_string(g_counter++) + "-" + kind);
  fs::remove_all(base);
  fs::create_directories(base);
  return base;
}

void write_file(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An empty RERO_BINARY counts as unset; the path compiled in as the macro of the same name then
// applies.
std::string binary() {
  const char* env = std::getenv("RERO_BINARY");
  return env != nullptr && *env != '\0' ? env : RERO_BINARY;
}

// Splits at white space alone and knows no quoting, so a path with a blank in it falls apart into
// two words.
std::vector<std::string> words(const char* text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// argv for the program, through the runner when one is set.
std::vector<std::string> command() {
  std::vector<std::string> argv;
  const char* runner = std::getenv("RERO_RUNNER");
  if (runner != nullptr) argv = words(runner);
  argv.push_back(binary());
  return argv;
}

// The pointers lead into the strings of `argv`, which must outlive the result and stay unchanged
// until exec. The closing null is what execvp() needs to find the end.
std::vector<char*> as_argv(std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  return args;
}

// Runs a command to its end with the test's own standard streams; its exit status.
int run_command(std::vector<std::string> argv) {
  std::vector<char*> args = as_argv(argv);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    execvp(args[0], args.data());
    // _exit() leaves out the exit handlers and the flushing of stdio buffers, which the child
    // holds as copies of the parent's.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // Ended by a signal: -1 cannot be mistaken for an exit status, which lies in 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Clearing the list makes a second call harmless: finish() and ~Running() both close the kept
// descriptors.
void close_all(std::vector<int>& fds) {
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
  fds.clear();
}

// The descriptors the program starts with (-1: closed) and those the harness keeps open
// until the run is collected.
struct Streams {
  int fd[3] = {-1, -1, -1};
  std::vector<int> kept;
  // Also closes what is open when an exception leaves the setup of a run halfway.
  ~Streams() {
    for (int fd : this->fd) {
      if (fd >= 0) close(fd);
    }
    close_all(kept);
  }
};

// Serves calls that return a descriptor as well as those that return 0 or -1, such as mkfifo().
int checked(int fd, const char* what) {
  if (fd < 0) throw std::runtime_error(std::string(what) + " failed");
  return fd;
}

// Gives the descriptor the child will write to, owned by the caller, or -1, which start() turns
// into a closed stream. Only kCaptured creates a file; for the others read_file() later yields an
// empty string.
int output_stream(Stream stream, const fs::path& file, std::vector<int>& kept) {
  int ends[2];
  switch (stream) {
    case Stream::kCaptured:
      return checked(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), "open");
    case Stream::kClosed:
      return -1;
    case Stream::kDeviceFull:
      // Each write to this device fails with ENOSPC, as on a full disk.
      return checked(open("/dev/full", O_WRONLY | O_CLOEXEC), "open /dev/full");
    case Stream::kClosedPipe:
      checked(pipe2(ends, O_CLOEXEC), "pipe");
      // With no reader left, the program's writes raise SIGPIPE, or fail with EPIPE where it
      // ignores that signal.
      close(ends[0]);
      return ends[1];
    case Stream::kFullPipe: {
      checked(pipe2(ends, O_CLOEXEC | O_NONBLOCK), "pipe");
      const char block[512] = {};
      // A nonblocking pipe write this small goes in whole or not at all, so the blocks may stop
      // with up to 511 bytes still free; the single bytes fill those. O_NONBLOCK belongs to the
      // open pipe and so reaches the child too: its writes fail with EAGAIN instead of hanging.
      // The reader must stay open, or they would fail with EPIPE.
      while (write(ends[1], block, sizeof block) > 0) {
      }
      while (write(ends[1], block, 1) > 0) {
      }
      kept.push_back(ends[0]);  // a reader that never reads
      return ends[1];
    }
  }
  return -1;
}

// Starts the program in `work` with the given standard descriptors, signals and limits.
int start(const Setup& setup, const fs::path& work, const int (&fds)[3]) {
  // The caller keeps its own copies of `fds` and has to close them after the call.
  std::vector<std::string> argv = command();
  argv.insert(argv.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> args = as_argv(argv);
  const std::string dir = work.string();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Moved above the standard descriptors first, so that none overwrites another.
    int high[3];
    // With fds {4, 0, 5}, a direct dup2(4, 0) would destroy the descriptor 0 meant for standard
    // output. The copies from 10 up vanish at exec.
    for (int k = 0; k < 3; ++k) high[k] = fds[k] >= 0 ? fcntl(fds[k], F_DUPFD_CLOEXEC, 10) : -1;
    for (int k = 0; k < 3; ++k) {
      if (high[k] >= 0) {
        // dup2() does not carry over the close-on-exec flag, so 0 to 2 survive exec while the
        // originals do not.
        dup2(high[k], k);
      } else {
        close(k);
      }
    }
    // Comes before exec, so a relative program path with a slash in it is looked up from the run's
    // folder, not from the tests'.
    if (chdir(dir.c_str()) != 0) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask and ignored signals outlive exec; without this reset the program would start
    // with whatever the test process had set.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGXFSZ}) {
      signal(signal_number, SIG_DFL);
    }
    // Has to follow the reset above, which would otherwise undo it for the signals in both lists.
    for (int signal_number : setup.ignored_signals) signal(signal_number, SIG_IGN);
    if (setup.address_space_limit > 0) {
      rlimit limit{setup.address_space_limit, setup.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    if (setup.file_size_limit > 0) {
      rlimit limit{setup.file_size_limit, setup.file_size_limit};
      // A write past this limit raises SIGXFSZ, which ends the program by default; with that
      // signal in ignored_signals the write fails with EFBIG instead.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    for (const auto& [name, value] : setup.environment) setenv(name.c_str(), value.c_str(), 1);
    execvp(args[0], args.data());
    // Reached only when exec failed; the test then sees exit status 127.
    _exit(127);
  }
  return pid;
}

// Waits for the program's end, killing it once `seconds` have passed.
void wait_for_end(Run& result, int pid, double seconds) {
  // waitpid() has no time limit, so the child is polled about once a millisecond against a steady
  // clock.
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      // The killed child still has to be reaped; its status then normally reports SIGKILL
      // alongside timed_out.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

void collect_files(Run& result, const fs::path& io) {
  result.out = read_file(io / "stdout");
  result.err = read_file(io / "stderr");
  for (const auto& entry : fs::recursive_directory_iterator(result.dir)) {
    std::error_code ignored;
    // is_regular_file() follows links, hence the separate link test. Fifos fail the first test,
    // and reading one here could block for good.
    if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored)) {
      // Keys are relative to the run's folder with forward slashes, such as "sub/a.txt".
      result.files_after[fs::relative(entry.path(), result.dir).generic_string()] =
          read_file(entry.path());
    } else if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      result.folders_after.insert(fs::relative(entry.path(), result.dir).generic_string());
    }
  }
}

fs::path prepare(const Setup& setup, Run& result, fs::path& io) {
  fs::path root = fresh_dir("run");
  io = root / "io";
  fs::create_directories(root / "work");
  fs::create_directories(io);
  // Resolves links in the temporary folder's path, so that result.dir matches what the program
  // gets as its current folder.
  result.dir = fs::canonical(root / "work");
  // Files come first because write_file() creates their parent folders; links and fifos in a
  // subfolder rely on it being there.
  for (const auto& [name, bytes] : setup.files) write_file(result.dir / name, bytes);
  for (const auto& [name, target] : setup.links) fs::create_symlink(target, result.dir / name);
  for (const std::string& name : setup.fifos) {
    checked(mkfifo((result.dir / name).c_str(), 0644), "mkfifo");
  }
  return root;
}

// The names of the files of `dir` that are closed after writing or are changed, from the
// time of the call on (Linux's file change notices).
class WriteWatch {
 public:
  // Watches `dir` itself, not its subfolders. Build it after prepare(), or the files laid out
  // there would count as written.
  WriteWatch(const fs::path& dir, bool wanted) {
    if (!wanted) return;
    fd_ = checked(inotify_init1(IN_CLOEXEC | IN_NONBLOCK), "inotify_init1");
    checked(inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_MODIFY), "inotify_add_watch");
  }
  ~WriteWatch() {
    if (fd_ >= 0) close(fd_);
  }
  void collect(std::set<std::string>& names) {
    if (fd_ < 0) return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      ssize_t count = read(fd_, buffer, sizeof buffer);
      // The descriptor does not block: once the queue is empty, read() returns -1 and the
      // collection ends.
      if (count <= 0) return;
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) names.insert(event->name);
        // Events vary in length: `len` counts the name with its null padding, and is 0 when the
        // event has no name.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_ = -1;
};

// Another program holding a file open while a run lasts (Setup::held_file).
class Holder {
 public:
  // Starts the helper and returns once it has printed "held", so the file is in use before the
  // program starts. An empty path holds nothing.
  explicit Holder(const fs::path& path) {
    if (path.empty()) return;
    if (!file_holder_available()) throw std::runtime_error("RERO_FILE_HOLDER is not set");
    std::vector<std::string> argv = words(std::getenv("RERO_FILE_HOLDER"));
    argv.push_back(program_path(path));
    std::vector<char*> args = as_argv(argv);
    int in[2];
    int out[2];
    // Close-on-exec keeps the writing end out of the program started later; a copy there would
    // keep the helper from seeing the end of its input in release().
    checked(pipe2(in, O_CLOEXEC), "pipe");
    checked(pipe2(out, O_CLOEXEC), "pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    // With the parent's copy gone, read() below returns 0 if the helper ends early, instead of
    // waiting out the deadline.
    close(out[1]);
    input_ = in[1];
    std::string said;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // The word may arrive in pieces, "he" and then "ld", so the search covers all that was read so
    // far. poll() returns after 100 ms at the latest, so that the deadline is checked.
    while (said.find("held") == std::string::npos && Clock::now() < deadline) {
      pollfd ready{out[0], POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char bytes[256];
      ssize_t count = read(out[0], bytes, sizeof bytes);
      if (count <= 0) break;
      said.append(bytes, static_cast<std::size_t>(count));
    }
    close(out[0]);
    if (said.find("held") == std::string::npos) {
      // A constructor that throws does not run its destructor, so the helper is ended by hand.
      release();
      throw std::runtime_error("the file holder did not hold " + path.string() + ": " + said);
    }
  }
  ~Holder() { release(); }

 private:
  void release() {
    // The end of input tells the helper to finish, so this must come before the wait, which has no
    // time limit.
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ > 0) {
      while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = -1;
  }

  int pid_ = -1;
  int input_ = -1;
};

}  // namespace

// A file that is missing or cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool runs_through_wine() {
  const char* runner = std::getenv("RERO_RUNNER");
  if (runner == nullptr) return false;
  std::vector<std::string> argv = words(runner);
  // rfind() from position 0 tests for a prefix: "/usr/bin/wine64 -x" counts, "/opt/wine/run" does
  // not.
  return !argv.empty() && fs::path(argv[0]).filename().string().rfind("wine", 0) == 0;
}

bool address_space_limits_work() {
#if defined(RERO_E2E_UNDER_ASAN)
  // AddressSanitizer reserves a huge range of addresses for its shadow memory, which such a limit
  // would refuse. The macro tells how the harness was built, not the program.
  return false;
#else
  return !runs_through_wine();
#endif
}

bool file_holder_available() {
  const char* holder = std::getenv("RERO_FILE_HOLDER");
  return holder != nullptr && *holder != '\0';
}

namespace {

Run run_once(const Setup& setup) {
  Run result;
  fs::path io;
  prepare(setup, result, io);
  write_file(io / "stdin", setup.stdin_bytes);
  // The order counts: the held file must exist already, and the watch starts after the setup's own
  // writes, so that it reports only later ones.
  Holder holder(setup.held_file.empty() ? fs::path() : result.dir / setup.held_file);
  WriteWatch watch(result.dir, setup.watch_writes);
  {
    Streams streams;
    if (setup.stdin_stream != Stream::kClosed) {
      const fs::path input = setup.stdin_path.empty() ? io / "stdin" : fs::path(setup.stdin_path);
      streams.fd[0] = checked(open(input.c_str(), O_RDONLY | O_CLOEXEC), "open standard input");
    }
    streams.fd[1] = output_stream(setup.stdout_stream, io / "stdout", streams.kept);
    streams.fd[2] = output_stream(setup.stderr_stream, io / "stderr", streams.kept);
    int pid = start(setup, result.dir, streams.fd);
    for (int& fd : streams.fd) {
      if (fd >= 0) close(fd);
      // Marks the descriptor as closed, as its number may be reused and ~Streams() would then
      // close a stranger's. The kept ones stay open until the wait is over.
      fd = -1;
    }
    wait_for_end(result, pid, setup.seconds);
  }
  watch.collect(result.written);
  collect_files(result, io);
  fs::remove_all(io.parent_path());
  return result;
}

}  // namespace

Run run(const Setup& setup) {
  Run result = run_once(setup);
  // Wine now and then ends a run with a failing status before the program has started:
  // nothing on either stream, where the program always writes a banner or a message
  // with that status. Such a run is started once more, in a fresh folder.
  if (runs_through_wine() && result.status == 1 && result.signal == 0 && result.out.empty() &&
      result.err.empty() && setup.stdout_stream == Stream::kCaptured &&
      setup.stderr_stream == Stream::kCaptured) {
    std::fprintf(stderr, "e2e: wine ended a run with 1 before it wrote anything; started again\n");
    result = run_once(setup);
  }
  return result;
}

// Standard input is a pipe here, so stdin_bytes, stdin_path and stdin_stream have no effect; nor
// do held_file and watch_writes.
Running::Running(const Setup& setup) : seconds_(setup.seconds) {
  prepare(setup, result_, io_dir_);
  int ends[2];
  // Close-on-exec keeps the child from inheriting the writing end of its own input, with which it
  // would never see the end of it.
  checked(pipe2(ends, O_CLOEXEC), "pipe");
  Streams streams;
  streams.fd[0] = ends[0];
  streams.fd[1] = output_stream(setup.stdout_stream, io_dir_ / "stdout", streams.kept);
  streams.fd[2] = output_stream(setup.stderr_stream, io_dir_ / "stderr", streams.kept);
  stdin_fd_ = ends[1];
  pid_ = start(setup, result_.dir, streams.fd);
  // Takes the kept descriptors away from `streams`, whose destructor would otherwise close a full
  // pipe's reader while the program runs.
  kept_.swap(streams.kept);
}

Running::~Running() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  close_all(kept_);
  // Still positive only when finish() has not completed its collection; the child is then killed
  // and its folders removed. The error code keeps remove_all() from throwing out of a destructor.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(io_dir_.parent_path(), ignored);
  }
}

// Rereads the whole captured file each time, so text from before the call counts too. It works for
// kCaptured alone and does not notice the program's end: it then waits out the full time.
bool Running::wait_for_output(const std::string& text, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    if (read_file(io_dir_ / "stdout").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void Running::write_input(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A pipe may take only part of the bytes, hence the loop. The call blocks while the pipe is
    // full and the program does not read.
    ssize_t count = write(stdin_fd_, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) throw std::runtime_error("cannot write the program's standard input");
    done += static_cast<std::size_t>(count);
  }
}

bool Running::feed_fifo(const std::string& name, const std::string& bytes, double seconds) {
  const fs::path path = result_.dir / name;
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  int fd = -1;
  // Opening a pipe's writing end without blocking fails until a reader has it open.
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    // ENXIO means that no reader has come yet; another error, such as a missing fifo, gives up at
    // once.
    if (errno != ENXIO || Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Back to blocking writes, so that a full pipe waits for the reader instead of failing with
  // EAGAIN.
  fcntl(fd, F_SETFL, 0);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    ok = count > 0;
    if (ok) done += static_cast<std::size_t>(count);
  }
  close(fd);
  return ok;
}

// With an event sender set, signals other than SIGINT become console events: SIGQUIT a break, the
// rest a window close. The sender is given the program's file name, not pid_, which is the
// runner's process when one is used.
void Running::send_signal(int signal) {
  const char* sender = std::getenv("RERO_EVENT_SENDER");
  if (sender != nullptr && *sender != '\0' && signal != SIGINT) {
    std::vector<std::string> argv = words(sender);
    argv.push_back(signal == SIGQUIT ? "control-BREAK" : "window-CLOSE");
    argv.push_back(fs::path(binary()).filename().string());
    if (run_command(argv) != 0) throw std::runtime_error("the console event was not raised");
    return;
  }
  kill(pid_, signal);
}

// Under Wine, /tmp/a becomes Z:\tmp\a, as drive Z: stands for the root folder by default. The path
// must be absolute.
std::string program_path(const fs::path& path) {
  std::string text = path.string();
  if (!runs_through_wine()) return text;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return "Z:" + text;
}

void Running::close_input() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
}

// Call it once, as the folders are gone afterwards. Standard input is closed only after the wait:
// a program that reads to the end of its input needs close_input() first, or it runs into the time
// limit and is killed.
Run Running::finish() {
  wait_for_end(result_, pid_, seconds_);
  close_all(kept_);
  collect_files(result_, io_dir_);
  pid_ = -1;
  close_input();
  fs::remove_all(io_dir_.parent_path());
  return result_;
}

// Without the header the whole text is the head and no rows are counted. With it, the head ends
// with the header, and one malformed row is enough to clear rows_ok.
Diagnostic split_diagnostic(const std::string& err) {
  Diagnostic d;
  std::size_t header = err.find(kChainHeader);
  if (header == std::string::npos) {
    d.head = err;
    return d;
  }
  std::size_t rows_start = header + std::string(kChainHeader).size();
  d.head = err.substr(0, rows_start);
  d.rows_ok = true;
  std::istringstream rows(err.substr(rows_start));
  for (std::string row; std::getline(rows, row);) {
    ++d.row_count;
    // image(17) 2 blanks, PC(8 hex) 2 blanks, routine(17) 2 blanks, line(10) 2 blanks, source
    bool ok = row.size() > 60 && row.compare(17, 2, "  ") == 0 && row.compare(27, 2, "  ") == 0 &&
              row.compare(46, 2, "  ") == 0 && row.compare(58, 2, "  ") == 0;
    // The PC starts at 17 + 2 = 19 and fills eight places, 19 to 26; lower-case hex digits are
    // refused.
    for (std::size_t i = 19; ok && i < 27; ++i) {
      char c = row[i];
      ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    }
    if (!ok) d.rows_ok = false;
  }
  // getline() hides whether the last row ended with a newline, so that is checked on the text
  // itself.
  if (err.empty() || err.back() != '\n') d.rows_ok = false;
  return d;
}

fs::path source_dir() {
  return RERO_SOURCE_DIR;
}

// The shipped files replace entries of the same name in `more`.
std::map<std::string, std::string> shipped_example(std::map<std::string, std::string> more) {
  more["input.txt"] = read_file(source_dir() / "examples" / "input.txt");
  more["wave_llc.txt"] = read_file(source_dir() / "examples" / "wave_llc.txt");
  return more;
}

std::string crlf_lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\r\n";
  return out;
}

// The commas that pad a row with `given` fields to the heading's width: for "a,b,c,d" and 1 that
// is 4 - 1 = 3.
std::string failed_csv_commas(const std::string& csv, std::size_t given) {
  // The heading holds no quoted comma in these tests' runs.
  const std::string heading = csv.substr(0, csv.find('\n'));
  const auto columns =
      static_cast<std::size_t>(std::count(heading.begin(), heading.end(), ',')) + 1;
  // The comparison keeps the unsigned subtraction from wrapping to a huge length when `given`
  // exceeds the columns.
  return std::string(columns > given ? columns - given : 0, ',');
}

Run run_with(std::vector<std::string> args, std::map<std::string, std::string> files) {
  Setup setup;
  setup.args = std::move(args);
  setup.files = std::move(files);
  return run(setup);
}

}  // namespace e2e
