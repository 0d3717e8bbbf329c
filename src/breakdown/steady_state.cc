#include "breakdown/steady_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <system_error>
#include <vector>

#include "util/shortest.h"
#include "util/si_text.h"

namespace rerorev {

namespace {

// A spread in %: whole numbers from 100 up ("164"), one decimal below ("10.4"), so that a
// spread just above the limit does not read as the limit itself.
std::string percent_text(double percent) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, percent,
                                          std::chars_format::fixed, percent >= 100.0 ? 0 : 1);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

// The widest spread the probes' noise plausibly gives `cycles` cycles: the expected range
// of that many normal draws is about 2 sqrt(2 ln n) deviations; a margin of
// kSteadyStateNoiseMargin deviations on top keeps a noisy capture of a few cycles quiet.
double noise_range(double noise_j, std::size_t cycles) {
  const double n = static_cast<double>(std::max<std::size_t>(cycles, 2));
  return noise_j * (2.0 * std::sqrt(2.0 * std::log(n)) + kSteadyStateNoiseMargin);
}

// A probe's row-to-row noise, as a standard deviation, over the rows [begin, end): the
// median of the second differences' magnitudes (a waveform's edges, a few rows of every
// cycle, move the median little; a smooth waveform's second differences are near zero)
// over its 0.6745 sqrt(6), the median of |n[k+1] - 2 n[k] + n[k-1]| for white noise of
// deviation 1. At most kNoiseSamples rows, spread evenly, are looked at.
template <typename Value>
double row_noise(std::size_t begin, std::size_t end, Value value) {
  constexpr std::size_t kNoiseSamples = 1 << 16;
  const std::size_t rows = end - begin;
  const std::size_t stride = rows / kNoiseSamples + 1;
  std::vector<double> seconds;
  seconds.reserve(rows / stride + 1);
  for (std::size_t k = begin; k < end; k += stride) {
    const double d = value(k + 1) - 2 * value(k) + value(k - 1);
    if (std::isfinite(d)) seconds.push_back(std::fabs(d));
  }
  if (seconds.empty()) return 0.0;
  const auto middle = seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2);
  std::nth_element(seconds.begin(), middle, seconds.end());
  return *middle / (0.6745 * std::sqrt(6.0));
}

