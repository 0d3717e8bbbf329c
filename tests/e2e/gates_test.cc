// The gate columns through the real binary: a small half bridge with both gate-source
// voltages, read from a text table, a delimited file and an ngspice raw file, its dead
// times and turn-off currents from the gates; and the usage errors of the gate options.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/raw_builder.h"
#include "harness.h"

namespace {

constexpr double kStep = 10e-9;
constexpr double kPeriod = 2e-6;  // 500 kHz
constexpr double kDead = 200e-9;  // each gate's turn-off to the other's turn-on, at 6 V
constexpr int kRows = 721;        // three and a half periods and the last node swing

// A 20 ns ramp from 0 to 12 V starting at `at` (rising) within a period's time `tau`.
double ramp(double tau, double at) {
  if (tau <= at) return 0.0;
  if (tau >= at + 20e-9) return 12.0;
  return 12.0 * (tau - at) / 20e-9;
}

// One row: time, vm, vdhi, id1, id2, vload, iload, vgs1, vgs2. The high gate falls at the
// period's start and the node swings down in the 100 ns after it; the low gate rises
// kDead later and falls at half the period, and the node swings back up. Each switch's
// current runs from -2 A (its body diode, zero-voltage) up through its conduction to
// 2.045 A at its gate's turn-off.
std::vector<double> row(int k) {
  const double t = k * kStep;
  auto half = [](double tau, double* v, double* i) {  // the low side's half period
    const double h = kPeriod / 2;
    if (tau < 20e-9) {
      *v = 400.0, *i = 0.0;
    } else if (tau < 120e-9) {
      *v = 400.0 - 400.0 * (tau - 20e-9) / 100e-9, *i = -2.0 * (tau - 20e-9) / 100e-9;
    } else if (tau < h + 20e-9) {
      *v = 0.0, *i = -2.0 + 4.0 * (tau - 120e-9) / 880e-9;
    } else if (tau < h + 120e-9) {
      const double top = -2.0 + 4.0 * 900.0 / 880.0;
      *v = 400.0 * (tau - h - 20e-9) / 100e-9, *i = top * (1.0 - (tau - h - 20e-9) / 100e-9);
    } else {
      *v = 400.0, *i = 0.0;
    }
  };
  const int per_period = 200;  // kPeriod / kStep
  const double tau = (k % per_period) * kStep;
  double vlo = 0, ilo = 0, vhi = 0, ihi = 0;
  half(tau, &vlo, &ilo);
  half(((k + per_period / 2) % per_period) * kStep, &vhi, &ihi);
  const double h = kPeriod / 2;
  const double glo = tau < h ? ramp(tau, kDead) : 12.0 - ramp(tau, h);
  const double ghi = tau < h ? 12.0 - ramp(tau, 0.0) : ramp(tau, h + kDead);
  return {t, vlo, 400.0, ilo, ihi, 48.0, 4.0, glo, ghi};
}

std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", v);
  return text;
}

// A change made to a row (its number and its values) before it is written.
using RowChange = std::function<void(int, std::vector<double>*)>;

std::string table(const char* separator, const RowChange& change = {}) {
  std::string out = std::string("time") + separator + "vsw" + separator + "vbus" + separator +
                    "ilo" + separator + "ihi" + separator + "vout" + separator + "iout" +
                    separator + "g_lo" + separator + "g_hi\n";
  for (int k = 0; k < kRows; ++k) {
    std::vector<double> r = row(k);
    if (change) change(k, &r);
    for (std::size_t q = 0; q < r.size(); ++q) out += (q > 0 ? separator : "") + number(r[q]);
    out += "\n";
  }
  return out;
}

std::string raw_file() {
  rerorev::raw_builder::Plot plot;
  plot.variables = {{"time", "time"},       {"v(sw)", "voltage"},   {"v(bus)", "voltage"},
                    {"i(vlo)", "current"},  {"i(vhi)", "current"},  {"v(out)", "voltage"},
                    {"i(vout)", "current"}, {"v(g_lo)", "voltage"}, {"v(g_hi)", "voltage"}};
  for (int k = 0; k < kRows; ++k) plot.points.push_back(row(k));
  return rerorev::raw_builder::ngspice(plot);
}

e2e::Run run_with(std::vector<std::string> args) {
  e2e::Setup setup;
  setup.args = std::move(args);
  setup.files = {
      {"bridge.txt", table(" ")}, {"bridge.csv", table(",")}, {"bridge.raw", raw_file()}};
  return e2e::run(setup);
}

