// The analysis mode's legacy rule against the console run itself, in process: the same
// bits on the tables the console run accepts. Across both shells, so above both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "console_run/run_steps.h"
#include "table_analysis/analyse.h"
#include "textio/file_units.h"
#include "textio/output.h"

namespace rerorev {
namespace {

namespace fs = std::filesystem;

// A folder with input.txt and a table, the working directory while it lives.
class ConsoleFolder {
 public:
  ConsoleFolder(const std::string& control, const std::string& table) {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("rerorev-rules-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "input.txt", std::ios::binary) << control;
    std::ofstream(dir_ / "wave.txt", std::ios::binary) << table;
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~ConsoleFolder() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  std::string table() const { return (dir_ / "wave.txt").string(); }

 private:
  fs::path dir_;
  fs::path previous_;
};

struct ConsoleFigures {
  double low, high, load, percent;
};

// The console run's phases in process, up to its sums.
ConsoleFigures console_figures() {
  units().close_all();
  reset_run_state();
  std::string out;
  capture_standard_output(&out);
  RunState& s = run_state();
  read_control_file(s);
  load_table(s);
  fix_window(s);
  integrate_losses(s);
  capture_standard_output(nullptr);
  return {s.FSUM1.use() / s.FSUMT.use(), s.FSUM2.use() / s.FSUMT.use(),
          std::fabs(s.FSUML.use() / s.FSUMT.use()),
          (s.FSUM1.use() + s.FSUM2.use()) / std::fabs(s.FSUML.use()) * 100.0};
}

std::string seventeen(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// LLC-like waveforms with noise, in the column order 1 time, 2 vm, 3 id1, 4 id2, 5 vdhi,
// 6 vload, 7 iload, written with 17 digits and irregular steps.
std::string generated_table(int rows, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  std::string table = "time vm id1 id2 vdhi vload iload\n";
  double t = 0.0;
  for (int k = 0; k < rows; ++k) {
    const double phase = std::fmod(t * 1e5, 1.0);
    const double vm = phase < 0.5 ? 400.0 + noise(random) : 0.5 * noise(random);
    const double i = 3.0 * std::sin(6.283185307179586 * phase) + 0.01 * noise(random);
    table += seventeen(t) + "\t" + seventeen(vm) + "\t" + seventeen(phase < 0.5 ? 0.0 : i) + "\t" +
             seventeen(phase < 0.5 ? -i : 0.0) + "\t" + seventeen(400.0 + noise(random)) + "\t" +
             seventeen(48.0 + 0.1 * noise(random)) + "\t" + seventeen(8.0 + 0.01 * noise(random)) +
             "\n";
    t += 1e-8 * (1.0 + 0.5 * noise(random));
  }
  return table;
}

const std::string kControlTail = "2\n5\n3\n4\n6\n7\n";

// The analysis mode's legacy rule gives the console run's bits on the tables the console
// run accepts, for window starts between rows, on a row, at the first row and past the
// table's middle; also with a row split over two lines.
TEST(LegacyRule, GivesTheConsoleRunsBits) {
  const std::string generated = generated_table(3000, 7);
  std::string split = generated;
  split.replace(split.find('\t', split.find('\n', 200)), 1, "\n");  // a row over two lines
  struct Case {
    const char* what;
    const std::string* table;
    std::string start;
  };
  const Case cases[] = {
      {"between rows", &generated, "1.234567e-6"},
      {"first row", &generated, "0"},
      {"late", &generated, "2.9e-5"},
      {"split row", &split, "3.3e-6"},
  };
  for (const Case& c : cases) {
    ConsoleFolder folder("wave.txt\n" + c.start + "\n" + kControlTail, *c.table);
    const ConsoleFigures console = console_figures();
    AnalysisSettings settings;
    settings.defaults = {1, 2, 5, 3, 4, 6, 7};
    settings.rule = Rule::kLegacy;
    double start = 0;
    sscanf(c.start.c_str(), "%lf", &start);
    settings.from = start;
    const TableResult r = analyse_table(folder.table(), settings).front();
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    EXPECT_EQ(r.figures.low_side_loss_w, console.low) << c.what;
    EXPECT_EQ(r.figures.high_side_loss_w, console.high) << c.what;
    EXPECT_EQ(r.figures.load_power_w, console.load) << c.what;
    EXPECT_EQ(r.figures.switching_loss_percent, console.percent) << c.what;
  }
  // On a row's own time: the start value comes from the row before it.
  ConsoleFolder folder("wave.txt\n" + seventeen(0.0) + "\n" + kControlTail, generated);
  AnalysisSettings settings;
  settings.defaults = {1, 2, 5, 3, 4, 6, 7};
  settings.rule = Rule::kLegacy;
  TableResult whole = analyse_table(folder.table(), settings).front();
  ASSERT_TRUE(whole.ok);
  const double row_time = whole.waveforms.time[1234];
  ConsoleFolder on_row("wave.txt\n" + seventeen(row_time) + "\n" + kControlTail, generated);
  const ConsoleFigures console = console_figures();
  settings.from = row_time;
  const TableResult r = analyse_table(on_row.table(), settings).front();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.figures.low_side_loss_w, console.low);
  EXPECT_EQ(r.figures.high_side_loss_w, console.high);
  EXPECT_EQ(r.figures.switching_loss_percent, console.percent);
}

}  // namespace
}  // namespace rerorev
