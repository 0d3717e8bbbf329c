#include "model/loss_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "analysis/analyse.h"
#include "checks/fatal.h"
#include "console/run_steps.h"
#include "textio/output.h"
#include "textio/units.h"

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

Waveforms ramp_table() {
  // v = 10 V on both switches' terminals, i rising 1 A per second: every power is linear
  // in time, so both rules integrate it exactly.
  Waveforms w;
  for (int k = 0; k <= 10; ++k) {
    const double t = k;
    w.time.push_back(t);
    w.vm.push_back(10.0);
    w.vdhi.push_back(30.0);
    w.id1.push_back(t);
    w.id2.push_back(2.0 * t);
    w.vload.push_back(5.0);
    w.iload.push_back(1.0);
  }
  return w;
}

TEST(Window, EndsResampledLikeTheStart) {
  const Waveforms w = ramp_table();
  struct Case {
    double from, to;
    double low_w;  // mean of 10 * t over the window
  };
  const Case cases[] = {{0, 10, 50}, {2.5, 7.5, 50}, {3, 4, 35}, {3.25, 3.75, 35}, {0, 0.5, 2.5}};
  for (Rule rule : {Rule::kLegacy, Rule::kTrapezoid}) {
    for (const Case& c : cases) {
      WindowRows rows;
      std::string error;
      ASSERT_TRUE(place_window(w, {c.from, c.to}, &rows, &error)) << error;
      const LossFigures f = integrate_window(w, rows, rule);
      EXPECT_DOUBLE_EQ(f.duration, c.to - c.from);
      EXPECT_DOUBLE_EQ(f.low_side_loss_w, c.low_w) << c.from << ".." << c.to;
      // High side: (30 - 10) V times 2t.
      EXPECT_DOUBLE_EQ(f.high_side_loss_w, 4.0 * c.low_w);
      EXPECT_DOUBLE_EQ(f.load_power_w, 5.0);
    }
  }
}

// The legacy rule holds the supply at the window's end; the trapezoid takes each row's.
TEST(Rules, DifferInTheHighSidesSupply) {
  Waveforms w = ramp_table();
  for (std::size_t k = 0; k < w.rows(); ++k) w.vdhi[k] = 20.0 + w.time[k];  // 20 .. 30 V
  WindowRows rows;
  std::string error;
  ASSERT_TRUE(place_window(w, {0, 10}, &rows, &error));
  // Legacy: (30 - 10) * 2t, mean 200 W. Trapezoid: (10 + t) * 2t is not linear, so the
  // trapezoid of the sampled power stands: mean of (20t + 2t^2) sampled at integer t.
  EXPECT_DOUBLE_EQ(integrate_window(w, rows, Rule::kLegacy).high_side_loss_w, 200.0);
  EXPECT_DOUBLE_EQ(integrate_window(w, rows, Rule::kTrapezoid).high_side_loss_w, 167.0);
}

}  // namespace
}  // namespace rerorev
