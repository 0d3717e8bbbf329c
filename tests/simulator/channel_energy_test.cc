// The channel's own turn-on and turn-off energies against ngspice on the shipped GaN-like
// half bridge (examples/gan_bridge.cir): 400 V, 500 kHz, an inductor from the switch node
// to the bus's mid-point, and 150 pF of output capacitance on each switch as an explicit
// capacitor inside its drain probe, with a 0 V source in series with the capacitor. ngspice so
// gives the channel's current (the drain current less the capacitor's), and its own integral of the
// channel's power over every turn-on and turn-off the breakdown reports (a second run over the raw
// file). Three points: full zero-voltage switching, partial zero-voltage switching at
// light load (the node swings a third of the bus), and a dead time too short for the node
// to reach its rail.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "breakdown/breakdown.h"
#include "ngspice_run.h"
#include "table_analysis/analyse.h"
#include "table_analysis/columns.h"

namespace rerorev {
namespace {

constexpr double kBus = 400.0;
constexpr double kCoss = 150e-12;
constexpr double kThreshold = 1.7;  // the switches' gate threshold, the breakdown's gate level

struct Point {
  const char* name;
  const char* inductance;  // sets the current at the switching instants
  const char* dead_time;
  TurnOnVerdict verdict;  // of every turn-on of both switches
};

void PrintTo(const Point& point, std::ostream* out) {
  *out << point.name;
}

// The shipped netlist (examples/gan_bridge.cir) for one point: its inductance and dead
// time, and its files named after the point (<name>.txt for the analysis, <name>.raw for
// the second run).
std::string netlist(const Point& p) {
  std::istringstream lines(read_file(fs::path(RERO_SOURCE_DIR) / "examples" / "gan_bridge.cir"));
  std::ostringstream n;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".param tper=", 0) == 0) {
      line = std::string(".param tper=2u td=") + p.dead_time + " trise=2n lind=" + p.inductance;
    }
    for (std::size_t at; (at = line.find("gan_bridge.")) != std::string::npos;) {
      line.replace(at, 10, p.name);
    }
    n << line << "\n";
  }
  return n.str();
}

struct Side {
  const char* tag;
  const char* voltage;
  const char* channel_current;
  const char* gate;
  const SwitchBreakdown* s;
};

// Each edge's channel energy as the difference of ngspice's integrals from the first row
// to its two ends (as the shipped netlists' test measures its spans), and each turn-on's
// voltage where the gate crosses the threshold.
void measure(const Side& side, std::ostream& script) {
  script << "let v_" << side.tag << " = " << side.voltage << "\n"
         << "let p_" << side.tag << " = v_" << side.tag << " * (" << side.channel_current << ")\n"
         << "let g_" << side.tag << " = " << side.gate << "\n";
  const auto edge = [&](const char* kind, std::size_t k, double start, double end) {
    for (const auto& [which, at] : {std::pair{"a", start}, std::pair{"b", end}}) {
      script << "meas tran " << kind << "_" << side.tag << "_" << k << "_" << which << " integ p_"
             << side.tag << " to=" << seventeen(at) << "\n";
    }
  };
  for (std::size_t k = 0; k < side.s->turn_ons.size(); ++k) {
    const TurnOn& on = side.s->turn_ons[k];
    edge("on", k, on.start, on.end);
    const std::string n = std::string(side.tag) + "_" + std::to_string(k);
    script << "meas tran tth_" << n << " when g_" << side.tag << "=" << kThreshold
           << " rise=1 from=" << seventeen(on.start - 100e-9) << "\n"
           << "meas tran vth_" << n << " find v_" << side.tag << " at=tth_" << n << "\n";
  }
  for (std::size_t k = 0; k < side.s->turn_offs.size(); ++k) {
    edge("off", k, side.s->turn_offs[k].start, side.s->turn_offs[k].end);
  }
}

double difference(const std::map<std::string, double>& m, const std::string& key) {
  EXPECT_TRUE(m.count(key + "a") && m.count(key + "b")) << key;
  return m.count(key + "a") && m.count(key + "b") ? m.at(key + "b") - m.at(key + "a") : NAN;
}

