#include "pictures/power_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/plot.h"
#include "pictures/svg_check_test.h"

namespace rerorev {
namespace {

using svg_check::text_size_faults;
using svg_check::xml_fault;

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeriod = 1 / 230e3;
constexpr double kEdge = 0.01;  // of the period: each edge of the switch node

// A 230 kHz half bridge on a 400 V bus whose switches conduct a 2 A half sine through
// 50 mOhm (0.2 W at the crest) and whose edges swing the node in 43 ns against 125 mA
// of capacitive current (spikes of +-50 W, five percent of the time). The rows crowd at
// the edges as a simulator's do: 0.5 ns apart there, 10 ns elsewhere.
struct SpikyBridge {
  Waveforms w;
  std::vector<PhaseInterval> low_phases;
  std::vector<PhaseInterval> high_phases;
};

SpikyBridge spiky_bridge(int cycles) {
  SpikyBridge b;
  const auto in_edge = [](double t) {
    const double x = std::fmod(t, kPeriod) / kPeriod;
    return x < kEdge || (x >= 0.5 && x < 0.5 + kEdge) || x > 1 - 1e-3;
  };
  const double end = cycles * kPeriod;
  for (double t = 0; t < end;) {
    const double x = std::fmod(t, kPeriod) / kPeriod;
    double vm = 0;
    double id1 = 0;
    double id2 = 0;
    if (x < kEdge) {  // low side off, node rising: the high side's capacitance discharges
      vm = 400 * x / kEdge;
      id1 = 0.125;
      id2 = -0.125;
    } else if (x < 0.5) {
      id2 = 2 * std::sin(kPi * (x - kEdge) / (0.5 - kEdge));
      vm = 400 - 0.05 * id2;
    } else if (x < 0.5 + kEdge) {
      vm = 400 * (1 - (x - 0.5) / kEdge);
      id1 = -0.125;
      id2 = 0.125;
    } else {
      id1 = 2 * std::sin(kPi * (x - 0.5 - kEdge) / (0.5 - kEdge));
      vm = 0.05 * id1;
    }
    const double vload = 24 + 0.1 * std::sin(4 * kPi * t / kPeriod);
    b.w.time.push_back(t);
    b.w.vm.push_back(vm);
    b.w.vdhi.push_back(400);
    b.w.id1.push_back(id1);
    b.w.id2.push_back(id2);
    b.w.vload.push_back(vload);
    b.w.iload.push_back(vload / 3);
    t += in_edge(t) || in_edge(t + 10e-9) ? 0.5e-9 : 10e-9;
  }
  for (int k = 0; k < cycles; ++k) {
    const double t0 = k * kPeriod;
    const auto at = [&](double x) { return t0 + x * kPeriod; };
    b.low_phases.push_back({at(0), at(kEdge), Phase::kTurnOff});
    b.low_phases.push_back({at(kEdge), at(0.5), Phase::kOff});
    b.low_phases.push_back({at(0.5), at(0.5 + kEdge), Phase::kTurnOn});
    b.low_phases.push_back({at(0.5 + kEdge), at(1), Phase::kConduction});
    b.high_phases.push_back({at(0), at(kEdge), Phase::kTurnOn});
    b.high_phases.push_back({at(kEdge), at(0.5), Phase::kConduction});
    b.high_phases.push_back({at(0.5), at(0.5 + kEdge), Phase::kTurnOff});
    b.high_phases.push_back({at(0.5 + kEdge), at(1), Phase::kOff});
  }
  return b;
}

RowQuantity low_power(const Waveforms& w) {
  RowQuantity q;
  q.form = RowQuantity::Form::kProduct;
  q.a = w.vm.data();
  q.b = w.id1.data();
  return q;
}

// The conduction's 0.2 W against the spikes' 50 W, measured whichever way the level is
// found: a row-count percentile would be a spike's (a third of the rows lie in edges).
TEST(PowerAxis, ConductionOfASpikyBridgeTakesAVisibleShareOfTheAxis) {
  const SpikyBridge b = spiky_bridge(12);
  const TimeAxis axis{b.w.time.data(), b.w.rows(), true};
  const double from = 10 * kPeriod;
  const double to = 12 * kPeriod;
  // Conduction stretches that begin 5 ns early, inside the edge's last rows.
  std::vector<PhaseInterval> early = b.low_phases;
  for (PhaseInterval& p : early) {
    if (p.phase == Phase::kConduction) p.start -= 5e-9;
  }
  const struct {
    const char* name;
    const std::vector<PhaseInterval>* phases;
  } cases[] = {{"no phases: the span", nullptr},
               {"the breakdown's phases", &b.low_phases},
               {"conduction that begins in the edge", &early}};
  const Envelope e = make_envelope(axis, low_power(b.w), from, to, 834);
  ASSERT_GT(e.max, 49);
  ASSERT_LT(e.min, -49);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double level = conduction_level(axis, low_power(b.w), from, to, c.phases, 50);
    EXPECT_GT(level, 0.17);
    EXPECT_LT(level, 0.215);
    const PowerAxis power = power_axis({e.min, e.max}, level);
    ASSERT_TRUE(power.clipped);
    EXPECT_TRUE(power.clipped_high && power.clipped_low);
    // 0.2 W up from zero on the panel: a sixth of its height or more.
    EXPECT_GE(0.2 / (power.range.hi - power.range.lo), 1.0 / 6);
  }
  // A table of 900 cycles whole: the span's every other step sampled, to the same level.
  const SpikyBridge big = spiky_bridge(900);
  ASSERT_GT(big.w.rows(), 2u << 18);
  const TimeAxis big_axis{big.w.time.data(), big.w.rows(), true};
  const std::vector<PhaseInterval>* const big_phases[] = {&big.low_phases, nullptr};
  for (const std::vector<PhaseInterval>* phases : big_phases) {
    const double level =
        conduction_level(big_axis, low_power(big.w), 0, big.w.time.back(), phases, 50);
    EXPECT_GT(level, 0.17);
    EXPECT_LT(level, 0.215);
  }
  // Phases that leave the conduction out of the span: the span's percentile instead.
  const std::vector<PhaseInterval> elsewhere = {{0, kPeriod, Phase::kConduction}};
  EXPECT_NEAR(conduction_level(axis, low_power(b.w), from, to, &elsewhere, 50),
              conduction_level(axis, low_power(b.w), from, to, nullptr, 50), 1e-12);
  // Rows out of order give no level, and no clipping follows.
  const TimeAxis unordered{b.w.time.data(), b.w.rows(), false};
  EXPECT_TRUE(std::isnan(conduction_level(unordered, low_power(b.w), from, to, nullptr, 50)));
  EXPECT_FALSE(power_axis({e.min, e.max}, std::nan("")).clipped);
}

TEST(PowerAxis, ClipsOnlyWhenTheSpikesDwarfTheConduction) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Range data;
    double level;
    double limit;  // 0: not clipped
    const char* note;
  } cases[] = {
      {"spikes both ways",
       {-48.1, 52.3},
       0.2,
       0.3,
       "axis clipped at \xC2\xB1"
       "300 mW; spikes reach 52.3 W and -48.1 W (marked "
       "\xE2\x96\xB2\xE2\x96\xBC)"},
      {"spikes up only",
       {-0.4, 63.6},
       1.3,
       2,
       "axis clipped at 2 W; spikes reach 63.6 W (marked \xE2\x96\xB2)"},
      {"spikes down only",
       {-3970, 2.4},
       2.4,
       5,
       "axis clipped at -5 W; spikes reach -3.97 kW (marked \xE2\x96\xBC)"},
      {"1.4 times the level rounded up",
       {-1, 40},
       1,
       1.5,
       "axis clipped at 1.5 W; spikes reach 40.0 W (marked \xE2\x96\xB2)"},
      {"a step up a decade", {0, 100}, 7, 10, nullptr},
      {"a moderate excursion stays", {-2, 4.4}, 1, 0, nullptr},
      {"no conduction to read", {-50, 50}, 0, 0, nullptr},
      {"conduction under 1e-4 of the spikes", {-50, 50}, 4e-4, 0, nullptr},
      {"no level", {-50, 50}, nan, 0, nullptr},
      {"no data", {}, 0.2, 0, nullptr},
      {"the doubles' extremes", {-1.7e308, 1.7e308}, 1e305, 1.5e305, nullptr},
      {"a level at a step", {-1, 40}, 1.5 / 1.4, 1.5, nullptr},
      {"a level whose limit overflows", {-1.7e308, 1.7e308}, 1.6e308, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PowerAxis axis = power_axis(c.data, c.level);
    EXPECT_EQ(axis.clipped, c.limit > 0);
    if (axis.clipped) {
      EXPECT_NEAR(axis.limit, c.limit, c.limit * 1e-12);
      EXPECT_GE(axis.range.hi, std::min(c.data.hi, c.limit));
      EXPECT_LE(axis.range.hi, c.limit * 1.1);
      EXPECT_GE(axis.range.lo, -c.limit * 1.1);
    } else {
      EXPECT_EQ(clip_note(axis, c.data), "");
      if (c.data.valid()) {
        EXPECT_LE(axis.range.lo, c.data.lo);
        EXPECT_GE(axis.range.hi, c.data.hi);
      }
    }
    if (c.note != nullptr) {
      EXPECT_EQ(clip_note(axis, c.data), c.note);
    }
  }
}

