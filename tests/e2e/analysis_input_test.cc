// The analysis mode's tables as they come, through the real binary: through a pipe or a
// named pipe (read once, from the start), a raw file beyond the memory limit, a raw file
// another program shortens during the read, and more threads than the memory allows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "formats/raw_builder.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
namespace rb = rerorev::raw_builder;

constexpr std::uint64_t kMiB = 1024 * 1024;

// `rows` rows of a switching half bridge: time, V(sw), V(drain), I(low), I(high), V(out),
// I(load), as `separator`-separated text after `heading`.
std::string half_bridge(int rows, const std::string& heading, char separator) {
  std::string t = heading;
  char line[200];
  for (int k = 0; k < rows; ++k) {
    const double phase = std::fmod(k, 200.0) / 200.0;
    const double i = 3.0 * std::sin(6.283185307179586 * phase);
    std::snprintf(line, sizeof line, "%.15e%c%.6f%c400%c%.15e%c%.15e%c48%c8\n", k * 5e-8, separator,
                  phase < 0.5 ? 0.25 : 399.5, separator, separator, phase < 0.5 ? i : 0, separator,
                  phase < 0.5 ? 0 : -i, separator, separator);
    t += line;
  }
  return t;
}

std::string ngspice_raw(int rows) {
  rb::Plot plot;
  plot.variables = rb::half_bridge_variables();
  for (int k = 0; k < rows; ++k) {
    const double phase = std::fmod(k, 200.0) / 200.0;
    const double i = 3.0 * std::sin(6.283185307179586 * phase);
    plot.points.push_back({k * 5e-8, phase < 0.5 ? 0.25 : 399.5, 400.0, phase < 0.5 ? i : 0.0,
                           phase < 0.5 ? 0.0 : -i, 48.0, 8.0});
  }
  return rb::ngspice(plot);
}

// Standard output with every `from` replaced by `to` (the table's name in the figures).
std::string renamed(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

struct StreamCase {
  const char* what;
  std::string table;
};

// Each table through a pipe and through a named pipe gives the bytes and the status it
// gives as a file: the bytes read to find its format are its first bytes, and nothing is
// lost or read twice (a table over 64 KiB lost its first 64 KiB through a pipe; a named
// pipe, opened twice, hung).
TEST(AnalysisInput, StreamsGiveWhatTheFileGives) {
  if (e2e::runs_through_wine()) GTEST_SKIP() << "POSIX pipes";
  const std::string heading = "time vm vdhi id1 id2 vload iload\n";
  const std::vector<StreamCase> cases = {
      {"text under 64 KiB", half_bridge(600, heading, ' ')},
      {"text over 64 KiB", half_bridge(3000, heading, ' ')},
      {"delimited with a preamble",
       half_bridge(3000, "Model,SCOPE\nDate,2026-12-30\ntime,vm,vdhi,id1,id2,vload,iload\n", ',')},
      {"binary raw", ngspice_raw(3000)},
  };
  for (const StreamCase& c : cases) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--format", "csv"},
                                                    std::vector<std::string>{"--list-columns"}}) {
      e2e::Setup file_setup{{{"t.dat", c.table}}, ""};
      file_setup.args = options;
      file_setup.args.push_back("t.dat");
      const e2e::Run file = e2e::run(file_setup);
      ASSERT_EQ(file.status, 0) << c.what << ": " << file.err;

      e2e::Setup pipe_setup;
      pipe_setup.args = options;
      pipe_setup.args.push_back("/dev/stdin");
      pipe_setup.seconds = 20;
      e2e::Running piped(pipe_setup);
      const bool listing = options[0] == "--list-columns";
      try {
        piped.write_input(c.table);
      } catch (const std::runtime_error&) {
        // The listing of a text table reads its first bytes alone, and may have ended.
        EXPECT_TRUE(listing) << c.what;
      }
      piped.close_input();
      const e2e::Run pipe = piped.finish();
      EXPECT_EQ(renamed(pipe.out, "/dev/stdin", "t.dat"), file.out) << c.what << " " << options[0];
      EXPECT_EQ(renamed(pipe.err, "/dev/stdin", "t.dat"), file.err) << c.what;
      EXPECT_EQ(pipe.status, 0) << c.what;

      e2e::Setup fifo_setup;
      fifo_setup.args = options;
      fifo_setup.args.push_back("t.dat");
      fifo_setup.fifos = {"t.dat"};
      fifo_setup.seconds = 20;
      e2e::Running fed(fifo_setup);
      EXPECT_TRUE(fed.feed_fifo("t.dat", c.table, 10) || listing) << c.what;
      const e2e::Run fifo = fed.finish();
      EXPECT_FALSE(fifo.timed_out) << c.what;
      EXPECT_EQ(fifo.out, file.out) << c.what << " " << options[0];
      EXPECT_EQ(fifo.err, file.err) << c.what;
      EXPECT_EQ(fifo.status, 0) << c.what;
    }
  }
}

