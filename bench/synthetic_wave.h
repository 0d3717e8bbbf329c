// What the benchmarks' synthetic LLC waveforms share: a repeatable noise source and the
// half bridge's mid-point voltage, with linear edges during the dead time.
#ifndef RERO_BENCH_SYNTHETIC_WAVE_H_
#define RERO_BENCH_SYNTHETIC_WAVE_H_

#include <cmath>
#include <cstdint>

namespace rerorev::bench {

// A fixed-seed xorshift: the same values on every run.
struct Noise {
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  // Uniform in [-1, 1).
  double next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) * 0x1.0p-52 - 1.0;
  }
};

// The mid-point voltage at time t: high for half a period, slewing during the dead time.
inline double mid_point(double t, double frequency, double dead_time, double bus) {
  const double half = 0.5 / frequency;
  const double x = std::fmod(t, 2.0 * half);
  if (x < dead_time) return bus * (x / dead_time);
  if (x < half) return bus;
  if (x < half + dead_time) return bus * (1.0 - (x - half) / dead_time);
  return 0.0;
}

}  // namespace rerorev::bench

#endif  // RERO_BENCH_SYNTHETIC_WAVE_H_
