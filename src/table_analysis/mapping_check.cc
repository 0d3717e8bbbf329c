#include "table_analysis/mapping_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "util/shortest.h"

namespace rerorev {

namespace {

// A converter's output voltage is steady: one that swings over the window by more than its
// mean is another node's, the switch node's most likely.
void load_voltage_doubt(const WaveformView& w, const WindowRows& rows, const LossFigures& f,
                        std::vector<std::string>* doubts) {
  if (!std::isfinite(f.load_power_w)) return;  // the load is not measured
  const std::size_t last = std::min({w.rows(), w.vload.size(), rows.last + 2});
  if (rows.first + 1 >= last) return;
  double sum = 0.0, low = w.vload[rows.first], high = low;
  for (std::size_t k = rows.first; k < last; ++k) {
    sum += w.vload[k];
    low = std::fmin(low, w.vload[k]);
    high = std::fmax(high, w.vload[k]);
  }
  const double mean = sum / static_cast<double>(last - rows.first);
  if (std::isfinite(mean) && high - low > std::fabs(mean)) {
    doubts->push_back("the load voltage swings from " + message_number(low) + " to " +
                      message_number(high) + " V, more than its mean (" + message_number(mean) +
                      " V): not a converter's output");
  }
}

}  // namespace

std::vector<std::string> mapping_doubts(const WaveformView& w, const WindowRows& rows,
                                        const LossFigures& f, bool drain) {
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
  load_voltage_doubt(w, rows, f, &doubts);
  if (!drain) return doubts;
  const std::size_t n = std::min({w.rows(), w.vm.size(), w.vdhi.size()});
  const std::size_t last = std::min(n, rows.last + 2);  // the rows around the window's end
  if (rows.first + 1 >= last) return doubts;
  double drain_sum = 0.0, node_sum = 0.0;
  double drain_min = w.vdhi[rows.first], drain_max = drain_min, node_max = w.vm[rows.first];
  for (std::size_t k = rows.first; k < last; ++k) {
    drain_sum += w.vdhi[k];
    node_sum += w.vm[k];
    drain_min = std::fmin(drain_min, w.vdhi[k]);
    drain_max = std::fmax(drain_max, w.vdhi[k]);
    node_max = std::fmax(node_max, w.vm[k]);
  }
  const double count = static_cast<double>(last - rows.first);
  const double bus = drain_sum / count;
  const double node = node_sum / count;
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
