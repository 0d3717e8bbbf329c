// Captures as they are measured, through the real binary: probe corrections (a reversed
// probe, a probe ratio and an offset taken out before anything else, so that the figures
// and the breakdown are those of the correctly probed table) and channels a capture does
// not hold (`KEY=none`, --bus).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"

namespace {

e2e::Run run_with(std::vector<std::string> args, const std::string& table,
                  const std::string& name = "t.txt") {
  e2e::Setup setup;
  setup.args = std::move(args);
  setup.files = {{name, table}};
  return e2e::run(setup);
}

// A switching half bridge (100 kHz, sine currents), each row's seven values passed through
// `probe` (index 0 is time) before they are written.
std::string table(const std::function<double(int, double)>& probe) {
  std::string text = "time vm vdhi id1 id2 vload iload\n";
  char line[256];
  for (int k = 0; k < 3000; ++k) {
    const double phase = std::fmod(k, 1000.0) / 1000.0;
    const double i = 3.0 * std::sin(6.283185307179586 * phase);
    const double row[7] = {k * 1e-8,
                           phase < 0.5 ? 0.2 : 399.8,
                           400,
                           phase < 0.5 ? i : 0.01,
                           phase < 0.5 ? 0.01 : -i,
                           48.0,
                           8.0};
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g\n",
                  probe(0, row[0]), probe(1, row[1]), probe(2, row[2]), probe(3, row[3]),
                  probe(4, row[4]), probe(5, row[5]), probe(6, row[6]));
    text += line;
  }
  return text;
}

nlohmann::json figures(const e2e::Run& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? nlohmann::json::parse(r.out)[0] : nlohmann::json::object();
}

