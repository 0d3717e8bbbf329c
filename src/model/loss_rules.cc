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

inline Point row_point(const WaveformView& w, std::size_t k) noexcept {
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

// A row of the columns in place: a term that reads it loads only the columns it names.
struct RowRef {
  const double &t, &vm, &vdhi, &id1, &id2, &vload, &iload;
};

inline RowRef row_ref(const WaveformView& w, std::size_t k) noexcept {
  return {w.time[k], w.vm[k], w.vdhi[k], w.id1[k], w.id2[k], w.vload[k], w.iload[k]};
}

// The step terms of both rules, in the console run's order of evaluation for the legacy
// rule. A row's term reads only the columns it names, so a pass over one sum loads no
// other column.
struct LegacyTerms {
  double vhi;  // the supply the rule takes as constant
  template <typename P>
  double low(const P& a, const P& b, double dt) const noexcept {
    return (a.id1 + b.id1) * (a.vm + b.vm) * 0.25 * dt;
  }
  template <typename P>
  double high(const P& a, const P& b, double dt) const noexcept {
    return (a.id2 + b.id2) * (((vhi + vhi) - a.vm) - b.vm) * 0.25 * dt;
  }
  template <typename P>
  double load(const P& a, const P& b, double dt) const noexcept {
    return (a.iload + b.iload) * (a.vload + b.vload) * 0.25 * dt;
  }
};

struct TrapezoidTerms {
  template <typename P>
  double low(const P& a, const P& b, double dt) const noexcept {
    return (a.vm * a.id1 + b.vm * b.id1) * 0.5 * dt;
  }
  template <typename P>
  double high(const P& a, const P& b, double dt) const noexcept {
    return ((a.vdhi - a.vm) * a.id2 + (b.vdhi - b.vm) * b.id2) * 0.5 * dt;
  }
  template <typename P>
  double load(const P& a, const P& b, double dt) const noexcept {
    return (a.vload * a.iload + b.vload * b.iload) * 0.5 * dt;
  }
};

// The window's ends as points.
struct Ends {
  Point start;
  Point end;
  bool single_step;  // the window lies between two rows: one step from start to end
};

Ends window_ends(const WaveformView& w, const WindowRows& rows) noexcept {
  Ends e{};
  e.start = resampled_point(w, rows.first, rows.start_fraction, rows.from);
  e.single_step = !rows.end_on_row && rows.last == rows.first;
  e.end = rows.end_on_row ? row_point(w, rows.last)
                          : resampled_point(w, rows.last, rows.end_fraction, rows.to);
  return e;
}

// One sum over the window's steps in row order: start -> row first+1 (or the end), the
// rows first+1 .. last, then last -> end. `term(a, b, dt)` is one step's share.
template <typename Term>
double sum_steps(const WaveformView& w, const WindowRows& rows, const Ends& e, Term term) noexcept {
  double sum = 0.0;
  if (e.single_step) return sum + term(e.start, e.end, e.end.t - e.start.t);
  const std::size_t full_from = rows.first + 1;
  const std::size_t full_to = rows.last;  // the last row a full step reaches
  const Point next = row_point(w, full_from);
  sum = sum + term(e.start, next, next.t - e.start.t);
  for (std::size_t k = full_from; k < full_to; ++k) {
    sum = sum + term(row_ref(w, k), row_ref(w, k + 1), w.time[k + 1] - w.time[k]);
  }
  if (!rows.end_on_row) {
    sum = sum + term(row_point(w, full_to), e.end, e.end.t - w.time[full_to]);
  }
  return sum;
}

template <typename Terms>
void add_sum_tasks(const WaveformView& w, const WindowRows& rows, const Ends& e, Terms terms,
                   TaskList* tasks, LossFigures* f) {
  tasks->add([w, rows, e, terms, f] {
    f->low_side_energy = sum_steps(w, rows, e, [&terms](const auto& a, const auto& b, double dt) {
      return terms.low(a, b, dt);
    });
  });
  tasks->add([w, rows, e, terms, f] {
    f->high_side_energy = sum_steps(w, rows, e, [&terms](const auto& a, const auto& b, double dt) {
      return terms.high(a, b, dt);
    });
  });
  tasks->add([w, rows, e, terms, f] {
    f->load_energy = sum_steps(w, rows, e, [&terms](const auto& a, const auto& b, double dt) {
      return terms.load(a, b, dt);
    });
  });
}

}  // namespace

const char* rule_name(Rule rule) noexcept {
  return rule == Rule::kLegacy ? "legacy" : "trapezoid";
}

LossFigures integrate_window(const WaveformView& w, const WindowRows& rows, Rule rule) noexcept {
  LossFigures f;
  TaskList tasks(1);
  add_integration_tasks(w, rows, rule, &tasks, &f);
  tasks.run();  // on this thread: nothing is allocated or thrown past the list itself
  finish_integration(&f);
  return f;
}

void add_integration_tasks(const WaveformView& w, const WindowRows& rows, Rule rule,
                           TaskList* tasks, LossFigures* f) {
  const Ends e = window_ends(w, rows);
  f->supply = e.end.vdhi;
  if (rule == Rule::kLegacy) {
    add_sum_tasks(w, rows, e, LegacyTerms{f->supply}, tasks, f);
  } else {
    add_sum_tasks(w, rows, e, TrapezoidTerms{}, tasks, f);
  }
  tasks->add([w, rows, e, f] {
    f->duration = sum_steps(w, rows, e, [](const auto&, const auto&, double dt) { return dt; });
  });
  tasks->add([w, rows, e, f] {
    double lo = std::min(e.start.vdhi, e.end.vdhi);
    double hi = std::max(e.start.vdhi, e.end.vdhi);
    for (std::size_t k = rows.first + 1; k <= rows.last && k < w.rows(); ++k) {
      lo = std::min(lo, w.vdhi[k]);
      hi = std::max(hi, w.vdhi[k]);
    }
    f->drain_min = lo;
    f->drain_max = hi;
  });
}

void finish_integration(LossFigures* f) noexcept {
  // Steps of negative power have cancelled positive ones; only now is the sign dropped.
  const double low = std::fabs(f->low_side_energy);
  const double high = std::fabs(f->high_side_energy);
  const double load = std::fabs(f->load_energy);
  f->low_side_loss_w = low / f->duration;
  f->high_side_loss_w = high / f->duration;
  f->load_power_w = std::fabs(load / f->duration);
  f->switching_loss_percent = (low + high) / std::fabs(load) * 100.0;
}

}  // namespace rerorev
