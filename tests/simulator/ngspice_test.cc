// The loss rules and the breakdown against a real circuit simulator. Each shipped LLC
// netlist (examples/llc_zvs.cir, examples/llc_hard.cir) is simulated by ngspice; its
// table is read by the analysis mode's reader and checked against ngspice's own
// measurements: the average powers (.meas AVG), and, in a second ngspice run over the same
// vectors (the raw file the netlist wrote), the energy of every phase span the breakdown
// reports (meas INTEG between its boundaries), the instants and voltages of the turn-ons
// (meas WHEN and FIND), the current each turn-off cuts against the drain current where
// the gate-source voltage falls through half its 12 V swing (FIND ... WHEN), and the RMS
// current over the complete cycles (meas RMS). Noisy copies of the tables keep their
// verdicts, and their windows stay in steady state, as the shipped ones are; a copy of
// llc_zvs.cir whose window starts 2 µs after power-up is called out as a transient. With
// the gate columns read too, each turn-off's current is checked against
// ngspice's FIND ... WHEN at the breakdown's own gate level, and the dead times against
// the netlist's drivers. A copy of llc_zvs.cir without its snubber capacitors checks the
// turn-off current from the conduction current's trend where no capacitance outside the
// probes takes the current.
// A copy of llc_zvs.cir whose bus supply's current is exported checks the input power,
// the efficiency and the output's ripple against ngspice's AVG and PP over the same vectors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "breakdown/breakdown.h"
#include "breakdown/steady_state.h"
#include "model/safe_operating_area.h"
#include "ngspice_run.h"
#include "table_analysis/analyse.h"
#include "table_analysis/columns.h"

