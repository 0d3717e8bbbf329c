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
#include "synthetic_wave.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFrequency = 100.0e3;
constexpr double kStep = 10.0e-9;
constexpr double kBus = 400.0;
constexpr double kDeadTime = 150.0e-9;

using rerorev::bench::Noise;

// One period's mid-point voltage: high half, slewing edges during the dead time.
double mid_point(double t) {
  return rerorev::bench::mid_point(t, kFrequency, kDeadTime, kBus);
}

rerorev::Waveforms make_table(std::size_t rows) {
  rerorev::Waveforms w;
  for (auto* c : {&w.time, &w.vm, &w.vdhi, &w.id1, &w.id2, &w.vload, &w.iload}) c->reserve(rows);
  Noise noise;
  for (std::size_t k = 0; k < rows; ++k) {
    const double t = static_cast<double>(k) * kStep;
    const double phase = 2.0 * kPi * kFrequency * t;
    const double tank = 3.2 * std::sin(phase - 0.35);
    const double vm = mid_point(t) + 0.8 * noise.next();
    const double high_on = vm > 0.5 * kBus ? 1.0 : 0.0;
    w.time.push_back(t);
    w.vm.push_back(vm);
    w.vdhi.push_back(kBus + 1.5 * std::sin(2.0 * kPi * 120.0 * t) + 0.2 * noise.next());
    w.id1.push_back((1.0 - high_on) * -tank + 0.01 * noise.next());
    w.id2.push_back(high_on * tank + 0.01 * noise.next());
    w.vload.push_back(48.0 + 0.12 * std::sin(2.0 * phase));
    w.iload.push_back(8.0);
  }
  return w;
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
