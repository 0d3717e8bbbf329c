#include "table_analysis/analyse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "util/double_bits_test.h"

namespace rerorev {
namespace {

// Steady values over 10 s: 10 V and 2 A on the low side, 30 - 10 V and 1 A on the high
// side, 5 V and 1 A on the load.
Waveforms steady() {
  Waveforms w;
  for (int k = 0; k <= 10; ++k) {
    w.time.push_back(k);
    w.vm.push_back(10.0);
    w.vdhi.push_back(30.0);
    w.id1.push_back(2.0);
    w.id2.push_back(1.0);
    w.vload.push_back(5.0);
    w.iload.push_back(1.0);
  }
  return w;
}

// The columns just read go through the units, the quantities left out and the figures in
// that order: a value in mA or µs is brought to A or s, a column in another quantity's unit
// is called out and left as it is, a quantity left out leaves what needs it not measured.
TEST(Analyse, ReadColumnsUnitsAndQuantitiesLeftOut) {
  struct Case {
    const char* what;
    std::function<void(TableResult*, AnalysisSettings*)> change;
    double low_w, high_w, load_w;  // NAN: not measured
    double to;                     // the window's end, in seconds
    const char* warning;           // the one warning, or ""
  };
  const Case cases[] = {
      {"as read", [](TableResult*, AnalysisSettings*) {}, 20, 20, 5, 10, ""},
      {"id1 in mA",
       [](TableResult* r, AnalysisSettings*) {
         for (double& v : r->waveforms.id1) v *= 1000;
         r->column_units[3] = {Dimension::kCurrent, -3, "mA", {}};
       },
       20, 20, 5, 10, ""},
      {"time in us",
       [](TableResult* r, AnalysisSettings*) {
         r->column_units[0] = {Dimension::kTime, -6, "us", {}};
       },
       20, 20, 5, 10e-6, ""},
      {"vm in A",
       [](TableResult* r, AnalysisSettings*) {
         r->column_units[1] = {Dimension::kCurrent, -3, "mA", {}};
       },
       20, 20, 5, 10, "t.txt: column 2 'vm' for vm is in mA, not a voltage"},
      {"no id2", [](TableResult* r, AnalysisSettings*) { r->columns[4] = 0; }, 20, NAN, 5, 10, ""},
      {"no vdhi, a bus of 30 V",
       [](TableResult* r, AnalysisSettings* s) {
         r->columns[2] = 0;
         r->waveforms.vdhi.assign(r->waveforms.time.size(), 99.0);  // the time read again
         s->bus = 30.0;
       },
       20, 20, 5, 10, ""},
      {"no vdhi, no bus", [](TableResult* r, AnalysisSettings*) { r->columns[2] = 0; }, 20, NAN, 5,
       10, ""},
  };
  for (const Case& c : cases) {
    TableResult r;
    r.table = "t.txt";
    r.columns = {1, 2, 3, 4, 5, 6, 7, 0, 0};
    r.column_names = {"time", "vm", "vdhi", "id1", "id2", "vload", "iload", "", ""};
    r.waveforms = steady();
    AnalysisSettings settings;
    settings.rule = Rule::kTrapezoid;
    c.change(&r, &settings);
    analyse_read_columns(settings, false, &r);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    // Within rounding: the time in µs brings every step to seconds first.
    auto same = [](double a, double b) {
      return std::isnan(b) ? std::isnan(a) : std::fabs(a - b) <= 1e-12 * std::fabs(b);
    };
    EXPECT_TRUE(same(r.figures.low_side_loss_w, c.low_w)) << c.what << r.figures.low_side_loss_w;
    EXPECT_TRUE(same(r.figures.high_side_loss_w, c.high_w)) << c.what << r.figures.high_side_loss_w;
    EXPECT_TRUE(same(r.figures.load_power_w, c.load_w)) << c.what;
    EXPECT_EQ(std::isnan(r.figures.switching_loss_percent),
              std::isnan(c.low_w) || std::isnan(c.high_w) || std::isnan(c.load_w))
        << c.what;
    EXPECT_EQ(r.window.to, c.to) << c.what;
    // Constant powers over a window of one bus give no other warning.
    std::string warnings;
    for (const std::string& w : r.warnings) {
      if (w.find("mapped wrong") == std::string::npos) warnings += w;
    }
    EXPECT_EQ(warnings, c.warning) << c.what;
  }
}

// The probe corrections: the sign, then the factor, then the offset, each on its own column.
TEST(Analyse, ProbeCorrectionsInOrder) {
  TableResult r;
  r.table = "t.txt";
  r.waveforms = steady();
  AnalysisSettings settings;
  settings.rule = Rule::kTrapezoid;
  settings.corrections[3] = {-10.0, 0.5};  // id1: inverted (-1) and scaled by 10, plus 0.5
  analyse_waveforms(settings, &r);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.waveforms.id1.front(), -19.5);
  EXPECT_EQ(r.figures.low_side_energy, -1950.0);  // 10 V * -19.5 A * 10 s
  EXPECT_EQ(r.waveforms.id2.front(), 1.0);
}

// A half bridge of 200 000 rows, 100 rows a period, with a row whose time repeats the one
// before and rows that are not numbers: the time at row 30 001 repeats, iload is NaN and
// id1 infinite at row 60 001, vm NaN at row 80 001.
Waveforms faulty_bridge() {
  Waveforms w;
  constexpr int kRows = 200000;
  const double pi = std::acos(-1.0);
  for (int k = 0; k < kRows; ++k) {
    const double phase = 2 * pi * (k % 100) / 100.0;
    w.time.push_back(k == 30000 ? (k - 1) * 1e-8 : k * 1e-8);
    w.vm.push_back(k % 100 < 50 ? 400.0 : 0.0);
    w.vdhi.push_back(400.0 + std::sin(phase));
    w.id1.push_back(3.0 * std::sin(phase + 0.3));
    w.id2.push_back(-3.0 * std::sin(phase + 0.3));
    w.vload.push_back(48.0 + 0.1 * std::sin(2 * phase));
    w.iload.push_back(4.0 + 0.01 * std::cos(2 * phase));
  }
  w.iload[60000] = std::numeric_limits<double>::quiet_NaN();
  w.id1[60000] = std::numeric_limits<double>::infinity();
  w.vm[80000] = std::numeric_limits<double>::quiet_NaN();
  return w;
}

bool same_bits(double a, double b) {
  return bits(a) == bits(b);
}

// The passes over the rows run at once on a table's threads: every figure and every
// warning, in its order, is the same on any thread count, and the first value that is not
// a number is named by its row, then by its column within the row.
TEST(Analyse, SameFiguresAndWarningsOnAnyThreadCount) {
  for (const Rule rule : {Rule::kLegacy, Rule::kTrapezoid}) {
    std::vector<TableResult> results;
    for (const int threads : {1, 2, 8}) {
      TableResult r;
      r.table = "t.txt";
      r.columns = {1, 2, 3, 4, 5, 6, 7, 0, 0};
      r.waveforms = faulty_bridge();
      AnalysisSettings settings;
      settings.rule = rule;
      settings.threads = threads;
      settings.from = 1e-5;
      settings.to = 1.9e-3 + 3e-9;  // both ends between rows
      analyse_read_columns(settings, true, &r);
      ASSERT_TRUE(r.ok) << r.error;
      results.push_back(std::move(r));
    }
    const TableResult& one = results.front();
    ASSERT_GE(one.warnings.size(), 2u);
    EXPECT_EQ(one.warnings[0],
              "t.txt: the time does not increase at row 30001 (0.00029999000000000003 after "
              "0.00029999000000000003)");
    EXPECT_EQ(one.warnings[1],
              "t.txt: row 60001 of the window holds inf for id1: the figures are not finite "
              "numbers");
    for (const TableResult& many : results) {
      EXPECT_EQ(many.warnings, one.warnings);
      const LossFigures& a = one.figures;
      const LossFigures& b = many.figures;
      for (const auto& [x, y] :
           {std::pair{a.low_side_energy, b.low_side_energy},
            std::pair{a.high_side_energy, b.high_side_energy},
            std::pair{a.load_energy, b.load_energy}, std::pair{a.duration, b.duration},
            std::pair{a.drain_min, b.drain_min}, std::pair{a.drain_max, b.drain_max},
            std::pair{a.switching_loss_percent, b.switching_loss_percent},
            std::pair{one.load_voltage_ripple.rms, many.load_voltage_ripple.rms},
            std::pair{one.load_voltage_ripple.peak_to_peak, many.load_voltage_ripple.peak_to_peak},
            std::pair{one.load_current_ripple.mean, many.load_current_ripple.mean},
            std::pair{one.frequency.mean_hz, many.frequency.mean_hz}}) {
        EXPECT_TRUE(same_bits(x, y)) << x << " " << y;
      }
    }
  }
}

}  // namespace
}  // namespace rerorev
