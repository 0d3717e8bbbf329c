#include "plot/power_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plot/number_format.h"

namespace rerorev {
namespace {

constexpr double kConductionQuantile = 0.98;
constexpr double kSpanQuantile = 0.90;
constexpr double kLeastConductionShare = 0.1;  // of the span, for the phases to be used
constexpr double kLimitOverLevel = 1.4;
constexpr double kClipBeyond = 3;          // times the limit
constexpr double kLeastLevelShare = 1e-4;  // of the extreme: below, nothing to read

// Time-weighted magnitudes in bins a hundredth of a decade wide (2.3 %), over six decades
// under `top`; bin 0 holds everything smaller.
class Histogram {
 public:
  explicit Histogram(double top) : top_(top), weights_(kBins, 0.0) {}

  void add(double magnitude, double weight) {
    std::size_t bin = 0;
    const double decades = std::log10(magnitude / top_) + kDecades;
    if (decades > 0) {
      bin = static_cast<std::size_t>(
          std::min(std::floor(decades * kBinsPerDecade) + 1, static_cast<double>(kBins - 1)));
    }
    weights_[bin] += weight;
    total_ += weight;
  }

  double total() const noexcept { return total_; }

  // The middle (on the log scale) of the bin where the weight reaches `quantile` of the
  // total: within 1.2 % of the quantile.
  double quantile(double q) const {
    double sum = 0;
    std::size_t bin = 0;
    for (; bin + 1 < kBins; ++bin) {
      sum += weights_[bin];
      if (sum >= q * total_) break;
    }
    return top_ * std::pow(10.0, (static_cast<double>(bin) - 0.5) / kBinsPerDecade - kDecades);
  }

 private:
  static constexpr int kBinsPerDecade = 100;
  static constexpr int kDecades = 6;
  static constexpr std::size_t kBins = kBinsPerDecade * kDecades + 1;
  double top_;
  std::vector<double> weights_;
  double total_ = 0;
};

// Adds the power over [a, b] to `histogram`: each step between two rows weighted by the
// part of it inside, at the larger magnitude of its two ends.
void add_stretch(Histogram& histogram, const TimeAxis& axis, const RowQuantity& power, double a,
                 double b) {
  const double* time = axis.time;
  std::size_t i = static_cast<std::size_t>(std::lower_bound(time, time + axis.rows, a) - time);
  if (i > 0) --i;
  for (; i + 1 < axis.rows && time[i] < b; ++i) {
    const double weight = std::min(time[i + 1], b) - std::max(time[i], a);
    if (!(weight > 0)) continue;
    const double p0 = std::fabs(power.at(i));
    const double p1 = std::fabs(power.at(i + 1));
    const bool finite0 = std::isfinite(p0);
    const bool finite1 = std::isfinite(p1);
    if (!finite0 && !finite1) continue;
    histogram.add(!finite0 ? p1 : !finite1 ? p0 : std::max(p0, p1), weight);
  }
}

}  // namespace

double conduction_level(const TimeAxis& axis, const RowQuantity& power, double from, double to,
                        const std::vector<PhaseInterval>* phases, double top) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (!axis.ordered || axis.rows < 2 || !(from < to) || !std::isfinite(top)) return kNaN;
  if (!(top > 0)) return top == 0 ? 0.0 : kNaN;
  if (phases != nullptr) {
    Histogram histogram(top);
    double covered = 0;
    for (const PhaseInterval& p : *phases) {
      if (p.phase != Phase::kConduction && p.phase != Phase::kReverseConduction) continue;
      const double a = std::max(p.start, from);
      const double b = std::min(p.end, to);
      if (!(a < b)) continue;  // outside the span, reversed, or not finite
      covered += b - a;
      add_stretch(histogram, axis, power, a, b);
    }
    if (covered >= kLeastConductionShare * (to - from) && histogram.total() > 0) {
      return histogram.quantile(kConductionQuantile);
    }
  }
  Histogram histogram(top);
  add_stretch(histogram, axis, power, from, to);
  return histogram.total() > 0 ? histogram.quantile(kSpanQuantile) : kNaN;
}

PowerAxis power_axis(Range data, double level) {
  PowerAxis out;
  out.range = axis_range(data, true);
  if (!data.valid() || !std::isfinite(level) || !(level > 0)) return out;
  const double extreme = std::max(std::fabs(data.lo), std::fabs(data.hi));
  if (!(level >= extreme * kLeastLevelShare)) return out;

  // The limit: the wanted level rounded up to a step of 1, 1.5, 2, 3, 5, 7.5 per decade.
  const double wanted = kLimitOverLevel * level;
  int exponent = static_cast<int>(std::floor(std::log10(wanted)));
  int tenths = 0;
  for (int step : {10, 15, 20, 30, 50, 75, 100}) {
    // A hair of tolerance, so 1.5 * 10^k computed as 1.4999999 stays 1.5.
    if (step * std::pow(10.0, exponent - 1) * (1 + 1e-12) >= wanted) {
      tenths = step;
      break;
    }
  }
  if (tenths == 100) {
    tenths = 10;
    ++exponent;
  }
  const double limit = tenths * std::pow(10.0, exponent - 1);
  if (tenths == 0 || !std::isfinite(limit) || !(limit > 0)) return out;
  if (!(extreme > kClipBeyond * limit)) return out;

  out.clipped = true;
  out.limit = limit;
  out.limit_tenths = tenths;
  out.limit_exponent = exponent;
  out.clipped_high = data.hi > limit;
  out.clipped_low = data.lo < -limit;
  out.range = axis_range({std::max(data.lo, -limit), std::min(data.hi, limit)}, true);
  return out;
}

std::string clip_note(const PowerAxis& axis, Range data) {
  if (!axis.clipped) return {};
  std::string limit;
  const int prefix = engineering_exponent(axis.limit);
  const int exponent = axis.limit_exponent - 1 - prefix;
  if (exponent >= -40 && exponent <= 40) {
    limit = format_scaled_integer(axis.limit_tenths, exponent) + " " +
            std::string(si_prefix(prefix)) + "W";
  } else {
    limit = format_si(axis.limit, 2, "W");
  }
  const std::string high = format_si(data.hi, 3, "W");
  const std::string low = format_si(data.lo, 3, "W");
  if (axis.clipped_high && axis.clipped_low) {
    return "axis clipped at \xC2\xB1" + limit + "; spikes reach " + high + " and " + low +
           " (marked \xE2\x96\xB2\xE2\x96\xBC)";
  }
  if (axis.clipped_high) {
    return "axis clipped at " + limit + "; spikes reach " + high + " (marked \xE2\x96\xB2)";
  }
  return "axis clipped at -" + limit + "; spikes reach " + low + " (marked \xE2\x96\xBC)";
}

}  // namespace rerorev
