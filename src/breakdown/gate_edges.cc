#include "breakdown/gate_edges.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/window.h"

namespace rerorev {

double value_at(std::span<const double> time, std::span<const double> column, double t) noexcept {
  const std::size_t n = std::min(time.size(), column.size());
  if (n == 0) return std::nan("");
  if (!(t > time[0])) return column[0];
  if (!(t < time[n - 1])) return column[n - 1];
  const auto after =
      std::upper_bound(time.begin(), time.begin() + static_cast<std::ptrdiff_t>(n), t);
  const auto b = static_cast<std::size_t>(after - time.begin());
  const std::size_t a = b - 1;
  const double dt = time[b] - time[a];
  if (!(dt > 0.0)) return column[a];
  return column[a] + (t - time[a]) / dt * (column[b] - column[a]);
}

GateEdges find_gate_edges(std::span<const double> time, std::span<const double> gate, Window window,
                          double level, bool percent) {
  GateEdges edges;
  const std::size_t n = std::min(time.size(), gate.size());
  if (n < 2) return edges;
  const WindowRows rows = place_window(time.first(n), {window.from, window.to});
  if (!rows.placed()) return edges;
  const std::size_t first = rows.first;
  const std::size_t last = std::min(n - 1, rows.last + 1);
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t k = first; k <= last; ++k) {
    if (!std::isfinite(gate[k])) continue;
    low = std::fmin(low, gate[k]);
    high = std::fmax(high, gate[k]);
  }
  if (!(high > low)) return edges;
  // The rest levels: the median of the rows below the range's middle and of those above
  // it, so that a spike of ringing does not move them.
  const double middle = 0.5 * (low + high);
  std::vector<double> lower;
  std::vector<double> upper;
  for (std::size_t k = first; k <= last; ++k) {
    if (gate[k] < middle) lower.push_back(gate[k]);
    if (gate[k] >= middle) upper.push_back(gate[k]);
  }
  for (auto [rows, rest] : {std::pair{&lower, &low}, std::pair{&upper, &high}}) {
    if (rows->empty()) continue;
    const auto median = rows->begin() + static_cast<std::ptrdiff_t>(rows->size() / 2);
    std::nth_element(rows->begin(), median, rows->end());
    *rest = *median;
  }
  edges.low_v = low;
  edges.high_v = high;
  edges.level_v = percent ? low + (high - low) * level / 100.0 : level;
  const double band = 0.1 * (high - low);
  const double above = edges.level_v + band;
  const double below = edges.level_v - band;
  // The state the gate was last seen in beyond the band: +1 above, -1 below, 0 not yet.
  int state = 0;
  double crossing = std::nan("");  // the last crossing of the level since then
  for (std::size_t k = first; k <= last; ++k) {
    const double g = gate[k];
    if (k > first) {
      const double p = gate[k - 1];
      if ((p < edges.level_v) != (g < edges.level_v) && std::isfinite(p) && std::isfinite(g)) {
        crossing = time[k - 1] + (edges.level_v - p) / (g - p) * (time[k] - time[k - 1]);
      }
    }
    if (g > above && state != 1) {
      if (state == -1 && crossing >= window.from && crossing <= window.to) {
        edges.rising.push_back(crossing);
      }
      state = 1;
    } else if (g < below && state != -1) {
      if (state == 1 && crossing >= window.from && crossing <= window.to) {
        edges.falling.push_back(crossing);
      }
      state = -1;
    }
  }
  return edges;
}

}  // namespace rerorev
