/*
 * Judges the mapping in two stages: passes over the window's rows gather sums and extremes into a
 * MappingRows, then plain arithmetic on those and the loss figures writes one clause for each sign
 * found. add_mapping_tasks sets the flags and row counts at once, but the sums and extremes hold
 * nothing until the task list has run. The passes write separate fields of the same MappingRows,
 * which is why they can run side by side. The overload that takes a waveform view does both stages
 * with a list of its own.
 */
#include "table_analysis/mapping_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "util/extremes.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

// A column's sum and extremes over rows [first, last), in row order.
void column_rows(std::span<const double> column, std::size_t first, std::size_t last, double* sum,
                 double* low, double* high) noexcept {
  double s = 0.0;
  // The extremes start from column[first], so the range must hold at least one row; both callers
  // queue this pass only for two rows or more.
  double lo = column[first];
  double hi = lo;
  for (std::size_t k = first; k < last; ++k) {
    s += column[k];
    lo = smaller_of(lo, column[k]);
    hi = larger_of(hi, column[k]);
  }
  *sum = s;
  *low = lo;
  *high = hi;
}

// A converter's output voltage is steady: one that swings over the window by more than its
// mean is another node's, the switch node's most likely.
void load_voltage_doubt(const MappingRows& m, const LossFigures& f,
                        std::vector<std::string>* doubts) {
  if (!std::isfinite(f.load_power_w)) return;  // the load is not measured
  if (!m.load_judged) return;
  const double mean = m.load_sum / m.load_count;
  // The swing is held against the mean's magnitude, so a negative load voltage is judged alike.
  // From 0 to 400 V with a mean of 200 V is doubted; from 47.95 to 48.05 V is not.
  if (std::isfinite(mean) && m.load_max - m.load_min > std::fabs(mean)) {
    doubts->push_back("the load voltage swings from " + message_number(m.load_min) + " to " +
                      message_number(m.load_max) + " V, more than its mean (" +
                      message_number(mean) + " V): not a converter's output");
  }
}

}  // namespace

std::vector<std::string> mapping_doubts(const WaveformView& w, const WindowRows& rows,
                                        const LossFigures& f, bool drain) {
  MappingRows m;
  TaskList tasks(1);
  add_mapping_tasks(w, rows, drain, &tasks, &m);
  tasks.run();
  return mapping_doubts(m, f, drain);
}

void add_mapping_tasks(const WaveformView& w, const WindowRows& rows, bool drain, TaskList* tasks,
                       MappingRows* m) {
  // The rows around the window's end.
  const std::size_t load_last = std::min({w.rows(), w.vload.size(), rows.last + 2});
  const std::size_t first = rows.first;
  // With fewer than two rows load_judged stays false, and load_voltage_doubt returns before it
  // would divide by a zero count.
  if (first + 1 < load_last) {
    m->load_judged = true;
    m->load_count = static_cast<double>(load_last - first);
    tasks->add([column = w.vload, first, load_last, m] {
      column_rows(column, first, load_last, &m->load_sum, &m->load_min, &m->load_max);
    });
  }
  if (!drain) return;
  const std::size_t n = std::min({w.rows(), w.vm.size(), w.vdhi.size()});
  // The end is exclusive: rows.last = 10 gives 12, so row 11, just after the window, is read too
  // unless a column ends sooner.
  const std::size_t last = std::min(n, rows.last + 2);
  if (first + 1 >= last) return;
  m->bus_judged = true;
  m->count = static_cast<double>(last - first);
  tasks->add([column = w.vdhi, first, last, m] {
    column_rows(column, first, last, &m->drain_sum, &m->drain_min, &m->drain_max);
  });
  // The node's pass keeps no minimum, since no clause reads one.
  tasks->add([column = w.vm, first, last, m] {
    double sum = 0.0;
    double hi = column[first];
    for (std::size_t k = first; k < last; ++k) {
      sum += column[k];
      hi = larger_of(hi, column[k]);
    }
    m->node_sum = sum;
    m->node_max = hi;
  });
}

std::vector<std::string> mapping_doubts(const MappingRows& m, const LossFigures& f, bool drain) {
  std::vector<std::string> doubts;
  if (f.switching_loss_percent > 100.0) {
    doubts.push_back("the switching loss is " + message_number(f.switching_loss_percent) +
                     " % of the load power");
  }
  for (const auto& [which, loss] :
       {std::pair{"low", f.low_side_loss_w}, std::pair{"high", f.high_side_loss_w}}) {
    // A NaN on either side makes the comparison false, so a figure not measured adds no clause.
    if (loss > std::fabs(f.load_power_w)) {
      doubts.push_back(std::string("the ") + which + "-side switch's loss (" +
                       message_number(loss) + " W) exceeds the load power (" +
                       message_number(f.load_power_w) + " W)");
    }
  }
  load_voltage_doubt(m, f, &doubts);
  if (!drain || !m.bus_judged) return doubts;
  const double bus = m.drain_sum / m.count;
  const double node = m.node_sum / m.count;
  // One NaN sample makes its column's sum NaN, and then none of the bus clauses below is given.
  if (!std::isfinite(bus) || !std::isfinite(node)) return doubts;
  // At most one clause of this chain is given: a bus of -1 V is reported as no bus, not also as
  // lying below the node.
  if (!(bus > 0.0)) {
    doubts.push_back("the drain voltage's mean (" + message_number(bus) + " V) is not a bus");
  } else if (bus < node) {
    doubts.push_back("the drain voltage's mean (" + message_number(bus) +
                     " V) lies below the switch node's (" + message_number(node) + " V)");
  } else if (m.drain_max - m.drain_min > 0.2 * bus) {
    doubts.push_back("the drain voltage varies from " + message_number(m.drain_min) + " to " +
                     message_number(m.drain_max) + " V, more than 20 % of its mean: not a bus");
  }
  // Stands outside the chain, so it can join a clause from it. With a bus of 400 V the node must
  // reach 360 V.
  if (bus > 0.0 && m.node_max < 0.9 * bus) {
    doubts.push_back("the switch node never comes near the bus (at most " +
                     message_number(m.node_max) + " V against " + message_number(bus) + " V)");
  }
  return doubts;
}

}  // namespace rerorev