// Within the noise's range a change can still be told by its shape: a start-up transient
// or a load step moves the cycles' mean, so that at some cycle the mean of those before it
// and the mean of those after differ by more than kSteadyStateShiftDeviations of that
// difference's deviation under noise alone; an odd cycle lies further from the others'
// median than the range of that many cycles' noise (and the margin) allows.
bool changes_beyond_noise(const std::vector<double>& cycles, double noise_j) {
  const std::size_t n = cycles.size();
  if (!(noise_j > 0.0) || n < 4) return false;
  double total = 0.0;
  for (double e : cycles) total += e;
  double before = 0.0;
  for (std::size_t k = 1; k < n; ++k) {
    before += cycles[k - 1];
    const auto a = static_cast<double>(k), b = static_cast<double>(n - k);
    const double shift = (total - before) / b - before / a;
    if (std::fabs(shift) > kSteadyStateShiftDeviations * noise_j * std::sqrt(1.0 / a + 1.0 / b)) {
      return true;
    }
  }
  std::vector<double> sorted = cycles;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(n / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  const double median = *middle;
  const double reach =
      noise_j * (std::sqrt(2.0 * std::log(static_cast<double>(n))) + kSteadyStateNoiseMargin);
  for (double e : cycles) {
    if (std::fabs(e - median) > reach) return true;
  }
  return false;
}

// The variance, summed over the complete cycles, that the voltage probe's noise gives the
// cycles' energies through the instants their off states begin and end. Those instants are
// the voltage's crossings of the off-level, and a crossing found on noisy samples moves by
// about the noise over the edge's slope; the energy judged gains or loses the power at the
// crossing over that time: the terminals' power, with the output capacitance given too, as
// the stored energy's change is read at the level itself, wherever the crossing falls. A
// crossing between two phases that are both judged moves no energy out of the sum. The
// slope is the secant over four rows around the crossing; the time moved is at most the
// transition's own length.
double boundary_jitter_variance(const PowerWaveform& trace, const SwitchBreakdown& s,
                                double sigma_v) {
  if (!(sigma_v > 0.0) || s.cycle_starts_s.empty()) return 0.0;
  const std::size_t n = trace.rows();
  const std::span<const double> time = trace.time.first(n);
  const double first = s.cycle_starts_s.front();
  const double last = s.last_cycle_end;
  double variance = 0.0;
  for (std::size_t j = 0; j + 1 < s.spans.size(); ++j) {
    const PhaseInterval& a = s.spans[j];
    const PhaseInterval& b = s.spans[j + 1];
    if ((a.phase == Phase::kOff) == (b.phase == Phase::kOff)) continue;
    const double t = a.end;
    if (t < first || t > last) continue;
    const auto k =
        static_cast<std::size_t>(std::lower_bound(time.begin(), time.end(), t) - time.begin());
    if (k < 2 || k + 1 >= n) continue;
    const double dt = time[k] - time[k - 1];
    const double f = dt > 0.0 ? (t - time[k - 1]) / dt : 0.0;
    const double v = trace.voltage_at(k - 1) + f * (trace.voltage_at(k) - trace.voltage_at(k - 1));
    const double i = trace.current[k - 1] + f * (trace.current[k] - trace.current[k - 1]);
    const double slope =
        (trace.voltage_at(k + 1) - trace.voltage_at(k - 2)) / (time[k + 1] - time[k - 2]);
    const double power = v * i;
    const PhaseInterval& transition = a.phase == Phase::kOff ? b : a;
    const double moved = std::fmin(sigma_v / std::fabs(slope), transition.end - transition.start);
    const double e = power * moved;
    if (std::isfinite(e)) variance += e * e;
  }
  return variance;
}

}  // namespace

SteadyState steady_state(const SwitchBreakdown& s) {
  SteadyState out;
  const std::size_t cycles = s.cycle_energies_j.size();
  if (!s.measured || !s.finite || cycles < kSteadyStateCycles) return out;
  Spread e;
  double sum = 0.0;
  std::vector<double> energies(cycles);
  for (std::size_t c = 0; c < cycles; ++c) {
    const auto& phases = s.cycle_energies_j[c];
    double cycle = 0.0;
    for (Phase p : kPhases) {
      if (p != Phase::kOff) cycle += phases[static_cast<std::size_t>(p)];
    }
    if (!std::isfinite(cycle)) return out;
    energies[c] = cycle;
    e.min = c == 0 ? cycle : std::fmin(e.min, cycle);
    e.max = c == 0 ? cycle : std::fmax(e.max, cycle);
    sum += cycle;
  }
  e.mean = sum / static_cast<double>(cycles);
  if (!std::isfinite(e.mean) || e.mean == 0.0) return out;
  const double percent = (e.max - e.min) / std::fabs(e.mean) * 100.0;
  if (!std::isfinite(percent)) return out;  // a mean too near zero for a ratio
  out.energy_j = e;
  out.spread_percent = percent;
  out.verdict = percent > kSteadyStateSpreadPercent ? SteadyState::Verdict::kUnsteady
                                                    : SteadyState::Verdict::kSteady;
  if (out.verdict == SteadyState::Verdict::kUnsteady &&
      e.max - e.min <= noise_range(s.cycle_energy_noise_j, cycles) &&
      !changes_beyond_noise(energies, s.cycle_energy_noise_j)) {
    out.verdict = SteadyState::Verdict::kUnknown;
    out.within_noise = true;
  }
  return out;
}