std::string line_with(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

// Every reader fills the gates; the level moves the instants and so the figures.
TEST(Gates, DeadTimeAndTurnOffCurrentFromEveryReader) {
  const struct {
    std::vector<std::string> args;
    const char* dead_time;  // the text's dead-time line
    const char* cut;        // the low side's turn-off current
  } cases[] = {
      {{"--breakdown", "--columns", "vgs1=8,vgs2=9", "bridge.txt"},
       "  dead time, high side off to low side on: 200 ns (200 ns to 200 ns); low side "
       "off to high side on: 200 ns (200 ns to 200 ns) (from the gates at 6.000 V (low "
       "side) and 6.000 V (high side); the turn-off currents at the gates' turn-offs)",
       "    turn-off current 2.045 A (2.045 A to 2.045 A)"},
      {{"--breakdown", "--columns",
        "vm=vsw,vdhi=vbus,id1=ilo,id2=ihi,vload=vout,iload=iout,"
        "vgs1=g_lo,vgs2=G_HI",
        "bridge.csv"},
       "  dead time, high side off to low side on: 200 ns (200 ns to 200 ns); low side "
       "off to high side on: 200 ns (200 ns to 200 ns) (from the gates at 6.000 V (low "
       "side) and 6.000 V (high side); the turn-off currents at the gates' turn-offs)",
       "    turn-off current 2.045 A (2.045 A to 2.045 A)"},
      {{"--breakdown", "--columns", "vgs1='v(g_lo)',vgs2=9", "--gate-level", "25%", "bridge.raw"},
       "  dead time, high side off to low side on: 190 ns (190 ns to 190 ns); low side "
       "off to high side on: 190 ns (190 ns to 190 ns) (from the gates at 3.000 V (low "
       "side) and 3.000 V (high side); the turn-off currents at the gates' turn-offs)",
       "    turn-off current 2.068 A (2.068 A to 2.068 A)"},
      {{"--breakdown", "--columns", "vgs1=8,vgs2=9", "--gate-level", "9V", "bridge.txt"},
       "  dead time, high side off to low side on: 210 ns (210 ns to 210 ns); low side "
       "off to high side on: 210 ns (210 ns to 210 ns) (from the gates at 9.000 V (low "
       "side) and 9.000 V (high side); the turn-off currents at the gates' turn-offs)",
       "    turn-off current 2.023 A (2.023 A to 2.023 A)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args[2]);
    const e2e::Run r = run_with(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(line_with(r.out, "  dead time"), c.dead_time);
    const std::string currents = line_with(r.out, "    turn-off current");
    EXPECT_EQ(currents.substr(0, currents.find(';')), c.cut);
    EXPECT_NE(line_with(r.out, "  node transition"), "");  // the voltages' figure stays
  }

  // JSON: the gates' columns, levels and dead times; without the gates none of them.
  e2e::Run r =
      run_with({"--breakdown", "--format", "json", "--columns", "vgs1=8,vgs2=9", "bridge.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out)[0];
  EXPECT_EQ(j["columns"]["vgs1"], 8);
  EXPECT_EQ(j["columns"]["vgs2"], 9);
  const nlohmann::json& b = j["breakdown"];
  EXPECT_DOUBLE_EQ(b["gate_level_v"]["low_side"].get<double>(), 6.0);
  for (const char* key : {"high_off_to_low_on_s", "low_off_to_high_on_s"}) {
    for (const char* figure : {"mean", "min", "max"}) {
      EXPECT_NEAR(b["dead_time"][key][figure].get<double>(), kDead, 1e-15) << key << figure;
    }
  }
  EXPECT_NEAR(b["low_side"]["turn_off_current_a"].get<double>(), -2.0 + 4.0 * 890.0 / 880.0,
              1e-10);  // the table's 12 digits
  EXPECT_NEAR(b["high_side"]["turn_off_current_a"].get<double>(), -2.0 + 4.0 * 890.0 / 880.0,
              1e-10);
  r = run_with({"--breakdown", "--format", "json", "bridge.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json plain = nlohmann::json::parse(r.out)[0];
  EXPECT_FALSE(plain["columns"].contains("vgs1"));
  EXPECT_FALSE(plain["breakdown"].contains("dead_time"));
  EXPECT_FALSE(plain["breakdown"].contains("gate_level_v"));
}

TEST(Gates, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;  // the first line of standard error
  } cases[] = {
      {{"--columns", "vgs1=8", "bridge.txt"},
       2,
       "rerorev: --columns: the gates are given together: vgs1 (low side) and vgs2 (high side)"},
      {{"--breakdown", "--gate-level", "50", "bridge.txt"},
       2,
       "rerorev: --gate-level needs --breakdown and the gates' columns (--columns "
       "vgs1=N,vgs2=M)"},
      {{"--columns", "vgs1=8,vgs2=9", "--gate-level", "50", "bridge.txt"},
       2,
       "rerorev: --gate-level needs --breakdown and the gates' columns (--columns "
       "vgs1=N,vgs2=M)"},
      {{"--breakdown", "--columns", "vgs1=8,vgs2=9", "--gate-level", "100", "bridge.txt"},
       2,
       "rerorev: --gate-level: '100' is not a level (50, 50% of each gate's swing, or 4.5V)"},
      {{"--breakdown", "--columns", "vgs1=8,vgs2=9", "--gate-level", "5A", "bridge.txt"},
       2,
       "rerorev: --gate-level: '5A' is not a level (50, 50% of each gate's swing, or 4.5V)"},
      {{"--columns", "vgs1=8,vgs2=9", "bridge.txt"},
       2,
       "rerorev: --columns: the gates (vgs1, vgs2) are read for --breakdown alone"},
      {{"--invert", "vgs1", "--breakdown", "bridge.txt"},
       2,
       "rerorev: --invert, --scale and --offset: vgs1 needs the gates' columns (--columns "
       "vgs1=N,vgs2=M)"},
      {{"--breakdown", "--columns", "vgs1=8,vgs2=12", "bridge.txt"},
       1,
       "rerorev: bridge.txt:2: column 12 lies past the row's 9 values"},
      {{"--breakdown", "--columns", "vgs1=8,vgs2=12", "bridge.raw"},
       1,
       "rerorev: bridge.raw: column 12 for vgs2 lies past the file's 9 traces"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const e2e::Run r = run_with(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
    EXPECT_EQ(r.out, "");
  }
}

// A few samples far outside the swing (an over-range reading, spikes), NaN, a gate that
// never switches and a reversed probe: the rest levels, the instants and the turn-off
// currents stay the clean table's, and each is named in a warning.
TEST(Gates, HostileGateSamples) {
  const std::string clean_dead_time =
      "  dead time, high side off to low side on: 200 ns (200 ns to 200 ns); low side "
      "off to high side on: 200 ns (200 ns to 200 ns) (from the gates at 6.000 V (low "
      "side) and 6.000 V (high side); the turn-off currents at the gates' turn-offs)";
  const std::string clean_cut = "    turn-off current 2.045 A (2.045 A to 2.045 A)";
  const double tau_on = kDead + 20e-9;  // the low gate has just reached 12 V
  const struct {
    const char* what;
    RowChange change;
    std::vector<std::string> options;
    std::string dead_time;  // empty: the clean table's
    std::string err;
  } cases[] = {
      {"over-range sample",
       [](int k, std::vector<double>* r) {
         if (k == 150) (*r)[7] = 9.9e37;
       },
       {},
       "",
       "rerorev: warning: g.txt: breakdown: the low-side gate lies far outside its swing from 0 "
       "to 12 V at row 151 (9.9e+37 V): left out of its levels and edges\n"},
      {"three rows at 25 V while off",
       [](int k, std::vector<double>* r) {
         if (k >= 350 && k <= 352) (*r)[7] = 25;
       },
       {},
       "",
       "rerorev: warning: g.txt: breakdown: the low-side gate lies far outside its swing from 0 "
       "to 12 V at rows 351, 352 and 353 (25 V): left out of its levels and edges\n"},
      {"ringing after every edge",
       [tau_on](int k, std::vector<double>* r) {
         const double tau = (k % 200) * kStep;
         if (tau > tau_on && tau < tau_on + 25e-9) (*r)[7] = 20;
         if (tau > kPeriod / 2 + 20e-9 && tau < kPeriod / 2 + 45e-9) (*r)[7] = -8;
       },
       {},
       "",
       ""},
      {"NaN",
       [](int k, std::vector<double>* r) {
         if (k == 150 || k == 420) (*r)[8] = NAN;
       },
       {},
       "",
       "rerorev: warning: g.txt: breakdown: the high-side gate is not a number at rows 151 and "
       "421: left out of its levels and edges\n"},
      {"constant gate",
       [](int, std::vector<double>* r) { (*r)[7] = 12; },
       {},
       "  dead time, high side off to low side on: not measured; low side off to high side on: "
       "not measured (from the gates at 12.00 V (low side) and 6.000 V (high side); the "
       "turn-off currents at the gates' turn-offs)",
       "rerorev: warning: g.txt: breakdown: the low-side gate stays at 12 V in the window: it "
       "gives no edges\n"},
      {"reversed probe",
       [](int, std::vector<double>* r) { (*r)[7] = -(*r)[7]; },
       {},
       "-",
       "rerorev: warning: g.txt: breakdown: the low-side gate rests at -12 V and 0 V, further "
       "below 0 V than above it: is its probe reversed? (--invert vgs1)\n"},
      {"reversed probe turned",
       [](int, std::vector<double>* r) { (*r)[7] = -(*r)[7]; },
       {"--invert", "vgs1"},
       "",
       ""},
      {"probe ratio",
       [](int, std::vector<double>* r) { (*r)[8] /= 10; },
       {"--scale", "vgs2=10"},
       "",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--breakdown", "--columns", "vgs1=8,vgs2=9", "g.txt"});
    e2e::Setup setup;
    setup.args = args;
    setup.files = {{"g.txt", table(" ", c.change)}};
    const e2e::Run r = e2e::run(setup);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    if (c.dead_time == "-") continue;  // the instants of a reversed gate are not the drive's
    EXPECT_EQ(line_with(r.out, "  dead time"), c.dead_time.empty() ? clean_dead_time : c.dead_time);
    if (c.dead_time.empty()) {
      const std::string currents = line_with(r.out, "    turn-off current");
      EXPECT_EQ(currents.substr(0, currents.find(';')), clean_cut);
    }
  }
}

}  // namespace
