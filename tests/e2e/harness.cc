#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace e2e {

const char* const kChainHeader =
    "Image              PC        Routine            Line        Source             \n";

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_counter{0};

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

std::string binary() {
  const char* env = std::getenv("RERO_BINARY");
  return env != nullptr && *env != '\0' ? env : RERO_BINARY;
}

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

bool runs_through_wine() {
  const char* runner = std::getenv("RERO_RUNNER");
  if (runner == nullptr) return false;
  std::vector<std::string> argv = words(runner);
  return !argv.empty() && fs::path(argv[0]).filename().string().rfind("wine", 0) == 0;
}

// Runs a command to its end with the test's own standard streams; its exit status.
int run_command(std::vector<std::string> argv) {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int start(const fs::path& work, const fs::path& io, int stdin_fd,
          const std::vector<std::string>& extra) {
  std::vector<std::string> argv = command();
  argv.insert(argv.end(), extra.begin(), extra.end());
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out = open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(work.c_str()) != 0) _exit(127);
    dup2(stdin_fd, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void collect(Run& result, int pid, const fs::path& io) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = read_file(io / "stdout");
  result.err = read_file(io / "stderr");
  for (const auto& entry : fs::recursive_directory_iterator(result.dir)) {
    if (entry.is_regular_file()) {
      result.files_after[fs::relative(entry.path(), result.dir).generic_string()] =
          read_file(entry.path());
    }
  }
}

fs::path prepare(const Setup& setup, Run& result, fs::path& io) {
  fs::path root = fresh_dir("run");
  io = root / "io";
  fs::create_directories(root / "work");
  fs::create_directories(io);
  result.dir = fs::canonical(root / "work");
  for (const auto& [name, bytes] : setup.files) write_file(result.dir / name, bytes);
  return root;
}

}  // namespace

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Run run(const Setup& setup) {
  Run result;
  fs::path io;
  prepare(setup, result, io);
  write_file(io / "stdin", setup.stdin_bytes);
  int in = open((io / "stdin").c_str(), O_RDONLY);
  int pid = start(result.dir, io, in, setup.args);
  close(in);
  collect(result, pid, io);
  fs::remove_all(io.parent_path());
  return result;
}

Running::Running(const Setup& setup) {
  prepare(setup, result_, io_dir_);
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = start(result_.dir, io_dir_, fds[0], setup.args);
  close(fds[0]);
  stdin_fd_ = fds[1];
}

Running::~Running() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(io_dir_.parent_path(), ignored);
  }
}

bool Running::wait_for_output(const std::string& text, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (read_file(io_dir_ / "stdout").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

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

std::string program_path(const fs::path& path) {
  std::string text = path.string();
  if (!runs_through_wine()) return text;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return "Z:" + text;
}

Run Running::finish() {
  collect(result_, pid_, io_dir_);
  pid_ = -1;
  close(stdin_fd_);
  stdin_fd_ = -1;
  fs::remove_all(io_dir_.parent_path());
  return result_;
}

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
    for (std::size_t i = 19; ok && i < 27; ++i) {
      char c = row[i];
      ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    }
    if (!ok) d.rows_ok = false;
  }
  if (err.empty() || err.back() != '\n') d.rows_ok = false;
  return d;
}

fs::path source_dir() {
  return RERO_SOURCE_DIR;
}

}  // namespace e2e
