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

namespace {

// The rest level of rows, their median.
double median_of(std::vector<double>* rows) {
  const auto median = rows->begin() + static_cast<std::ptrdiff_t>(rows->size() / 2);
  std::nth_element(rows->begin(), median, rows->end());
  return *median;
}

// The rest levels, off and on, of the finite samples: the medians of the samples below and
// above the middle of the range that the rows between the lowest and highest few span, so
// that a few samples anywhere (an over-range reading, spikes of ringing) move neither the
// middle nor the medians. Equal when the gate does not swing.
void rest_levels(std::vector<double> samples, GateEdges* edges) {
  const std::size_t n = samples.size();
  // A few: 2% of the rows, and at least 3 where the window holds 24 rows or more.
  const std::size_t few = std::max(n / 50, std::min<std::size_t>(3, n / 8));
  std::sort(samples.begin(), samples.end());
  const double bottom = samples[few];
  const double top = samples[n - 1 - few];
  if (!(top > bottom)) {
    edges->low_v = edges->high_v = samples[n / 2];
    return;
  }
  // Halved before the sum, so that levels near the largest doubles do not overflow; two
  // neighbouring doubles may leave one side empty, and then its end is its level.
  const double middle = 0.5 * bottom + 0.5 * top;
  const auto split = std::lower_bound(samples.begin(), samples.end(), middle);
  std::vector<double> lower(samples.begin(), split);
  std::vector<double> upper(split, samples.end());
  edges->low_v = (lower.empty() ? bottom : median_of(&lower)) + 0.0;  // never -0
  edges->high_v = (upper.empty() ? top : median_of(&upper)) + 0.0;
}

}  // namespace

GateEdges find_gate_edges(std::span<const double> time, std::span<const double> gate, Window window,
                          double level, bool percent) {
  GateEdges edges;
  const std::size_t n = std::min(time.size(), gate.size());
  if (n < 2) return edges;
  const WindowRows rows = place_window(time.first(n), {window.from, window.to});
  if (!rows.placed()) return edges;
  const std::size_t first = rows.first;
  const std::size_t last = std::min(n - 1, rows.last + 1);
  std::vector<double> samples;
  samples.reserve(last - first + 1);
  for (std::size_t k = first; k <= last; ++k) {
    if (std::isfinite(gate[k])) {
      samples.push_back(gate[k]);
    } else {
      edges.not_finite.push_back(k);
    }
  }
  if (samples.empty()) return edges;
  rest_levels(std::move(samples), &edges);
  const double swing = edges.high_v - edges.low_v;
  edges.level_v = percent ? edges.low_v + swing * level / 100.0 : level;
  if (!(swing > 0)) return edges;
  // A sample more than a whole swing beyond the rest levels is no gate drive: it is left
  // out, so that it cannot make an edge either.
  const double floor = edges.low_v - swing;
  const double ceiling = edges.high_v + swing;
  const double band = 0.1 * swing;
  const double above = edges.level_v + band;
  const double below = edges.level_v - band;
  // The state the gate was last seen in beyond the band: +1 above, -1 below, 0 not yet.
  int state = 0;
  double crossing = std::nan("");  // the last crossing of the level since then
  std::size_t previous = n;        // the last row taken
  for (std::size_t k = first; k <= last; ++k) {
    const double g = gate[k];
    if (!std::isfinite(g)) continue;
    if (g < floor || g > ceiling) {
      edges.far_outside.push_back(k);
      continue;
    }
    if (previous != n) {
      const double p = gate[previous];
      if ((p < edges.level_v) != (g < edges.level_v)) {
        crossing = time[previous] + (edges.level_v - p) / (g - p) * (time[k] - time[previous]);
      }
    }
    previous = k;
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