double cycle_energy_noise(const PowerWaveform& trace, const SwitchBreakdown& s,
                          const ConductionModel& conduction) {
  const std::size_t cycles = s.cycle_starts_s.size();
  const std::size_t n = trace.rows();
  if (cycles < kSteadyStateCycles || n < 3 || !std::isfinite(s.last_cycle_end)) return 0.0;
  const std::span<const double> time = trace.time.first(n);
  // The rows of the complete cycles; times are ordered where a cycle was found.
  const auto first = static_cast<std::size_t>(
      std::lower_bound(time.begin(), time.end(), s.cycle_starts_s.front()) - time.begin());
  const auto last = static_cast<std::size_t>(
      std::lower_bound(time.begin(), time.end(), s.last_cycle_end) - time.begin());
  const std::size_t begin = std::max<std::size_t>(first, 1);
  const std::size_t end = std::min(last, n - 1);
  if (begin + 2 > end) return 0.0;
  const double sigma_v = row_noise(begin, end, [&](std::size_t k) { return trace.voltage_at(k); });
  const double sigma_i = row_noise(begin, end, [&](std::size_t k) { return trace.current[k]; });
  if (sigma_v == 0.0 && sigma_i == 0.0) return 0.0;

  std::size_t span = 0;
  std::size_t cycle = 0;
  double variance = 0.0;  // of the cycle's energy, summed over the cycles
  for (std::size_t k = begin; k < end; ++k) {
    const double t = time[k];
    while (cycle + 1 < cycles && s.cycle_starts_s[cycle + 1] <= t) ++cycle;
    while (span < s.spans.size() && s.spans[span].end <= t) ++span;
    if (span == s.spans.size()) break;
    const Phase phase = s.spans[span].start <= t ? s.spans[span].phase : Phase::kOff;
    if (phase == Phase::kOff) continue;
    const double v = trace.voltage_at(k);
    const double i = trace.current[k];
    // The noise of the row's power: v * i moves with both probes; a conduction model's
    // power with the current alone.
    double power_variance = v * v * sigma_i * sigma_i + i * i * sigma_v * sigma_v;
    if (phase == Phase::kConduction || phase == Phase::kReverseConduction) {
      const double r = conduction.value;
      if (conduction.kind == ConductionModel::Kind::kRdsOn) {
        power_variance = 4 * i * i * r * r * sigma_i * sigma_i;
      } else if (conduction.kind == ConductionModel::Kind::kVceSat) {
        power_variance = r * r * sigma_i * sigma_i;
      } else if (conduction.kind == ConductionModel::Kind::kChannel && i != 0) {
        const double ohms = on_state_voltage(*conduction.channel, i) / std::fabs(i);
        power_variance = 4 * i * i * ohms * ohms * sigma_i * sigma_i;
      }
    }
    const double weight = (time[k + 1] - time[k - 1]) / 2;
    variance += weight * weight * power_variance;
  }
  variance += boundary_jitter_variance(trace, s, sigma_v);
  const double noise = std::sqrt(variance / static_cast<double>(cycles));
  return std::isfinite(noise) ? noise : 0.0;
}

std::string steady_state_message(const SwitchBreakdown& s, const char* which) {
  const SteadyState state = steady_state(s);
  if (state.verdict != SteadyState::Verdict::kUnsteady) return {};
  const Spread& e = state.energy_j;
  const int exponent = si_exponent(std::fmax(std::fabs(e.min), std::fabs(e.max)));
  return std::string(which) + ": the switching and conduction energy per cycle spreads from " +
         si_text(e.min, exponent, "J") + " to " + si_text(e.max, exponent, "J") + " over " +
         std::to_string(s.cycle_energies_j.size()) + " complete cycles, " +
         percent_text(state.spread_percent) + " % of its mean of " +
         si_text(e.mean, exponent, "J") + " (a steady state stays within " +
         shortest_text(kSteadyStateSpreadPercent) +
         " %): the window may hold a start-up transient, a load step or an odd cycle";
}

}  // namespace rerorev
