// Writes the plot and the report of a waveform table, for the browser test and for the
// README's picture, until the analysis mode draws them itself:
//
//   render_example TABLE OUT_BASE      # writes OUT_BASE.svg and OUT_BASE.html
//
// TABLE has one heading line and rows of seven values in the shipped example's columns
// (time, V(sw), Id(M_low), Id(M_high), V(drain_hi), V(out), I(Rload)). The window runs
// from 1.0E-4 s to the last row, as examples/input.txt sets it. The four figures are the
// console run's for the shipped example (examples/expected_output.txt). The loss phases
// come from reference levels at 10 % and 90 % of the drain voltage, a small stand-in for
// the breakdown that is enough to show the shading.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/waveforms.h"
#include "plot/number_format.h"
#include "plot/plot.h"
#include "plot/report.h"

namespace {

using rerorev::PhaseKind;
using rerorev::PhaseSpan;

bool load_table(const std::string& path, rerorev::Waveforms& w, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && *p != '\n') ++p;  // the heading line
  std::vector<double> row;
  std::size_t line = 1;
  while (p < end) {
    ++p;
    ++line;
    row.clear();
    while (p < end && *p != '\n') {
      if (*p == ' ' || *p == '\t' || *p == '\r') {
        ++p;
        continue;
      }
      double value = 0;
      const auto [next, ec] = std::from_chars(p, end, value);
      if (ec != std::errc()) {
        error = path + ":" + std::to_string(line) + ": not a number";
        return false;
      }
      row.push_back(value);
      p = next;
    }
    if (row.empty()) continue;
    if (row.size() < 7) {
      error = path + ":" + std::to_string(line) + ": fewer than seven values";
      return false;
    }
    // Columns as examples/input.txt maps them: 2 vm, 5 vdhi, 3 id1, 4 id2, 6 vload, 7 iload.
    w.time.push_back(row[0]);
    w.vm.push_back(row[1]);
    w.id1.push_back(row[2]);
    w.id2.push_back(row[3]);
    w.vdhi.push_back(row[4]);
    w.vload.push_back(row[5]);
    w.iload.push_back(row[6]);
  }
  return true;
}

// The phases of one switch from its voltage v and current i, row by row over the window.
std::vector<PhaseSpan> find_phases(const std::vector<double>& t, const std::vector<double>& v,
                                   const std::vector<double>& i, const std::vector<double>& bus,
                                   double from, double to) {
  enum class State { kOff, kTurningOn, kOn, kTurningOff };
  std::vector<PhaseSpan> spans;
  State state = State::kOff;
  bool started = false;
  double since = 0;
  const auto close = [&](double at, PhaseKind kind, bool shaded = true) {
    if (shaded && started && at > since) spans.push_back({since, at, kind});
    since = at;
    started = true;
  };
  const auto cross = [&](std::size_t k, double a0, double a1, double level) {
    const double f = (level - a0) / (a1 - a0);
    return t[k - 1] + (t[k] - t[k - 1]) * f;
  };
  for (std::size_t k = 1; k < t.size(); ++k) {
    if (t[k] < from || t[k] > to) continue;
    const double on = 0.1 * bus[k];
    const double off = 0.9 * bus[k];
    const double v0 = v[k - 1];
    const double v1 = v[k];
    switch (state) {
      case State::kOff:
        if (v1 < off && v0 >= off) {
          close(cross(k, v0, v1, off), PhaseKind::kConduction, false);  // the off state
          state = State::kTurningOn;
        }
        break;
      case State::kTurningOn:
        if (v1 < on) {
          close(cross(k, v0, v1, on), PhaseKind::kTurnOn);
          state = State::kOn;
        }
        break;
      case State::kOn:
        if (v1 > on && v0 <= on) {
          close(cross(k, v0, v1, on),
                i[k - 1] < 0 ? PhaseKind::kReverseConduction : PhaseKind::kConduction);
          state = State::kTurningOff;
        } else if ((i[k - 1] < 0) != (i[k] < 0)) {
          close(cross(k, i[k - 1], i[k], 0.0),
                i[k - 1] < 0 ? PhaseKind::kReverseConduction : PhaseKind::kConduction);
        }
        break;
      case State::kTurningOff:
        if (v1 > off) {
          close(cross(k, v0, v1, off), PhaseKind::kTurnOff);
          state = State::kOff;
        }
        break;
    }
    if (!started) {
      started = true;
      since = t[k];
    }
  }
  // A conduction still going at the window's end is shown up to it.
  if (state == State::kOn && started && to > since) {
    const bool reverse = !i.empty() && i.back() < 0;
    spans.push_back({since, to, reverse ? PhaseKind::kReverseConduction : PhaseKind::kConduction});
  }
  return spans;
}

