#include "table_analysis/mapping_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "util/extremes.h"
#include "util/shortest.h"

namespace rerorev {

std::vector<std::string> mapping_doubts(const WaveformView& w, const WindowRows& rows,
                                        const LossFigures& f, bool drain) {
  BusRows bus;
  if (drain) {
    TaskList tasks(1);
    add_bus_tasks(w, rows, &tasks, &bus);
    tasks.run();
  }
  return mapping_doubts(bus, f, drain);
}

void add_bus_tasks(const WaveformView& w, const WindowRows& rows, TaskList* tasks, BusRows* bus) {
  const std::size_t n = std::min({w.rows(), w.vm.size(), w.vdhi.size()});
  const std::size_t last = std::min(n, rows.last + 2);  // the rows around the window's end
  if (rows.first + 1 >= last) return;
  bus->judged = true;
  bus->count = static_cast<double>(last - rows.first);
  const std::size_t first = rows.first;
  tasks->add([w, first, last, bus] {
    double sum = 0.0;
    double lo = w.vdhi[first];
    double hi = lo;
    for (std::size_t k = first; k < last; ++k) {
      sum += w.vdhi[k];
      lo = smaller_of(lo, w.vdhi[k]);
      hi = larger_of(hi, w.vdhi[k]);
    }
    bus->drain_sum = sum;
    bus->drain_min = lo;
    bus->drain_max = hi;
  });
  tasks->add([w, first, last, bus] {
    double sum = 0.0;
    double hi = w.vm[first];
    for (std::size_t k = first; k < last; ++k) {
      sum += w.vm[k];
      hi = larger_of(hi, w.vm[k]);
    }
    bus->node_sum = sum;
    bus->node_max = hi;
  });
}

std::vector<std::string> mapping_doubts(const BusRows& bus_rows, const LossFigures& f, bool drain) {
  std::vector<std::string> doubts;
  if (f.switching_loss_percent > 100.0) {
    doubts.push_back("the switching loss is " + message_number(f.switching_loss_percent) +
                     " % of the load power");
  }
  for (const auto& [which, loss] :
       {std::pair{"low", f.low_side_loss_w}, std::pair{"high", f.high_side_loss_w}}) {
    if (loss > std::fabs(f.load_power_w)) {
      doubts.push_back(std::string("the ") + which + "-side switch's loss (" +
                       message_number(loss) + " W) exceeds the load power (" +
                       message_number(f.load_power_w) + " W)");
    }
  }
  if (!drain || !bus_rows.judged) return doubts;
  const double bus = bus_rows.drain_sum / bus_rows.count;
  const double node = bus_rows.node_sum / bus_rows.count;
  const double drain_min = bus_rows.drain_min;
  const double drain_max = bus_rows.drain_max;
  const double node_max = bus_rows.node_max;
  if (!std::isfinite(bus) || !std::isfinite(node)) return doubts;
  if (!(bus > 0.0)) {
    doubts.push_back("the drain voltage's mean (" + message_number(bus) + " V) is not a bus");
  } else if (bus < node) {
    doubts.push_back("the drain voltage's mean (" + message_number(bus) +
                     " V) lies below the switch node's (" + message_number(node) + " V)");
  } else if (drain_max - drain_min > 0.2 * bus) {
    doubts.push_back("the drain voltage varies from " + message_number(drain_min) + " to " +
                     message_number(drain_max) + " V, more than 20 % of its mean: not a bus");
  }
  if (bus > 0.0 && node_max < 0.9 * bus) {
    doubts.push_back("the switch node never comes near the bus (at most " +
                     message_number(node_max) + " V against " + message_number(bus) + " V)");
  }
  return doubts;
}

}  // namespace rerorev