// Within the complete cycles: each turn-on's and turn-off's channel energy within 10 % of
// the switch's switching energy per cycle (ngspice's turn-on and turn-off energies).
void check(const Side& side, const std::map<std::string, double>& ngspice, const Point& point) {
  SCOPED_TRACE(side.tag);
  const SwitchBreakdown& s = *side.s;
  const auto inside = [&](double t) { return t >= s.first_cycle_start && t < s.last_cycle_end; };
  double on_sum = 0, off_sum = 0;
  std::size_t ons = 0, offs = 0;
  for (std::size_t k = 0; k < s.turn_ons.size(); ++k) {
    if (!inside(s.turn_ons[k].start)) continue;
    on_sum += difference(ngspice, "on_" + std::string(side.tag) + "_" + std::to_string(k) + "_");
    ++ons;
  }
  for (std::size_t k = 0; k < s.turn_offs.size(); ++k) {
    if (!inside(s.turn_offs[k].start)) continue;
    off_sum += difference(ngspice, "off_" + std::string(side.tag) + "_" + std::to_string(k) + "_");
    ++offs;
  }
  ASSERT_GE(ons, 3u);
  ASSERT_GE(offs, 3u);
  const double on_j = on_sum / static_cast<double>(ons);
  const double off_j = off_sum / static_cast<double>(offs);
  const double tolerance = 0.1 * (std::fabs(on_j) + std::fabs(off_j));
  EXPECT_NEAR(s.phase(Phase::kTurnOn).energy_j.mean, on_j, tolerance);
  EXPECT_NEAR(s.phase(Phase::kTurnOff).energy_j.mean, off_j, tolerance);

  for (std::size_t k = 0; k < s.turn_ons.size(); ++k) {
    const TurnOn& on = s.turn_ons[k];
    SCOPED_TRACE("turn-on " + std::to_string(k));
    EXPECT_EQ(on.verdict, point.verdict) << on.channel_on_percent << " %";
    const std::string n = std::string(side.tag) + "_" + std::to_string(k);
    if (point.verdict == TurnOnVerdict::kZvs) {
      EXPECT_GT(on.zvs_margin_s, 0.0);
      continue;
    }
    ASSERT_TRUE(ngspice.count("vth_" + n));
    EXPECT_NEAR(on.channel_on_voltage_v, ngspice.at("vth_" + n), 0.03 * kBus);
    EXPECT_NEAR(on.energy_left_j, 0.5 * kCoss * on.channel_on_voltage_v * on.channel_on_voltage_v,
                1e-9 * on.energy_left_j);
  }
  if (point.verdict == TurnOnVerdict::kZvs) {
    EXPECT_GT(s.zvs_margin_s.min, 0.0);
  }
}

class ChannelEnergy : public testing::TestWithParam<Point> {};

TEST_P(ChannelEnergy, TurnOnAndTurnOffAgainstNgspice) {
  const Point& point = GetParam();
  WorkFolder folder(std::string("channel-") + point.name);
  const fs::path source = folder.path() / (std::string(point.name) + ".cir");
  std::ofstream(source, std::ios::binary) << netlist(point);
  ASSERT_EQ(run_ngspice(folder.path(), source, "run.log"), 0)
      << "ngspice did not run (install it: scripts/install-deps.sh ngspice)\n"
      << read_file(folder.path() / "run.log");

  AnalysisSettings settings;
  std::string error;
  // The high side's gate by number: the heading splits "v(g_hi,sw)" at its comma.
  ASSERT_TRUE(
      parse_column_list("vm='v(sw)',vdhi='v(vbus)',id1='i(vid_lo)',id2='i(vid_hi)',"
                        "vload='v(mid)',iload='i(vil)',vgs1='v(g_lo)',vgs2=9",
                        &settings.columns, &error))
      << error;
  const TableResult table =
      analyse_table((folder.path() / (std::string(point.name) + ".txt")).string(), settings)
          .front();
  ASSERT_TRUE(table.ok) << table.error << read_file(folder.path() / "run.log");
  const std::map<std::string, double> averages = measurements(read_file(folder.path() / "run.log"));
  ASSERT_TRUE(averages.count("p_low"));
  EXPECT_TRUE(within(table.figures.low_side_loss_w, averages.at("p_low"), 5e-4))
      << table.figures.low_side_loss_w << " W against ngspice's " << averages.at("p_low");
  BreakdownOptions options;
  options.gate_level = {kThreshold, false};
  const Breakdown terminals = compute_breakdown(table.waveforms, table.window, options);
  options.low_coss = OutputCapacitance::constant(kCoss);
  options.high_coss = OutputCapacitance::constant(kCoss);
  const Breakdown b = compute_breakdown(table.waveforms, table.window, options);
  ASSERT_TRUE(b.ok && b.gates);
  EXPECT_NEAR(b.bus_v, kBus, 1e-9);

  // The totals and the terminals' split stay as they are without the capacitance.
  for (const auto& [with, without] : {std::pair{&b.low_side, &terminals.low_side},
                                      std::pair{&b.high_side, &terminals.high_side}}) {
    EXPECT_TRUE(with->channel);
    EXPECT_EQ(with->total.energy_j.mean, without->total.energy_j.mean);
    EXPECT_EQ(with->total_w(), without->total_w());
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      EXPECT_EQ(with->terminal_phases[p].energy_j.mean, without->phases[p].energy_j.mean);
    }
  }

  const Side sides[] = {
      {"lo", "v(sw)", "i(vid_lo) - i(vic_lo)", "v(g_lo)", &b.low_side},
      {"hi", "v(vbus) - v(sw)", "i(vid_hi) - i(vic_hi)", "\"v(g_hi,sw)\"", &b.high_side}};
  std::ostringstream script;
  script << "* channel energies\n.control\nload " << point.name << ".raw\n";
  for (const Side& side : sides) measure(side, script);
  script << "quit 0\n.endc\n.end\n";
  std::ofstream(folder.path() / "measure.cir", std::ios::binary) << script.str();
  ASSERT_EQ(run_ngspice(folder.path(), folder.path() / "measure.cir", "measure.log"), 0);
  const std::map<std::string, double> measured =
      measurements(read_file(folder.path() / "measure.log"));
  for (const Side& side : sides) check(side, measured, point);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ChannelEnergy,
    testing::Values(Point{"full_zvs", "20u", "50n", TurnOnVerdict::kZvs},
                    Point{"light_load", "100u", "50n", TurnOnVerdict::kPartial},
                    Point{"short_dead_time", "20u", "12n", TurnOnVerdict::kPartial}),
    [](const testing::TestParamInfo<Point>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rerorev
