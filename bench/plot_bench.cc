// The plot writer on large tables: builds a table of a 100 kHz LLC half bridge in memory
// (10 ns rows) and times render_plot over it, the default span (the last two switching
// cycles) and the whole table, with and without the loss phases of every cycle. Prints
// one Markdown table row per case: rows, span, median and slowest milliseconds of the
// runs, and the SVG's size.
//
//   rero_plot_bench [ROWS [RUNS]]     # 10000000 rows, 7 runs by default
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/synthetic_bridge.h"
#include "model/waveforms.h"
#include "pictures/plot.h"

namespace {

constexpr double kPeriod = 10e-6;

// 200 ns edges, a 3 A tank current, a 48 V load into 6 ohms, a little noise.
rerorev::Waveforms make_table(std::size_t rows) {
  rerorev::synthetic::HalfBridge b = rerorev::synthetic::quiet({});
  b.dead_time = 0.02 * kPeriod;
  b.tank_peak = 3.0;
  b.tank_lag = 0.4;
  b.load_ripple = 0.05;
  b.load_current = 8.0;
  b.node_noise = 0.2;
  b.bus_noise = 0.1;
  b.current_noise = 0.01;
  b.load_noise = 0.01;
  return rerorev::synthetic::half_bridge(b, rows);
}

// Four phases per switch and cycle over the whole table.
void add_phases(rerorev::PlotRequest& request, double end) {
  using rerorev::Phase;
  for (double t0 = 0; t0 + kPeriod <= end; t0 += kPeriod) {
    request.high_side_phases.push_back({t0, t0 + 0.02 * kPeriod, Phase::kTurnOn});
    request.high_side_phases.push_back(
        {t0 + 0.02 * kPeriod, t0 + 0.1 * kPeriod, Phase::kReverseConduction});
    request.high_side_phases.push_back(
        {t0 + 0.1 * kPeriod, t0 + 0.5 * kPeriod, Phase::kConduction});
    request.high_side_phases.push_back({t0 + 0.5 * kPeriod, t0 + 0.52 * kPeriod, Phase::kTurnOff});
    for (const rerorev::PhaseInterval& p : std::vector<rerorev::PhaseInterval>(
             request.high_side_phases.end() - 4, request.high_side_phases.end())) {
      request.low_side_phases.push_back({p.start + 0.5 * kPeriod, p.end + 0.5 * kPeriod, p.phase});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  if (rows < 2 || runs < 1) {
    std::fprintf(stderr, "usage: rero_plot_bench [ROWS [RUNS]]\n");
    return 2;
  }
  const rerorev::Waveforms w = make_table(rows);
  const rerorev::Window window{w.time.back() / 2, w.time.back()};

  struct Case {
    const char* name;
    bool whole;
    bool phases;
  };
  std::printf("| rows | span | phases | median ms | slowest ms | SVG bytes |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Case& c : {Case{"last two cycles", false, false}, Case{"last two cycles", false, true},
                        Case{"whole table", true, false}, Case{"whole table", true, true}}) {
    rerorev::PlotRequest request;
    request.table_name = "bench.txt";
    request.figures = {.low_side_loss_w = 0.5,
                       .high_side_loss_w = 0.5,
                       .load_power_w = 384,
                       .switching_loss_percent = 0.27};
    if (c.whole) {
      request.from = w.time.front();
      request.to = w.time.back();
    }
    if (c.phases) add_phases(request, w.time.back());
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
      const auto start = std::chrono::steady_clock::now();
      const rerorev::Plot plot = rerorev::render_plot(w, window, request);
      const auto stop = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
      bytes = plot.svg.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("| %zu | %s | %s | %.1f | %.1f | %zu |\n", rows, c.name,
                c.phases ? std::to_string(request.low_side_phases.size() * 2).c_str() : "none",
                ms[ms.size() / 2], ms.back(), bytes);
  }
  return 0;
}
