#include "model/loss_rules.h"

#include <algorithm>
#include <cmath>

#include "model/resample.h"

namespace rerorev {

namespace {

// The point at a window end: time and the six quantities.
struct Point {
  double t, vm, vdhi, id1, id2, vload, iload;
};

Point row_point(const WaveformView& w, std::size_t k) noexcept {
  return {w.time[k], w.vm[k], w.vdhi[k], w.id1[k], w.id2[k], w.vload[k], w.iload[k]};
}

Point resampled_point(const WaveformView& w, std::size_t a, double f, double t) noexcept {
  return {t,
          resample(w.vm, a, f),
          resample(w.vdhi, a, f),
          resample(w.id1, a, f),
          resample(w.id2, a, f),
          resample(w.vload, a, f),
          resample(w.iload, a, f)};
}

struct Sums {
  double low = 0.0;
  double high = 0.0;
  double load = 0.0;
  double duration = 0.0;
};

// One step of the legacy rule, in the console run's order of evaluation.
void legacy_step(Sums& s, const Point& a, const Point& b, double vhi, double dt) noexcept {
  s.low = s.low + (a.id1 + b.id1) * (a.vm + b.vm) * 0.25 * dt;
  s.high = s.high + (a.id2 + b.id2) * (((vhi + vhi) - a.vm) - b.vm) * 0.25 * dt;
  s.load = s.load + (a.iload + b.iload) * (a.vload + b.vload) * 0.25 * dt;
  s.duration = s.duration + dt;
}

void trapezoid_step(Sums& s, const Point& a, const Point& b, double dt) noexcept {
  s.low = s.low + (a.vm * a.id1 + b.vm * b.id1) * 0.5 * dt;
  s.high = s.high + ((a.vdhi - a.vm) * a.id2 + (b.vdhi - b.vm) * b.id2) * 0.5 * dt;
  s.load = s.load + (a.vload * a.iload + b.vload * b.iload) * 0.5 * dt;
  s.duration = s.duration + dt;
}

}  // namespace

const char* rule_name(Rule rule) noexcept {
  return rule == Rule::kLegacy ? "legacy" : "trapezoid";
}

LossFigures integrate_window(const WaveformView& w, const WindowRows& rows, Rule rule) noexcept {
  const std::size_t a = rows.first;
  const Point start = resampled_point(w, a, rows.start_fraction, rows.from);
  const bool single_step = !rows.end_on_row && rows.last == rows.first;
  Point end{};
  if (rows.end_on_row) {
    end = row_point(w, rows.last);
  } else {
    const std::size_t e = rows.last;
    end = resampled_point(w, e, rows.end_fraction, rows.to);
  }

  LossFigures f;
  f.supply = end.vdhi;
  Sums s;
  // Steps: start -> row a+1 (or the end), rows a+1 .. last, then last -> end.
  const std::size_t full_from = a + 1;
  const std::size_t full_to = rows.last;  // the last row a full step reaches
  if (rule == Rule::kLegacy) {
    const double vhi = f.supply;
    if (single_step) {
      legacy_step(s, start, end, vhi, end.t - start.t);
    } else {
      const Point next = row_point(w, full_from);
      legacy_step(s, start, next, vhi, next.t - start.t);
      for (std::size_t k = full_from; k < full_to; ++k) {
        const double dt = w.time[k + 1] - w.time[k];
        s.low = s.low + (w.id1[k] + w.id1[k + 1]) * (w.vm[k] + w.vm[k + 1]) * 0.25 * dt;
        s.high = s.high +
                 (w.id2[k] + w.id2[k + 1]) * (((vhi + vhi) - w.vm[k]) - w.vm[k + 1]) * 0.25 * dt;
        s.load = s.load + (w.iload[k] + w.iload[k + 1]) * (w.vload[k] + w.vload[k + 1]) * 0.25 * dt;
        s.duration = s.duration + dt;
      }
      if (!rows.end_on_row)
        legacy_step(s, row_point(w, full_to), end, vhi, end.t - w.time[full_to]);
    }
  } else {
    if (single_step) {
      trapezoid_step(s, start, end, end.t - start.t);
    } else {
      const Point next = row_point(w, full_from);
      trapezoid_step(s, start, next, next.t - start.t);
      for (std::size_t k = full_from; k < full_to; ++k) {
        const double dt = w.time[k + 1] - w.time[k];
        s.low = s.low + (w.vm[k] * w.id1[k] + w.vm[k + 1] * w.id1[k + 1]) * 0.5 * dt;
        s.high = s.high +
                 ((w.vdhi[k] - w.vm[k]) * w.id2[k] + (w.vdhi[k + 1] - w.vm[k + 1]) * w.id2[k + 1]) *
                     0.5 * dt;
        s.load = s.load + (w.vload[k] * w.iload[k] + w.vload[k + 1] * w.iload[k + 1]) * 0.5 * dt;
        s.duration = s.duration + dt;
      }
      if (!rows.end_on_row) trapezoid_step(s, row_point(w, full_to), end, end.t - w.time[full_to]);
    }
  }

  f.drain_min = std::min(start.vdhi, end.vdhi);
  f.drain_max = std::max(start.vdhi, end.vdhi);
  for (std::size_t k = full_from; k <= full_to && k < w.rows(); ++k) {
    f.drain_min = std::min(f.drain_min, w.vdhi[k]);
    f.drain_max = std::max(f.drain_max, w.vdhi[k]);
  }

  f.low_side_energy = s.low;
  f.high_side_energy = s.high;
  f.load_energy = s.load;
  f.duration = s.duration;
  // Steps of negative power have cancelled positive ones; only now is the sign dropped.
  const double low = std::fabs(s.low);
  const double high = std::fabs(s.high);
  const double load = std::fabs(s.load);
  f.low_side_loss_w = low / s.duration;
  f.high_side_loss_w = high / s.duration;
  f.load_power_w = std::fabs(load / s.duration);
  f.switching_loss_percent = (low + high) / std::fabs(load) * 100.0;
  return f;
}

}  // namespace rerorev
