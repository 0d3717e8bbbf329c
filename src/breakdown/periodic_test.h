// Test support for the switch's phases and verdicts: a waveform repeating every 10 s.
#ifndef RERO_BREAKDOWN_PERIODIC_TEST_H_
#define RERO_BREAKDOWN_PERIODIC_TEST_H_

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace rerorev {

using Vertices = std::vector<std::pair<double, double>>;

// A piecewise-linear function of the time within a period of 10 s, given by its vertices
// over [0, 10] (a vertical jump is two vertices one row apart).
inline double periodic(const Vertices& vertices, double t) {
  const double x = t - 10.0 * std::floor(t / 10.0);
  for (std::size_t k = 1; k < vertices.size(); ++k) {
    if (x <= vertices[k].first) {
      const auto [t0, y0] = vertices[k - 1];
      const auto [t1, y1] = vertices[k];
      return y0 + (x - t0) / (t1 - t0) * (y1 - y0);
    }
  }
  return vertices.back().second;
}

}  // namespace rerorev

#endif  // RERO_BREAKDOWN_PERIODIC_TEST_H_