// Per phase: spans, mean duration, energy in the window and its mean power, by the
// trapezoid of v*i over the row steps whose midpoint lies in a span of that phase.
rerorev::ReportTable phase_table(const std::string& title, const std::vector<PhaseSpan>& spans,
                                 const std::vector<double>& t, const std::vector<double>& v,
                                 const std::vector<double>& i, double from, double to) {
  double energy[4] = {0, 0, 0, 0};
  double duration[4] = {0, 0, 0, 0};
  int count[4] = {0, 0, 0, 0};
  for (const PhaseSpan& s : spans) {
    const auto k = static_cast<std::size_t>(s.kind);
    duration[k] += s.end - s.start;
    ++count[k];
  }
  std::size_t next = 0;
  for (std::size_t k = 1; k < t.size() && next < spans.size(); ++k) {
    const double mid = 0.5 * (t[k - 1] + t[k]);
    if (mid < from || mid > to) continue;
    while (next < spans.size() && spans[next].end < mid) ++next;
    if (next == spans.size() || spans[next].start > mid) continue;
    const double step = (t[k] - t[k - 1]) * 0.5 * (v[k - 1] * i[k - 1] + v[k] * i[k]);
    energy[static_cast<std::size_t>(spans[next].kind)] += step;
  }
  rerorev::ReportTable table;
  table.title = title;
  table.header = {"phase", "spans", "mean duration", "energy in the window", "mean power"};
  for (PhaseKind kind : {PhaseKind::kTurnOn, PhaseKind::kConduction, PhaseKind::kReverseConduction,
                         PhaseKind::kTurnOff}) {
    const auto k = static_cast<std::size_t>(kind);
    table.rows.push_back({rerorev::phase_name(kind), std::to_string(count[k]),
                          count[k] > 0 ? rerorev::format_si(duration[k] / count[k], 4, "s") : "-",
                          rerorev::format_si(energy[k], 4, "J"),
                          rerorev::format_si(energy[k] / (to - from), 4, "W")});
  }
  return table;
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: render_example TABLE OUT_BASE\n";
    return 2;
  }
  const std::string table_path = argv[1];
  const std::string out_base = argv[2];
  rerorev::Waveforms w;
  std::string error;
  if (!load_table(table_path, w, error)) {
    std::cerr << "render_example: " << error << "\n";
    return 1;
  }
  if (w.rows() < 2) {
    std::cerr << "render_example: " << table_path << ": fewer than two rows\n";
    return 1;
  }
  const rerorev::Window window{1.0e-4, w.time.back()};

  std::vector<double> high_v(w.rows());
  for (std::size_t k = 0; k < w.rows(); ++k) high_v[k] = w.vdhi[k] - w.vm[k];

  rerorev::PlotRequest request;
  const std::size_t slash = table_path.find_last_of('/');
  request.table_name = slash == std::string::npos ? table_path : table_path.substr(slash + 1);
  request.figures = {0.525467013074166, 0.514327957887404, 383.999554459585, 0.270780254530479};
  request.column_names = {"V(sw)", "V(drain_hi)", "Id(M_low)", "Id(M_high)", "V(out)", "I(Rload)"};
  request.low_side_phases = find_phases(w.time, w.vm, w.id1, w.vdhi, window.from, window.to);
  request.high_side_phases = find_phases(w.time, high_v, w.id2, w.vdhi, window.from, window.to);
  const rerorev::Plot plot = rerorev::render_plot(w, window, request);
  for (const std::string& warning : plot.warnings) std::cerr << "warning: " << warning << "\n";

  rerorev::ReportInput report;
  report.table_name = request.table_name;
  report.figures = request.figures;
  report.tables = {phase_table("Low-side switch", request.low_side_phases, w.time, w.vm, w.id1,
                               window.from, window.to),
                   phase_table("High-side switch", request.high_side_phases, w.time, high_v, w.id2,
                               window.from, window.to)};
  report.settings = {{"table", request.table_name},
                     {"window", rerorev::format_si(window.from, 6, "s") + " to " +
                                    rerorev::format_si(window.to, 6, "s")},
                     {"columns", "vm=2, vdhi=5, id1=3, id2=4, vload=6, iload=7"},
                     {"rule", "legacy"},
                     {"phase levels", "on below 10 %, off above 90 % of the drain voltage"}};
  report.warnings = plot.warnings;
  report.program = "rerorev";
  const std::string html = rerorev::render_report(report, plot.svg);

  if (!write_file(out_base + ".svg", plot.svg) || !write_file(out_base + ".html", html)) {
    std::cerr << "render_example: cannot write " << out_base << ".svg or .html\n";
    return 1;
  }
  std::cout << plot.width << " " << plot.height << "\n";
  return 0;
}
