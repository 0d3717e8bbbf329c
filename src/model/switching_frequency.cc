/*
 * Finds the rising edges of a sampled node inside a window and turns the gaps between them into
 * frequencies. A binary search narrows the rows first, the swing of just those rows sets the three
 * levels, and one pass collects the interpolated crossings. Time must ascend for the search to
 * work. Too few rows or edges, or a swing that is zero or not finite, return early with zero
 * periods and NaN frequencies.
 */
#include "model/switching_frequency.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/window.h"

namespace rerorev {

namespace {

// The rows from the first at or after `from` to the last at or before `to`.
struct RowSpan {
  std::size_t first = 0;
  std::size_t end = 0;  // one past the last
};

RowSpan rows_within(std::span<const double> time, Window window) {
  RowSpan s;
  const auto first = std::lower_bound(time.begin(), time.end(), window.from);
  // Searching from first keeps end at or after it, so a window that ends before it starts gives an
  // empty span.
  const auto end = std::upper_bound(first, time.end(), window.to);
  s.first = static_cast<std::size_t>(first - time.begin());
  s.end = static_cast<std::size_t>(end - time.begin());
  return s;
}

// The instants the node crosses `mid` rising, once it has been below `low`, counted when
// it reaches `high`.
std::vector<double> rising_edges(std::span<const double> time, std::span<const double> node,
                                 RowSpan rows, double low, double mid, double high) {
  std::vector<double> edges;
  bool armed = false;
  double crossing = std::nan("");
  for (std::size_t k = rows.first; k < rows.end; ++k) {
    const double v = node[k];
    if (v < low) {
      armed = true;
      crossing = std::nan("");
      continue;
    }
    if (!armed) continue;
    // The test on rows.first keeps the interpolation inside the window. From 0 V to 400 V with mid
    // at 200 V, f is 0.5. A second crossing before high replaces the first.
    if (k > rows.first && node[k - 1] < mid && v >= mid) {
      const double f = (mid - node[k - 1]) / (v - node[k - 1]);
      crossing = time[k - 1] + f * (time[k] - time[k - 1]);
    }
    if (v > high && !std::isnan(crossing)) {
      edges.push_back(crossing);
      armed = false;
    }
  }
  return edges;
}

}  // namespace

SwitchingFrequency switching_frequency(std::span<const double> time, std::span<const double> node,
                                       Window window) {
  SwitchingFrequency f;
  if (node.size() < time.size()) return f;
  const RowSpan rows = rows_within(time, window);
  if (rows.end < rows.first + 2) return f;
  const auto [lo, hi] = std::minmax_element(node.begin() + static_cast<std::ptrdiff_t>(rows.first),
                                            node.begin() + static_cast<std::ptrdiff_t>(rows.end));
  const double swing = *hi - *lo;
  if (!(swing > 0.0) || !std::isfinite(swing)) return f;
  const std::vector<double> edges =
      rising_edges(time, node, rows, *lo + 0.25 * swing, *lo + 0.5 * swing, *lo + 0.75 * swing);
  if (edges.size() < 2) return f;
  f.periods = edges.size() - 1;
  double shortest = edges[1] - edges[0];
  double longest = shortest;
  for (std::size_t k = 2; k < edges.size(); ++k) {
    shortest = std::min(shortest, edges[k] - edges[k - 1]);
    longest = std::max(longest, edges[k] - edges[k - 1]);
  }
  // Periods of 10 and 12 µs give 2 / 22 µs, about 90.9 kHz, not the 91.7 kHz average of the two
  // frequencies.
  f.mean_hz = static_cast<double>(f.periods) / (edges.back() - edges.front());
  f.min_hz = 1.0 / longest;
  f.max_hz = 1.0 / shortest;
  return f;
}

}  // namespace rerorev
