// Probe corrections through the real binary: a reversed probe, a probe ratio and an offset
// taken out before anything else, so that the figures and the breakdown are those of the
// correctly probed table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"

namespace {

e2e::Run run_with(std::vector<std::string> args, const std::string& table) {
  e2e::Setup setup;
  setup.args = std::move(args);
  setup.files = {{"t.txt", table}};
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

TEST(ProbeCorrections, GiveTheCorrectlyProbedFigures) {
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
       {"--scale", "vm=10", "--scale", "VDHI=10"},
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
    const nlohmann::json j = figures(run_with(args, probed));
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

TEST(ProbeCorrections, MistakesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--invert", "time"}, "rerorev: --invert: 'time' is not vm, vdhi, id1, id2, vload or iload"},
      {{"--invert", "id1,id1"}, "rerorev: --invert: id1 is named twice"},
      {{"--scale", "vm=0"}, "rerorev: --scale: 'vm=0' is not KEY=FACTOR (a factor other than 0)"},
      {{"--scale", "vm"}, "rerorev: --scale: 'vm' is not KEY=FACTOR"},
      {{"--offset", "ix=1"}, "rerorev: --offset: 'ix=1' is not KEY=VALUE"},
      {{"--offset", "id1=1", "--offset", "id1=2"}, "rerorev: --offset: id1 is named twice"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("t.txt");
    const e2e::Run r = run_with(args, "t\n");
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