namespace rerorev {
namespace {

// The netlists' vectors by their headings in the table ngspice writes.
constexpr const char* kNetlistColumns =
    "vm='v(sw)',vdhi='v(drain_hi)',id1='i(vid_lo)',id2='i(vid_hi)',vload='v(out)',"
    "iload='i(vi_load)'";

struct Netlist {
  const char* name;    // the test's
  const char* source;  // the netlist in examples/, which names its table after itself
  bool zero_voltage;   // every turn-on zero-voltage switched, or every one hard
  double dead_time_s;  // the drivers'
  // How far the gates' dead time may lie from it: a hard turn-on's gate waits on its
  // Miller plateau below mid-swing (about 8 ns here); a zero-voltage one has none.
  double dead_time_tolerance;
  bool snubbers;  // false: the copy without the capacitors across the switches
};

void PrintTo(const Netlist& netlist, std::ostream* out) {
  *out << netlist.name;
}

class Ngspice : public testing::TestWithParam<Netlist> {};

// The vectors of one switch in the second run: its voltage, current and power.
struct SwitchVectors {
  const char* tag;
  const char* voltage;
  const char* current;
  const char* gate;  // its gate-source voltage, by the raw file's vector name
};
constexpr SwitchVectors kLowSide = {"lo", "v(sw)", "i(vid_lo)", "\"v(g_lo)\""};
constexpr SwitchVectors kHighSide = {"hi", "v(drain_hi)-v(sw)", "i(vid_hi)", "\"v(g_hi,sw)\""};

// The second run's measurements for one switch. Each span's energy is the difference of
// ngspice's integrals from the table's first row to its two boundaries: INTEG with a FROM
// puts the value interpolated at FROM in place of the first sample after it, which drops
// that sample (a whole step's worth of energy next to an edge), whereas its TO end is
// interpolated between the samples around it. For each turn-on, ngspice's own crossings:
// the off-level (ta), the on-level (tb), the current's rise through zero (tp), and the
// voltage at tp.
void measure_switch(const SwitchBreakdown& s, const SwitchLevels& levels,
                    const SwitchVectors& vectors, std::ostream& script) {
  script << "let v_" << vectors.tag << " = " << vectors.voltage << "\n";
  script << "let i_" << vectors.tag << " = " << vectors.current << "\n";
  script << "let p_" << vectors.tag << " = v_" << vectors.tag << " * i_" << vectors.tag << "\n";
  script << "let g_" << vectors.tag << " = " << vectors.gate << "\n";
  script << "meas tran rms_" << vectors.tag << " rms i_" << vectors.tag
         << " from=" << seventeen(s.first_cycle_start) << " to=" << seventeen(s.last_cycle_end)
         << "\n";
  for (std::size_t k = 0; k < s.turn_offs.size(); ++k) {
    const std::string n = std::string(vectors.tag) + "_" + std::to_string(k);
    script << "meas tran tg_" << n << " when g_" << vectors.tag
           << "=6 fall=1 from=" << seventeen(s.turn_offs[k].start - 300e-9) << "\n";
    script << "meas tran ig_" << n << " find i_" << vectors.tag << " at=tg_" << n << "\n";
  }
  for (std::size_t k = 0; k < s.spans.size(); ++k) {
    const PhaseInterval& span = s.spans[k];
    if (span.start < s.first_cycle_start || span.end > s.last_cycle_end) continue;
    for (const auto& [end, at] : {std::pair{"a", span.start}, std::pair{"b", span.end}}) {
      script << "meas tran e" << end << "_" << vectors.tag << "_" << k << " integ p_" << vectors.tag
             << " to=" << seventeen(at) << "\n";
    }
  }
  for (std::size_t k = 0; k < s.turn_ons.size(); ++k) {
    const std::string n = std::string(vectors.tag) + "_" + std::to_string(k);
    script << "meas tran ta_" << n << " when v_" << vectors.tag << "=" << seventeen(levels.off_v)
           << " fall=1 from=" << seventeen(s.turn_ons[k].start - 20e-9) << "\n";
    script << "meas tran tb_" << n << " when v_" << vectors.tag << "=" << seventeen(levels.on_v)
           << " fall=1 from=ta_" << n << "\n";
    script << "meas tran tp_" << n << " when i_" << vectors.tag << "=0 rise=1 from=ta_" << n
           << "\n";
    script << "meas tran vp_" << n << " find v_" << vectors.tag << " at=tp_" << n << "\n";
  }
}

void check_switch(const SwitchBreakdown& s, const SwitchVectors& vectors, bool zero_voltage,
                  const std::map<std::string, double>& ngspice) {
  SCOPED_TRACE(vectors.tag);
  // Each phase's energy over the complete cycles: the breakdown's against the sum of
  // ngspice's integrals over the spans it reported.
  std::array<double, kPhaseCount> mine{};
  std::array<double, kPhaseCount> theirs{};
  double total = 0.0;
  for (const auto& cycle : s.cycle_energies_j) {
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
      mine[p] += cycle[p];
      total += cycle[p];
    }
  }
  for (std::size_t k = 0; k < s.spans.size(); ++k) {
    const PhaseInterval& span = s.spans[k];
    if (span.start < s.first_cycle_start || span.end > s.last_cycle_end) continue;
    const std::string n = std::string(vectors.tag) + "_" + std::to_string(k);
    ASSERT_TRUE(ngspice.count("ea_" + n) && ngspice.count("eb_" + n)) << "span " << k;
    theirs[static_cast<std::size_t>(span.phase)] += ngspice.at("eb_" + n) - ngspice.at("ea_" + n);
  }
  // Within 1 %, and 0.01 % of the switch's loss (0.05 % for the off time): ngspice's
  // INTEG takes Simpson's rule wherever three steps are equal, and on the off time's
  // near-zero power (the simulated current's noise and ringing at 400 V, larger without
  // snubbers) the two rules differ by several % of that tiny energy.
  for (Phase phase : kPhases) {
    const std::size_t p = static_cast<std::size_t>(phase);
    const double allowance = (phase == Phase::kOff ? 5e-4 : 1e-4) * total;
    EXPECT_LE(std::fabs(mine[p] - theirs[p]), 0.01 * std::fabs(theirs[p]) + allowance)
        << phase_name(phase) << ": " << mine[p] << " J against ngspice's " << theirs[p] << " J";
  }
  EXPECT_GT(total, 0.0);