TEST(CapturesProbeCorrections, GiveTheCorrectlyProbedFigures) {
  const std::vector<std::string> json = {"--format", "json", "--breakdown", "t.txt"};
  const std::string truth = table([](int, double v) { return v; });
  const nlohmann::json expected = figures(run_with(json, truth));
  struct Case {
    const char* what;
    std::function<double(int, double)> probe;  // what the probes wrote
    std::vector<std::string> correction;
    double tolerance;  // relative; 0: the same bits
  };
  const Case cases[] = {
      {"both switch currents reversed",
       [](int q, double v) { return q == 3 || q == 4 ? -v : v; },
       {"--invert", "id1,id2"},
       0},
      {"10:1 voltage probes",
       [](int q, double v) { return q == 1 || q == 2 ? v / 10 : v; },
       {"--scale=vm=10", "--scale", "VDHI=10"},
       1e-13},
      {"a current probe's offset and a reversed load probe",
       [](int q, double v) { return q == 6   ? -v
                                    : q == 3 ? v + 0.05
                                             : v; },
       {"--offset", "id1=-50m", "--invert", "iload"},
       1e-9},
      {"a 0.1 V/A current probe reversed",
       [](int q, double v) { return q == 4 ? -0.1 * v : v; },
       {"--scale", "id2=10", "--invert", "id2"},
       1e-13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string probed = table(c.probe);
    // Uncorrected, the figures are wrong.
    const nlohmann::json wrong = figures(run_with(json, probed));
    EXPECT_TRUE(wrong["low_side_energy_j"] != expected["low_side_energy_j"] ||
                wrong["high_side_energy_j"] != expected["high_side_energy_j"] ||
                wrong["load_energy_j"] != expected["load_energy_j"]);
    std::vector<std::string> args = c.correction;
    args.insert(args.end(), json.begin(), json.end());
    const e2e::Run first = run_with(args, probed);
    const nlohmann::json j = figures(first);
    // Right before the table, a correction takes its one value and leaves the table be.
    std::vector<std::string> last(json.begin(), json.end() - 1);
    last.insert(last.end(), c.correction.begin(), c.correction.end());
    last.push_back(json.back());
    const e2e::Run before_table = run_with(last, probed);
    EXPECT_EQ(before_table.status, first.status);
    EXPECT_EQ(before_table.out, first.out);
    EXPECT_EQ(before_table.err, first.err);
    for (const char* key : {"low_side_energy_j", "high_side_energy_j", "load_energy_j"}) {
      const double want = expected[key].get<double>();
      EXPECT_LE(std::fabs(j[key].get<double>() - want), c.tolerance * std::fabs(want)) << key;
    }
    EXPECT_EQ(j["breakdown"]["low_side"]["zvs_turn_ons"],
              expected["breakdown"]["low_side"]["zvs_turn_ons"]);
    EXPECT_EQ(j["breakdown"]["high_side"]["hard_turn_ons"],
              expected["breakdown"]["high_side"]["hard_turn_ons"]);
    EXPECT_EQ(j["warnings"], expected["warnings"]);
  }
}

// Options given wrong on a table: each a usage error (status 2) whose message begins
// with `err`, and nothing on standard output.
struct UsageCase {
  std::vector<std::string> args;
  std::string err;
};

template <std::size_t N>
void expect_usage_errors(const UsageCase (&cases)[N]) {
  for (const UsageCase& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("t.txt");
    const e2e::Run r = run_with(args, "t\n");
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(CapturesProbeCorrections, MistakesAreUsageErrors) {
  const UsageCase cases[] = {
      {{"--invert", "time"},
       "rerorev: --invert: 'time' is not vm, vdhi, id1, id2, vload, iload, vgs1 or vgs2"},
      {{"--invert", "id1,id1"}, "rerorev: --invert: id1 is named twice"},
      {{"--scale", "vm=0"}, "rerorev: --scale: 'vm=0' is not KEY=FACTOR (a factor other than 0)"},
      {{"--scale", "vm"}, "rerorev: --scale: 'vm' is not KEY=FACTOR"},
      {{"--offset", "ix=1"}, "rerorev: --offset: 'ix=1' is not KEY=VALUE"},
      {{"--offset", "id1=1", "--offset", "id1=2"}, "rerorev: --offset: id1 is named twice"},
  };
  expect_usage_errors(cases);
}

// The capture's columns: only those of `keep` (0-based, in the table's order), comma
// separated, with a heading naming them.
std::string capture(const std::string& full, const std::vector<int>& keep) {
  const char* const names[] = {"t", "vm", "vdhi", "id1", "id2", "vload", "iload"};
  std::string out;
  for (std::size_t k = 0; k < keep.size(); ++k) out += std::string(k ? "," : "") + names[keep[k]];
  out += "\n";
  std::size_t at = full.find('\n') + 1;
  std::vector<std::string> values;
  while (at < full.size()) {
    const std::size_t end = full.find('\n', at);
    values.clear();
    for (std::size_t p = at; p < end;) {
      const std::size_t blank = std::min(full.find(' ', p), end);
      values.push_back(full.substr(p, blank - p));
      p = blank + 1;
    }
    for (std::size_t k = 0; k < keep.size(); ++k) {
      out += (k ? "," : "") + values[static_cast<std::size_t>(keep[k])];
    }
    out += "\n";
    at = end + 1;
  }
  return out;
}

// A quantity left out gives null (JSON), an empty field (CSV) and "not measured" (text) for
// the figures that need it; the others are those of the whole table. A capture of one
// switch, with --bus for the drain, gives that switch's loss and breakdown.
TEST(CapturesMissingChannels, FiguresThatNeedThemAreNotMeasured) {
  const std::string full = table([](int, double v) { return v; });
  const nlohmann::json whole =
      figures(run_with({"--format", "json", "--breakdown", "t.txt"}, full));
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> args;
    std::vector<const char*> measured;   // of low_side_loss_w, high_side_loss_w, load_power_w
    std::vector<const char*> not_drawn;  // the plot's legends that are left out
  };
  const Case cases[] = {
      {"no high-side current",
       full,
       {"--columns", "id2=none"},
       {"low_side_loss_w", "load_power_w"},
       {"high-side current", "high-side power"}},
      {"no load",
       full,
       {"--columns", "vload=none"},
       {"low_side_loss_w", "high_side_loss_w"},
       {"load voltage"}},
      {"no drain voltage",
       full,
       {"--columns", "vdhi=none"},
       {"low_side_loss_w", "load_power_w"},
       {"high-side drain voltage", "high-side power"}},
      {"the drain voltage from --bus",
       full,
       {"--bus", "400", "--columns", "vdhi=none"},
       {"low_side_loss_w", "high_side_loss_w", "load_power_w"},
       {}},
      {"a two-channel capture of the low side",
       capture(full, {0, 1, 3}),
       {"--bus", "400V", "--columns", "vm=vm,id1=id1,id2=none,vload=none,iload=none"},
       {"low_side_loss_w"},
       {"high-side current", "high-side power", "load voltage", "load current"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--format", "json", "--breakdown", "c.csv"});
    const nlohmann::json j = figures(run_with(args, c.file, "c.csv"));
    for (const char* key : {"low_side_loss_w", "high_side_loss_w", "load_power_w"}) {
      const bool measured = std::find_if(c.measured.begin(), c.measured.end(), [&](const char* m) {
                              return std::string(m) == key;
                            }) != c.measured.end();
      if (measured) {
        EXPECT_DOUBLE_EQ(j[key].get<double>(), whole[key].get<double>()) << key;
      } else {
        EXPECT_TRUE(j[key].is_null()) << key;
      }
    }
    EXPECT_EQ(j["switching_loss_percent"].is_null(), c.measured.size() < 3);
    // The high side's breakdown needs its current and its drain voltage, not the load.
    const bool high = std::find_if(c.measured.begin(), c.measured.end(), [](const char* m) {
                        return std::string(m) == "high_side_loss_w";
                      }) != c.measured.end();
    EXPECT_EQ(j["breakdown"]["high_side"].is_null(), !high);
    if (std::string(c.what) == "no drain voltage") {
      // No bus for the levels in %: the breakdown says so and finds no cycle; the bus and
      // the levels are null, not the zeros filled in.
      EXPECT_NE(j["breakdown"]["messages"].dump().find("bus"), std::string::npos)
          << j["breakdown"]["messages"];
      for (const char* key : {"bus_v", "on_level_v", "off_level_v"}) {
        EXPECT_TRUE(j["breakdown"][key].is_null()) << key;
      }
    } else {
      EXPECT_EQ(j["breakdown"]["low_side"]["zvs_turn_ons"],
                whole["breakdown"]["low_side"]["zvs_turn_ons"]);
    }
  }
  // What is left out is not drawn, and so gives no warning of a constant line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--plot", "p.svg", "c.csv"});
    const e2e::Run r = run_with(args, c.file, "c.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string svg = r.files_after.count("p.svg") ? r.files_after.at("p.svg") : "";
    ASSERT_NE(svg.find(">low-side current"), std::string::npos);
    for (const char* legend : c.not_drawn) {
      EXPECT_EQ(svg.find(std::string(">") + legend), std::string::npos) << legend;
      EXPECT_EQ(r.err.find(legend), std::string::npos) << r.err;
    }
  }
  // Finite values whose powers overflow are said to.
  e2e::Run big = run_with({"--bus", "1e308", "--columns", "vdhi=none", "c.csv"}, full, "c.csv");
  EXPECT_EQ(big.status, 0);
  EXPECT_NE(big.err.find("rerorev: warning: c.csv: the high-side switch's loss is inf: the powers "
                         "overflow a double (are --bus and the probe factors right?)\n"),
            std::string::npos)
      << big.err;

  // The same capture in text and CSV.
  const std::vector<std::string> one_switch = {"--bus", "400", "--columns",
                                               "vm=2,id1=3,id2=none,vload=none,iload=none"};
  std::vector<std::string> args = one_switch;
  args.push_back("c.csv");
  const std::string two = capture(full, {0, 1, 3});
  e2e::Run r = run_with(args, two, "c.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string low = "  low-side switch loss    ";
  ASSERT_NE(r.out.find(low), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.find("  high-side")),
            "  high-side switch loss   not measured\n"
            "  load power              not measured\n"
            "  switching loss          not measured (both switches' losses of the load power)\n"
            "  input power             not measured (no bus current, ibus)\n"
            "  efficiency              not measured\n"
            "  switching frequency     100.0 kHz (100.0 kHz to 100.0 kHz over 2 periods of the "
            "switch node)\n"
            "  ripple                  not measured\n");
  args.insert(args.begin(), {"--format", "csv", "--breakdown"});
  r = run_with(args, two, "c.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t line = r.out.find('\n') + 1;
  ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;  // the low side only
  EXPECT_EQ(r.out.find(",low_side,", line) != std::string::npos, true) << r.out;
  EXPECT_NE(r.out.find(",trapezoid,"), std::string::npos);
  EXPECT_NE(r.out.find(",,,low_side,"), std::string::npos) << r.out;  // high, load, percent empty
}

TEST(CapturesMissingChannels, MistakesAreUsageErrors) {
  const UsageCase cases[] = {
      {{"--columns", "vm=none"}, "rerorev: --columns: vm cannot be none"},
      {{"--columns", "time=none"}, "rerorev: --columns: time cannot be none"},
      {{"--bus", "400", "--columns", "vdhi=3"},
       "rerorev: --bus and --columns vdhi= both give the drain voltage"},
      {{"--bus", "high"}, "rerorev: --bus: 'high' is not a voltage"},
  };
  expect_usage_errors(cases);
}

}  // namespace
