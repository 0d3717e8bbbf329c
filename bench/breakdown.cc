// Times the loss breakdown on a 1 000 000-row table in memory: LLC half-bridge waveforms
// of the kind gen_table writes (100 kHz, 400 V bus, 10 ns steps, so 1000 cycles), with
// noise. Prints the breakdown's time per row, and for scale the analysis mode's trapezoid
// integration of the same window, each the median of several runs.
//
//   rero_bench_breakdown [ROWS] [RUNS]
#include "breakdown/breakdown.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/loss_rules.h"
#include "model/synthetic_bridge.h"

namespace {

// gen_table's bridge: 100 kHz, 10 ns rows, 400 V bus, 150 ns dead time, with noise.
rerorev::Waveforms make_table(std::size_t rows) {
  return rerorev::synthetic::half_bridge(rerorev::synthetic::HalfBridge{}, rows);
}

template <class F>
double median_seconds(int runs, F&& f) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  if (rows < 2 || runs < 1) {
    std::fprintf(stderr, "usage: rero_bench_breakdown [ROWS >= 2] [RUNS >= 1]\n");
    return 2;
  }
  const rerorev::Waveforms w = make_table(rows);
  const rerorev::Window window{w.time.front(), w.time.back()};

  rerorev::WindowRows placed;
  std::string error;
  if (!rerorev::place_window(w, window, &placed, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  double sink = 0.0;
  const double mode = median_seconds(runs, [&] {
    sink += rerorev::integrate_window(w, placed, rerorev::Rule::kTrapezoid).low_side_energy;
  });
  std::size_t cycles = 0;
  std::size_t spans = 0;
  const double breakdown = median_seconds(runs, [&] {
    const rerorev::Breakdown b = rerorev::compute_breakdown(w, window, {});
    cycles = b.low_side.cycles + b.high_side.cycles;
    spans = b.low_side.spans.size() + b.high_side.spans.size();
    sink += b.low_side.total_w();
  });
  const double n = static_cast<double>(rows);
  std::printf(
      "rows %zu, complete cycles %zu and phase spans %zu (both switches), median of %d runs\n",
      rows, cycles, spans, runs);
  std::printf("breakdown (both switches)        %8.2f ms  %6.2f ns/row\n", breakdown * 1e3,
              breakdown / n * 1e9);
  std::printf("trapezoid integration of the mode %8.2f ms  %6.2f ns/row\n", mode * 1e3,
              mode / n * 1e9);
  return sink == 12345.0 ? 1 : 0;  // keeps the work from being optimised away
}
