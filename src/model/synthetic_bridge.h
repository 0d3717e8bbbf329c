// Synthetic waveforms of an LLC half bridge, for the tests and the benchmarks: the
// mid-point voltage with linear edges during the dead time, the drain voltage with a
// 120 Hz ripple, the resonant tank current (a sine) with a tenth of the magnetising
// current (a triangle) in whichever switch is on, the load voltage and current, and a
// repeatable noise on each. Every setting can be turned off (0), so one generator serves
// a quiet fixture for a unit test and a noisy ten-million-row table for a benchmark.
#ifndef RERO_MODEL_SYNTHETIC_BRIDGE_H_
#define RERO_MODEL_SYNTHETIC_BRIDGE_H_

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/quantities.h"
#include "model/waveforms.h"

namespace rerorev::synthetic {

inline constexpr double kPi = 3.14159265358979323846;
// time, vm, vdhi, id1, id2, vload, iload
inline constexpr std::size_t kColumns = kQuantities;

// A fixed-seed xorshift: the same values on every run and every platform.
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

struct HalfBridge {
  double frequency = 100.0e3;         // Hz, the switching frequency
  double step = 10.0e-9;              // s between rows
  double bus = 400.0;                 // V
  double dead_time = 150.0e-9;        // s: the mid-point slews linearly during it
  double tank_peak = 3.2;             // A: the tank current, tank_peak * sin(wt - tank_lag)
  double tank_lag = 0.35;             // rad
  double magnetising = 0.9;           // A: the magnetising current's peak
  double bus_ripple = 1.5;            // V at 120 Hz
  double load_voltage = 48.0;         // V
  double load_ripple = 0.12;          // V at twice the switching frequency
  double load_current = 4.1;          // A at load_voltage; the load is resistive
  double node_noise = 0.8;            // V: the noise's amplitude on the mid-point voltage
  double bus_noise = 0.2;             // V
  double current_noise = 0.01;        // A, on each switch current
  double load_noise = 0.01;           // V
  double load_current_noise = 0.005;  // A
};

// The same bridge without noise, bus ripple or magnetising current.
inline HalfBridge quiet(HalfBridge b) {
  b.magnetising = 0.0;
  b.bus_ripple = 0.0;
  b.node_noise = b.bus_noise = b.current_noise = b.load_noise = b.load_current_noise = 0.0;
  return b;
}

// The mid-point voltage at time t: high for half a period, slewing during the dead time.
inline double mid_point(double t, double frequency, double dead_time, double bus) {
  const double half = 0.5 / frequency;
  const double x = std::fmod(t, 2.0 * half);
  if (x < dead_time) return bus * (x / dead_time);
  if (x < half) return bus;
  if (x < half + dead_time) return bus * (1.0 - (x - half) / dead_time);
  return 0.0;
}

// The rows one after another: time, vm, vdhi, id1, id2, vload, iload (Waveforms' order).
class HalfBridgeRows {
 public:
  explicit HalfBridgeRows(const HalfBridge& bridge) : b_(bridge) {}

  std::array<double, kColumns> next() {
    const double t = static_cast<double>(row_++) * b_.step;
    const double phase = 2.0 * kPi * b_.frequency * t;
    const double tank = b_.tank_peak * std::sin(phase - b_.tank_lag);
    const double cycle = phase / kPi;  // half periods
    const double magnetising =
        b_.magnetising * (std::fmod(cycle, 2.0) < 1.0 ? 2.0 * std::fmod(cycle, 1.0) - 1.0
                                                      : 1.0 - 2.0 * std::fmod(cycle, 1.0));
    const double vm =
        mid_point(t, b_.frequency, b_.dead_time, b_.bus) + b_.node_noise * noise_.next();
    const double vdhi =
        b_.bus + b_.bus_ripple * std::sin(2.0 * kPi * 120.0 * t) + b_.bus_noise * noise_.next();
    const double high_on = vm > 0.5 * b_.bus ? 1.0 : 0.0;
    const double id2 = high_on * (tank + 0.1 * magnetising) + b_.current_noise * noise_.next();
    const double id1 =
        (1.0 - high_on) * -(tank + 0.1 * magnetising) + b_.current_noise * noise_.next();
    const double vload =
        b_.load_voltage + b_.load_ripple * std::sin(2.0 * phase) + b_.load_noise * noise_.next();
    const double iload =
        b_.load_current * (vload / b_.load_voltage) + b_.load_current_noise * noise_.next();
    return {t, vm, vdhi, id1, id2, vload, iload};
  }

 private:
  HalfBridge b_;
  Noise noise_;
  std::size_t row_ = 0;
};

// `rows` rows of the bridge as waveforms.
inline Waveforms half_bridge(const HalfBridge& bridge, std::size_t rows) {
  Waveforms w;
  for (std::size_t q = 0; q < kColumns; ++q) samples_of(w, q).reserve(rows);
  HalfBridgeRows source(bridge);
  for (std::size_t k = 0; k < rows; ++k) {
    const std::array<double, kColumns> row = source.next();
    for (std::size_t q = 0; q < kColumns; ++q) samples_of(w, q).push_back(row[q]);
  }
  return w;
}

}  // namespace rerorev::synthetic

#endif  // RERO_MODEL_SYNTHETIC_BRIDGE_H_