  // The current each turn-off cuts: within 5 % of the drain current at the gate's turn-off
  // (the netlists have snubbers outside the probes, which take much of the current once
  // the node moves). The turn-off whose on state began before the window has no trend.
  std::size_t cut = 0;
  for (std::size_t k = 0; k < s.turn_offs.size(); ++k) {
    SCOPED_TRACE("turn-off " + std::to_string(k));
    const std::string n = std::string(vectors.tag) + "_" + std::to_string(k);
    if (!std::isfinite(s.turn_offs[k].current_a)) continue;
    ASSERT_TRUE(ngspice.count("ig_" + n));
    EXPECT_TRUE(within(s.turn_offs[k].current_a, ngspice.at("ig_" + n), 0.05))
        << s.turn_offs[k].current_a << " A against " << ngspice.at("ig_" + n) << " A at "
        << ngspice.at("tg_" + n) << " s";
    ++cut;
  }
  EXPECT_GE(cut, 3u);
  const std::string rms = std::string("rms_") + vectors.tag;
  ASSERT_TRUE(ngspice.count(rms));
  EXPECT_TRUE(within(s.rms_current_a, ngspice.at(rms), 1e-3))
      << s.rms_current_a << " A against ngspice's " << ngspice.at(rms);

  // The verdicts: ngspice's own crossings say whether the voltage reached the on-level
  // before the current rose through zero; a hard turn-on's instant and voltage are the
  // simulator's.
  ASSERT_GE(s.turn_ons.size(), 4u);
  for (std::size_t k = 0; k < s.turn_ons.size(); ++k) {
    SCOPED_TRACE(k);
    const TurnOn& on = s.turn_ons[k];
    const std::string n = std::string(vectors.tag) + "_" + std::to_string(k);
    ASSERT_TRUE(ngspice.count("ta_" + n) && ngspice.count("tb_" + n));
    EXPECT_NEAR(ngspice.at("ta_" + n), on.start, 0.2e-9);
    EXPECT_NEAR(ngspice.at("tb_" + n), on.end, 0.2e-9);
    EXPECT_EQ(on.zero_voltage, zero_voltage);
    if (zero_voltage) {
      // The current rises through zero after the on-level, if at all in the window.
      if (ngspice.count("tp_" + n)) {
        EXPECT_GT(ngspice.at("tp_" + n), ngspice.at("tb_" + n));
      }
    } else {
      ASSERT_TRUE(ngspice.count("tp_" + n) && ngspice.count("vp_" + n));
      EXPECT_LT(ngspice.at("tp_" + n), ngspice.at("tb_" + n));
      EXPECT_NEAR(on.current_positive_at, ngspice.at("tp_" + n), 0.2e-9);
      EXPECT_NEAR(on.voltage_v, ngspice.at("vp_" + n), 0.5);
      EXPECT_GT(on.voltage_v, 200.0);
    }
  }
}

TEST_P(Ngspice, PowersPhasesAndVerdicts) {
  const Netlist& netlist = GetParam();
  const std::string name = netlist.source;
  WorkFolder folder(netlist.name);
  fs::path source = fs::path(RERO_SOURCE_DIR) / "examples" / (name + ".cir");
  if (!netlist.snubbers) {
    std::istringstream lines(read_file(source));
    std::ostringstream copy;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("Csn_", 0) != 0) copy << line << "\n";
    }
    source = folder.path() / (std::string(netlist.name) + ".cir");
    std::ofstream(source, std::ios::binary) << copy.str();
  }
  const int status = run_ngspice(folder.path(), source, "run.log");
  const std::string log = read_file(folder.path() / "run.log");
  ASSERT_EQ(status, 0) << "ngspice did not run (install it: scripts/install-deps.sh ngspice)\n"
                       << log;
  const std::map<std::string, double> averages = measurements(log);
  for (const char* key : {"p_low", "p_high", "p_load"}) {
    ASSERT_TRUE(averages.count(key)) << key << " missing in the log:\n" << log;
  }

  // The table through the analysis mode, columns found by their headings.
  AnalysisSettings settings;
  std::string error;
  ASSERT_TRUE(parse_column_list(kNetlistColumns, &settings.columns, &error)) << error;
  const std::string table = (folder.path() / (name + ".txt")).string();
  settings.rule = Rule::kTrapezoid;
  const TableResult trapezoid = analyse_table(table, settings).front();
  ASSERT_TRUE(trapezoid.ok) << trapezoid.error;
  settings.rule = Rule::kLegacy;
  const TableResult legacy = analyse_table(table, settings).front();
  ASSERT_TRUE(legacy.ok) << legacy.error;
  ASSERT_GT(trapezoid.rows, 40000u);

  // A tight safe operating area (10 A at 1 V, 5 A at 100 V, 2 A at 450 V): the hard
  // turn-ons' current peaks at high voltage cross it; the zero-voltage ones never carry a
  // forward current at a voltage.
  const SafeOperatingArea tight{"tight.csv", {1, 100, 450}, {10, 5, 2}};
  for (const PowerWaveform& trace :
       {low_side_power(trapezoid.waveforms), high_side_power(trapezoid.waveforms)}) {
    EXPECT_EQ(check_soa(tight, trace, trapezoid.window).rows > 0, !netlist.zero_voltage);
  }

  const struct {
    const char* key;
    double trapezoid, legacy;
  } powers[] = {
      {"p_low", trapezoid.figures.low_side_loss_w, legacy.figures.low_side_loss_w},
      {"p_high", trapezoid.figures.high_side_loss_w, legacy.figures.high_side_loss_w},
      {"p_load", trapezoid.figures.load_power_w, legacy.figures.load_power_w},
  };
  for (const auto& p : powers) {
    const double reference = averages.at(p.key);
    EXPECT_TRUE(within(p.trapezoid, reference, 5e-4))
        << p.key << ": trapezoid " << p.trapezoid << " W against ngspice's " << reference;
    EXPECT_TRUE(within(p.legacy, reference, 5e-3))
        << p.key << ": legacy " << p.legacy << " W against ngspice's " << reference;
  }

  const Breakdown b = compute_breakdown(trapezoid.waveforms, trapezoid.window, {});
  ASSERT_TRUE(b.ok) << b.messages.front();
  EXPECT_TRUE(b.messages.empty()) << b.messages.front();
  EXPECT_NEAR(b.bus_v, 400.0, 1e-9);
  for (const SwitchBreakdown* s : {&b.low_side, &b.high_side}) {
    EXPECT_EQ(s->cycles, 3u);
    EXPECT_TRUE(within(s->switching_frequency_hz, 100e3, 2e-3)) << s->switching_frequency_hz;
  }
  if (netlist.zero_voltage) {
    EXPECT_EQ(b.low_side.hard_turn_ons + b.high_side.hard_turn_ons, 0u);
  } else {
    EXPECT_EQ(b.low_side.zvs_turn_ons + b.high_side.zvs_turn_ons, 0u);
  }

  // The second run: ngspice's measurements over the first run's vectors.
  std::ostringstream script;
  script << "* measurements over " << name << ".raw\n.control\nload " << name << ".raw\n";
  measure_switch(b.low_side, b.levels, kLowSide, script);
  measure_switch(b.high_side, b.levels, kHighSide, script);
  script << "quit 0\n.endc\n.end\n";  // without a circuit to simulate, batch mode ends with 1
  std::ofstream(folder.path() / "measure.cir", std::ios::binary) << script.str();
  ASSERT_EQ(run_ngspice(folder.path(), folder.path() / "measure.cir", "measure.log"), 0);
  const std::map<std::string, double> measured =
      measurements(read_file(folder.path() / "measure.log"));
  check_switch(b.low_side, kLowSide, netlist.zero_voltage, measured);
  check_switch(b.high_side, kHighSide, netlist.zero_voltage, measured);

  // A noisy copy: uniform noise of 1 % of each switch's peak current on its current keeps
  // every verdict, and a hard turn-on's voltage within 2 % of the bus.
  Waveforms noisy = trapezoid.waveforms;
  std::mt19937_64 random(22);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (auto [current, peak] : {std::pair{&noisy.id1, b.low_side.peak_current_a},
                               std::pair{&noisy.id2, b.high_side.peak_current_a}}) {
    for (double& i : *current) i += 0.01 * peak * unit(random);
  }
  const Breakdown n = compute_breakdown(noisy, trapezoid.window, {});
  ASSERT_TRUE(n.ok);
  // Both windows are in steady state: the noise at the bus voltage in the off state is not
  // taken for a transient.
  EXPECT_TRUE(n.messages.empty()) << n.messages.front();
  for (const SwitchBreakdown* s : {&b.low_side, &b.high_side, &n.low_side, &n.high_side}) {
    EXPECT_EQ(steady_state(*s).verdict, SteadyState::Verdict::kSteady)
        << steady_state(*s).spread_percent << " %";
  }
  for (const auto& [clean, copy] :
       {std::pair{&b.low_side, &n.low_side}, std::pair{&b.high_side, &n.high_side}}) {
    ASSERT_EQ(copy->turn_ons.size(), clean->turn_ons.size());
    for (std::size_t k = 0; k < clean->turn_ons.size(); ++k) {
      SCOPED_TRACE("noisy copy, turn-on " + std::to_string(k));
      EXPECT_EQ(copy->turn_ons[k].zero_voltage, clean->turn_ons[k].zero_voltage);
      if (!clean->turn_ons[k].zero_voltage) {
        EXPECT_NEAR(copy->turn_ons[k].voltage_v, clean->turn_ons[k].voltage_v, 8.0);
      }
    }
  }

  // With the gates: the turn-off currents at the gates' turn-offs, against ngspice's own
  // crossing of the same level, and the drivers' dead times.
  // By number: the text table's heading splits "v(g_hi, sw)" at its blank and comma.
  ASSERT_TRUE(parse_column_list("vgs1=8,vgs2=9", &settings.columns, &error)) << error;
  settings.rule = Rule::kTrapezoid;
  const TableResult gated = analyse_table(table, settings).front();
  ASSERT_TRUE(gated.ok) << gated.error;
  ASSERT_EQ(gated.waveforms.vgs1.size(), gated.rows);
  const Breakdown g = compute_breakdown(gated.waveforms, gated.window, {});
  ASSERT_TRUE(g.ok && g.gates);
  EXPECT_TRUE(g.messages.empty()) << g.messages.front();
  std::ostringstream gates;
  gates << "* gate crossings over " << name << ".raw\n.control\nload " << name << ".raw\n";
  const struct {
    const SwitchBreakdown* s;
    const SwitchVectors* vectors;
    double level;
  } sides[] = {{&g.low_side, &kLowSide, g.low_gate_level_v},
               {&g.high_side, &kHighSide, g.high_gate_level_v}};
  for (const auto& side : sides) {
    EXPECT_NEAR(side.level, 6.0, 0.5);
    gates << "let i_" << side.vectors->tag << " = " << side.vectors->current << "\n";
    gates << "let g_" << side.vectors->tag << " = " << side.vectors->gate << "\n";
    for (std::size_t k = 0; k < side.s->turn_offs.size(); ++k) {
      const TurnOff& off = side.s->turn_offs[k];
      if (!std::isfinite(off.gate_off_at)) continue;
      const std::string n = std::string(side.vectors->tag) + "_" + std::to_string(k);
      gates << "meas tran tg_" << n << " when g_" << side.vectors->tag << "="
            << seventeen(side.level) << " fall=1 from=" << seventeen(off.gate_off_at - 50e-9)
            << "\n";
      gates << "meas tran ig_" << n << " find i_" << side.vectors->tag << " at=tg_" << n << "\n";
    }
  }
  gates << "quit 0\n.endc\n.end\n";
  std::ofstream(folder.path() / "gates.cir", std::ios::binary) << gates.str();
  ASSERT_EQ(run_ngspice(folder.path(), folder.path() / "gates.cir", "gates.log"), 0);
  const std::map<std::string, double> crossings =
      measurements(read_file(folder.path() / "gates.log"));
  for (const auto& side : sides) {
    std::size_t checked = 0;
    for (std::size_t k = 0; k < side.s->turn_offs.size(); ++k) {
      const TurnOff& off = side.s->turn_offs[k];
      if (!std::isfinite(off.gate_off_at)) continue;
      SCOPED_TRACE(std::string(side.vectors->tag) + " gate turn-off " + std::to_string(k));
      const std::string n = std::string(side.vectors->tag) + "_" + std::to_string(k);
      ASSERT_TRUE(crossings.count("tg_" + n) && crossings.count("ig_" + n));
      EXPECT_NEAR(off.gate_off_at, crossings.at("tg_" + n), 0.2e-9);
      EXPECT_TRUE(within(off.current_a, crossings.at("ig_" + n), 0.02))
          << off.current_a << " A against ngspice's " << crossings.at("ig_" + n) << " A";
      ++checked;
    }
    EXPECT_GE(checked, 3u);
  }
  for (const DeadTime* d : {&g.high_off_to_low_on, &g.low_off_to_high_on}) {
    EXPECT_GE(d->count, 3u);
    EXPECT_TRUE(within(d->seconds.min, netlist.dead_time_s, netlist.dead_time_tolerance))
        << d->seconds.min;
    EXPECT_TRUE(within(d->seconds.max, netlist.dead_time_s, netlist.dead_time_tolerance))
        << d->seconds.max;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Ngspice,
    testing::Values(Netlist{"llc_zvs", "llc_zvs", true, 400e-9, 0.02, true},
                    Netlist{"llc_hard", "llc_hard", false, 50e-9, 0.2, true},
                    Netlist{"llc_zvs_no_snubbers", "llc_zvs", true, 400e-9, 0.02, false}),
    [](const testing::TestParamInfo<Netlist>& info) { return std::string(info.param.name); });

