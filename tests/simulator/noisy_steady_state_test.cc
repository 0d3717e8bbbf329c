// The steady-state check on simulated captures with a probe's white noise on every row:
// 0.25 % of the bus on both voltages and 1 % of the peak current on both currents, normal
// draws from seeded generators. The shipped bridges in steady state (the GaN-like one with
// its 16 V/ns edges, where the noise moves every level crossing, and the LLC converter)
// stay silent whatever the seed; the LLC converter's first 60 µs from power-up, under the
// same noise (its peak current the settled one's), warn on both switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "breakdown/breakdown.h"
#include "ngspice_run.h"
#include "table_analysis/analyse.h"
#include "table_analysis/columns.h"

namespace rerorev {
namespace {

constexpr std::uint64_t kSeeds[] = {1, 2, 3, 4, 5, 6};

struct Capture {
  const char* name;     // the shipped netlist, examples/<name>.cir
  const char* columns;  // its table's columns
  bool from_power_up;   // the run starts at 0 and the window ends at 60 µs
  bool warns;           // both switches' warnings, on every seed
};

void PrintTo(const Capture& capture, std::ostream* out) {
  *out << capture.name << (capture.from_power_up ? " from power-up" : "");
}

// The shipped netlist, its output files named after `name`; from power-up, the run starts
// at 0 instead of its settled start.
std::string netlist(const Capture& c, const std::string& name) {
  std::istringstream lines(
      read_file(fs::path(RERO_SOURCE_DIR) / "examples" / (std::string(c.name) + ".cir")));
  std::ostringstream n;
  for (std::string line; std::getline(lines, line);) {
    if (c.from_power_up && line.rfind(".param tstart=", 0) == 0) {
      line = ".param tstart=0" + line.substr(line.find(' ', 14));
    }
    const std::string old_name = std::string(c.name) + ".";
    for (std::size_t at; (at = line.find(old_name)) != std::string::npos;) {
      line.replace(at, old_name.size(), name + ".");
    }
    n << line << "\n";
  }
  return n.str();
}

bool warns_of_transient(const Breakdown& b, const char* side) {
  return std::any_of(b.messages.begin(), b.messages.end(), [&](const std::string& m) {
    return m.rfind(std::string(side) + ": the switching and conduction energy per cycle", 0) == 0;
  });
}

class NoisySteadyState : public testing::TestWithParam<Capture> {};

TEST_P(NoisySteadyState, ShippedBridgesUnderProbeNoise) {
  const Capture& c = GetParam();
  const std::string name = std::string(c.name) + (c.from_power_up ? "_power_up" : "_noisy");
  WorkFolder folder("steady-" + name);
  const fs::path source = folder.path() / (name + ".cir");
  std::ofstream(source, std::ios::binary) << netlist(c, name);
  ASSERT_EQ(run_ngspice(folder.path(), source, "run.log"), 0)
      << "ngspice did not run (install it: scripts/install-deps.sh ngspice)\n"
      << read_file(folder.path() / "run.log");
  AnalysisSettings settings;
  std::string error;
  ASSERT_TRUE(parse_column_list(c.columns, &settings.columns, &error)) << error;
  const TableResult table =
      analyse_table((folder.path() / (name + ".txt")).string(), settings).front();
  ASSERT_TRUE(table.ok) << table.error << read_file(folder.path() / "run.log");
  Window window = table.window;
  if (c.from_power_up) window.to = 60e-6;

  // Without noise the verdict is the capture's own.
  const Breakdown clean = compute_breakdown(table.waveforms, window, {});
  ASSERT_TRUE(clean.ok);
  EXPECT_EQ(warns_of_transient(clean, "low side"), c.warns);

  const Waveforms& w = table.waveforms;
  const double bus = *std::max_element(w.vdhi.begin(), w.vdhi.end());
  // The peak current of the settled run's last 40 µs: from power-up, the output
  // capacitor's inrush reaches hundreds of amperes.
  double peak = 0.0;
  for (std::size_t k = 0; k < w.time.size(); ++k) {
    if (w.time[k] < w.time.back() - 40e-6) continue;
    peak = std::max({peak, std::fabs(w.id1[k]), std::fabs(w.id2[k])});
  }
  for (std::uint64_t seed : kSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 generator(seed);
    std::normal_distribution<double> volts(0.0, 0.0025 * bus);
    std::normal_distribution<double> amps(0.0, 0.01 * peak);
    Waveforms noisy = w;
    for (std::size_t k = 0; k < noisy.time.size(); ++k) {
      noisy.vm[k] += volts(generator);
      noisy.vdhi[k] += volts(generator);
      noisy.id1[k] += amps(generator);
      noisy.id2[k] += amps(generator);
    }
    for (const Breakdown& b :
         {compute_breakdown(noisy, window, {}), compute_breakdown(noisy, window, [] {
            BreakdownOptions o;
            o.low_coss = OutputCapacitance::constant(150e-12);
            o.high_coss = OutputCapacitance::constant(150e-12);
            return o;
          }())}) {
      ASSERT_TRUE(b.ok);
      ASSERT_GE(b.low_side.cycles, 3u);
      EXPECT_EQ(warns_of_transient(b, "low side"), c.warns) << testing::PrintToString(b.messages);
      EXPECT_EQ(warns_of_transient(b, "high side"), c.warns) << testing::PrintToString(b.messages);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Captures, NoisySteadyState,
    testing::Values(
        Capture{"gan_bridge",
                "vm='v(sw)',vdhi='v(vbus)',id1='i(vid_lo)',id2='i(vid_hi)',vload=none,iload=none",
                false, false},
        Capture{"llc_zvs",
                "vm='v(sw)',vdhi='v(drain_hi)',id1='i(vid_lo)',id2='i(vid_hi)',vload=none,"
                "iload=none",
                false, false},
        Capture{"llc_zvs",
                "vm='v(sw)',vdhi='v(drain_hi)',id1='i(vid_lo)',id2='i(vid_hi)',vload=none,"
                "iload=none",
                true, true}),
    [](const testing::TestParamInfo<Capture>& info) {
      return std::string(info.param.name) + (info.param.from_power_up ? "_power_up" : "");
    });

}  // namespace
}  // namespace rerorev
