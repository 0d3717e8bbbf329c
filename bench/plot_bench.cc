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

#include "model/waveforms.h"
#include "plot/plot.h"

namespace {

constexpr double kPeriod = 10e-6;
constexpr double kStep = 10e-9;

rerorev::Waveforms make_table(std::size_t rows) {
  rerorev::Waveforms w;
  for (std::vector<double>* v : {&w.time, &w.vm, &w.vdhi, &w.id1, &w.id2, &w.vload, &w.iload}) {
    v->resize(rows);
  }
  const double pi = std::acos(-1.0);
  std::uint64_t noise = 88172645463325252u;
  for (std::size_t i = 0; i < rows; ++i) {
    noise ^= noise << 13;
    noise ^= noise >> 7;
    noise ^= noise << 17;
    const double jitter = static_cast<double>(noise % 2001) / 1000.0 - 1.0;
    const double t = static_cast<double>(i) * kStep;
    const double phase = std::fmod(t, kPeriod) / kPeriod;
    const double high = phase < 0.02   ? phase / 0.02
                        : phase < 0.5  ? 1
                        : phase < 0.52 ? (0.52 - phase) / 0.02
                                       : 0;
    const double current = 3 * std::sin(2 * pi * phase - 0.4);
    w.time[i] = t;
    w.vm[i] = 400 * high + 0.2 * jitter;
    w.vdhi[i] = 400 + 0.1 * jitter;
    w.id1[i] = (phase >= 0.5 ? -current : 0) + 0.01 * jitter;
    w.id2[i] = (phase < 0.5 ? current : 0) + 0.01 * jitter;
    w.vload[i] = 48 + 0.05 * std::sin(4 * pi * phase) + 0.01 * jitter;
    w.iload[i] = w.vload[i] / 6;
  }
  return w;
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