// llc_zvs.cir kept from 2 µs to 42 µs after power-up, from the netlist's own initial
// conditions (the resonant capacitor at 200 V, the output at 48 V): the first cycles switch
// far more current than the settled ones, and the breakdown says the window may hold a
// transient; the shipped window (100 µs to 140 µs) says nothing, as checked above.
TEST(NgspiceStartUp, WindowAfterPowerUpIsCalledATransient) {
  WorkFolder folder("llc_zvs_start_up");
  std::istringstream lines(read_file(fs::path(RERO_SOURCE_DIR) / "examples" / "llc_zvs.cir"));
  std::ostringstream copy;
  bool window = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".param tstart=", 0) == 0) {
      line = ".param tstart=2u tstop=42u";
      window = true;
    }
    copy << line << "\n";
  }
  ASSERT_TRUE(window) << "llc_zvs.cir no longer sets its window with .param tstart=";
  const fs::path source = folder.path() / "llc_zvs_start_up.cir";
  std::ofstream(source, std::ios::binary) << copy.str();
  ASSERT_EQ(run_ngspice(folder.path(), source, "run.log"), 0)
      << read_file(folder.path() / "run.log");

  AnalysisSettings settings;
  std::string error;
  ASSERT_TRUE(parse_column_list(kNetlistColumns, &settings.columns, &error)) << error;
  settings.breakdown = BreakdownOptions{};
  const TableResult r = analyse_table((folder.path() / "llc_zvs.txt").string(), settings).front();
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(r.breakdown);
  for (const auto& [s, which] : {std::pair{&r.breakdown->low_side, "low side"},
                                 std::pair{&r.breakdown->high_side, "high side"}}) {
    SCOPED_TRACE(which);
    EXPECT_GE(s->cycles, 3u);
    const SteadyState state = steady_state(*s);
    EXPECT_EQ(state.verdict, SteadyState::Verdict::kUnsteady);
    EXPECT_GT(state.spread_percent, 50.0);
    // The analysis's warning, which --strict makes an error.
    const std::string warning = r.table + ": breakdown: " + which +
                                ": the switching and conduction energy per cycle spreads from ";
    EXPECT_NE(std::find_if(r.warnings.begin(), r.warnings.end(),
                           [&](const std::string& w) { return w.rfind(warning, 0) == 0; }),
              r.warnings.end())
        << warning;
  }
}