// The panels of the 230 kHz bridge: both switches' axes clipped, the note in each header,
// a triangle over every spike beyond the axis; the other panels untouched.
TEST(PowerAxis, PlotMarksTheClippedSpikes) {
  const SpikyBridge b = spiky_bridge(12);
  PlotRequest request;
  request.table_name = "230 kHz";
  request.low_side_phases = b.low_phases;
  request.high_side_phases = b.high_phases;
  request.from = 10 * kPeriod;
  request.to = 12 * kPeriod - 20e-9;  // the last edge left out
  const Plot plot = render_plot(b.w, {0, b.w.time.back()}, request);
  EXPECT_EQ(xml_fault(plot.svg), "");
  EXPECT_EQ(text_size_faults(plot.svg), "");
  const std::string_view svg = plot.svg;
  const auto panel = [&](std::string_view id) {
    const std::size_t at = svg.find("id=\"panel-" + std::string(id) + "\"");
    return at == std::string_view::npos ? std::string_view()
                                        : svg.substr(at, svg.find("</g>", at) - at);
  };
  for (std::string_view id : {"low-side-power", "high-side-power"}) {
    SCOPED_TRACE(id);
    const std::string_view p = panel(id);
    ASSERT_FALSE(p.empty());
    EXPECT_NE(p.find("axis clipped at \xC2\xB1"
                     "300 mW; spikes reach 49."),
              std::string::npos);
    EXPECT_NE(p.find("(marked \xE2\x96\xB2\xE2\x96\xBC)"), std::string::npos);
    // Two edges each way in two cycles: a triangle each.
    for (const char* side : {"class=\"clipped-high\"", "class=\"clipped-low\""}) {
      const std::size_t at = p.find(side);
      ASSERT_NE(at, std::string_view::npos) << side;
      const std::string_view path = p.substr(at, p.find("/>", at) - at);
      std::size_t triangles = 0;
      for (char ch : path) triangles += ch == 'Z';
      EXPECT_EQ(triangles, 2u) << side;
    }
  }
  for (std::string_view id : {"voltages", "currents", "load"}) {
    EXPECT_EQ(panel(id).find("clip"), panel(id).find("clip-path")) << id;
  }
}

}  // namespace
}  // namespace rerorev