// A binary raw file of 20 million points whose values are a hole in the file: large on
// the disk's books, no disk space. Removed with its folder.
class SparseRaw {
 public:
  SparseRaw() {
    dir_ = fs::temp_directory_path() / ("rerorev-sparse-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    path_ = (dir_ / "big.raw").string();
    std::string header = ngspice_raw(0);
    header = header.substr(0, header.size());
    const std::size_t at = header.find("No. Points: 0");
    header.replace(at, 13, "No. Points: " + std::to_string(kPoints));
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ok_ = fd >= 0 &&
          write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
          ftruncate(fd, static_cast<off_t>(header.size() + kPoints * 56)) == 0;
    if (fd >= 0) close(fd);
  }
  ~SparseRaw() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  static constexpr std::uint64_t kPoints = 20'000'000;  // 1.12 GB of values

 private:
  fs::path dir_;
  std::string path_;
  bool ok_ = false;
};

// A raw file beyond the memory limit is that table's error (status 1) and the tables
// around it are still reported; --list-columns of it reads its header only.
TEST(AnalysisInput, RawFileBeyondTheMemoryLimitIsItsTablesError) {
  if (!e2e::address_space_limits_work()) GTEST_SKIP() << "no address-space limit here";
  SparseRaw big;
  ASSERT_TRUE(big.ok());
  const std::string small = half_bridge(400, "time vm vdhi id1 id2 vload iload\n", ' ');
  e2e::Setup setup{{{"a.txt", small}, {"b.txt", small}}, ""};
  setup.address_space_limit = 300 * kMiB;
  setup.args = {"--format", "csv", "a.txt", big.path(), "b.txt"};
  const e2e::Run r = e2e::run(setup);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "rerorev: " + big.path() + ": not enough memory to read the file\n");
  const std::size_t a = r.out.find("\na.txt,,400,");
  const std::size_t failed = r.out.find("\n" + big.path() + e2e::failed_csv_commas(r.out, 1) +
                                        big.path() + ": not enough memory to read the file\n");
  const std::size_t b = r.out.find("\nb.txt,,400,");
  EXPECT_TRUE(a != std::string::npos && failed != std::string::npos && b != std::string::npos &&
              a < failed && failed < b)
      << r.out;

  setup.args = {"--list-columns", big.path()};
  const e2e::Run listed = e2e::run(setup);
  EXPECT_EQ(listed.out,
            big.path() +
                " (ngspice-raw)\n  1\ttime\ts\n  2\tV(sw)\tV\n  3\tV(drain)\tV\n"
                "  4\tI(Vlow)\tA\n  5\tI(Vhigh)\tA\n  6\tV(out)\tV\n  7\tI(Rload)\tA\n");
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.status, 0);
}

// A mapped raw file that another program shortens during the read is that table's error,
// never a signal. The read of 1.12 GB takes long enough for the shortening to land during
// it at one of these moments at least.
TEST(AnalysisInput, RawFileShortenedDuringTheReadIsItsTablesError) {
  if (e2e::runs_through_wine()) GTEST_SKIP() << "a POSIX file map";
  // A busy machine may start the program late: longer delays are tried until one lands
  // during the read.
  int changed = 0;
  for (int delay_ms : {20, 60, 150, 300, 600, 1200}) {
    if (changed > 0) break;
    SparseRaw big;
    ASSERT_TRUE(big.ok());
    e2e::Setup setup;
    setup.args = {"--threads", "1", big.path()};
    e2e::Running running(setup);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ASSERT_EQ(truncate(big.path().c_str(), 4096), 0);
    const e2e::Run r = running.finish();
    ASSERT_EQ(r.signal, 0) << "after " << delay_ms << " ms";
    if (r.status == 0) continue;  // read whole before the file was shortened
    EXPECT_EQ(r.status, 1);
    if (r.err == "rerorev: " + big.path() + ": the file changed while it was read\n") {
      ++changed;
      EXPECT_EQ(r.out, "");
    } else {
      // Shortened before it was opened: its values end early.
      EXPECT_NE(r.err.find("end early"), std::string::npos) << r.err;
    }
  }
  EXPECT_GT(changed, 0);
}

// More threads need more memory: where they do not get it, the table is read again on
// fewer, and gives what one thread gives.
TEST(AnalysisInput, MoreThreadsThanTheMemoryAllowsFallBackToFewer) {
  if (!e2e::address_space_limits_work()) GTEST_SKIP() << "no address-space limit here";
  e2e::Setup setup{{{"t.txt", half_bridge(450000, "time vm vdhi id1 id2 vload iload\n", ' ')}}, ""};
  setup.address_space_limit = 96 * kMiB;
  setup.args = {"--threads", "1", "t.txt"};
  const e2e::Run one = e2e::run(setup);
  if (one.status != 0) GTEST_SKIP() << "one thread needs more than the limit here: " << one.err;
  for (const char* threads : {"4", "8"}) {
    setup.args = {"--threads", threads, "t.txt"};
    const e2e::Run many = e2e::run(setup);
    EXPECT_EQ(many.out, one.out) << threads << " threads";
    EXPECT_EQ(many.err, one.err) << threads << " threads";
    EXPECT_EQ(many.status, 0) << threads << " threads";
  }
}

}  // namespace