// The bus current and voltage exported: the supply's source moves behind a 0 V source whose
// current flows from the supply into the half bridge. The analysis mode's input power,
// efficiency and ripple against ngspice's measurements over the vectors of the raw file the
// same run wrote, the whole table long (a FROM would drop a sample: see measure_switch).
// ngspice keeps a measurement to seven significant digits, within 1e-6 of the exact one.
TEST(NgspiceBudget, InputPowerEfficiencyAndRipple) {
  WorkFolder folder("llc_zvs_bus");
  std::istringstream lines(read_file(fs::path(RERO_SOURCE_DIR) / "examples" / "llc_zvs.cir"));
  std::ostringstream copy;
  int edits = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line == "Vbus vbus 0 DC 400") {
      line = "Vbus vsupply 0 DC 400\nVi_bus vsupply vbus 0";
      ++edits;
    } else if (line.rfind("wrdata ", 0) == 0 || line.rfind("write ", 0) == 0) {
      line += " v(vbus) i(vi_bus)";
      ++edits;
    }
    copy << line << "\n";
  }
  ASSERT_EQ(edits, 3) << "llc_zvs.cir no longer has its bus source or its two exports";
  const fs::path source = folder.path() / "llc_zvs_bus.cir";
  std::ofstream(source, std::ios::binary) << copy.str();
  ASSERT_EQ(run_ngspice(folder.path(), source, "run.log"), 0)
      << read_file(folder.path() / "run.log");

  std::ostringstream script;
  script << "* the budget over llc_zvs.raw\n.control\nload llc_zvs.raw\n"
            "let p_in = v(vbus) * i(vi_bus)\nlet p_out = v(out) * i(vi_load)\n"
            "meas tran input avg p_in\nmeas tran load avg p_out\n"
            "meas tran vpp pp v(out)\nmeas tran ipp pp i(vi_load)\nquit 0\n.endc\n.end\n";
  std::ofstream(folder.path() / "measure.cir", std::ios::binary) << script.str();
  ASSERT_EQ(run_ngspice(folder.path(), folder.path() / "measure.cir", "measure.log"), 0);
  const std::string log = read_file(folder.path() / "measure.log");
  const std::map<std::string, double> measured = measurements(log);
  for (const char* key : {"input", "load", "vpp", "ipp"})
    ASSERT_TRUE(measured.count(key)) << key << " missing in the log:\n" << log;

  AnalysisSettings settings;
  std::string error;
  // By number: the text table's heading splits "v(g_hi,sw)" at its comma into two words,
  // so the names after it stand one column on.
  ASSERT_TRUE(parse_column_list(std::string(kNetlistColumns) + ",vbus=10,ibus=11",
                                &settings.columns, &error))
      << error;
  const TableResult r = analyse_table((folder.path() / "llc_zvs.txt").string(), settings).front();
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(r.budget.measured);
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  const struct {
    const char* what;
    double ours, theirs;
  } figures[] = {
      {"input power", r.budget.input_power_w, measured.at("input")},
      {"efficiency", r.budget.efficiency_percent,
       measured.at("load") / measured.at("input") * 100.0},
      {"load voltage ripple", r.load_voltage_ripple.peak_to_peak, measured.at("vpp")},
      {"load current ripple", r.load_current_ripple.peak_to_peak, measured.at("ipp")},
  };
  for (const auto& f : figures) {
    EXPECT_TRUE(within(f.ours, f.theirs, 1e-6))
        << f.what << ": " << seventeen(f.ours) << " against ngspice's " << seventeen(f.theirs);
  }
  // The design's own budget: 95.8 % efficient at 382 W, the switches 1.26 W of the 16.9 W
  // lost, the rest (tank, transformer, rectifier) 15.7 W.
  EXPECT_GT(r.budget.efficiency_percent, 80.0);
  EXPECT_LT(r.budget.efficiency_percent, 100.0);
  EXPECT_GT(r.budget.rest.power_w, 0.0);
}

}  // namespace
}  // namespace rerorev
