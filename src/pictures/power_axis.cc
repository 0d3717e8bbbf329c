#include "pictures/power_axis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pictures/number_format.h"

namespace rerorev {
namespace {

constexpr double kConductionQuantile = 0.98;
constexpr double kSpanQuantile = 0.90;
constexpr double kLeastConductionShare = 0.1;  // of the span, for the phases to be used
constexpr double kLimitOverLevel = 1.4;
constexpr double kClipBeyond = 3;          // times the limit
constexpr double kLeastLevelShare = 1e-4;  // of the extreme: below, nothing to read

// Time-weighted magnitudes in bins by the leading bits of the doubles, the exponent and
// six bits of the mantissa: 64 bins an octave (each at most 1.6 % wide) over the twenty
// octaves (six decades) up to `top`; bin 0 holds everything smaller. Integer work per row,
// no logarithm: a whole table of ten million rows is binned in a few tens of milliseconds.
class Histogram {
 public:
  explicit Histogram(double top) : first_key_(key(top) - (kBins - 1)), weights_(kBins, 0.0) {}

  void add(double magnitude, double weight) {
    const std::int64_t bin = std::clamp<std::int64_t>(key(magnitude) - first_key_, 0, kBins - 1);
    weights_[static_cast<std::size_t>(bin)] += weight;
    total_ += weight;
  }

  double total() const noexcept { return total_; }

  // The middle of the bin where the weight reaches `quantile` of the total: within 0.8 %
  // of the quantile.
  double quantile(double q) const {
    double sum = 0;
    std::int64_t bin = 0;
    for (; bin + 1 < kBins; ++bin) {
      sum += weights_[static_cast<std::size_t>(bin)];
      if (sum >= q * total_) break;
    }
    const std::int64_t k = std::max<std::int64_t>(bin + first_key_, 0);
    return std::bit_cast<double>((static_cast<std::uint64_t>(k) << kShift) |
                                 (std::uint64_t{1} << (kShift - 1)));
  }

 private:
  static constexpr int kShift = 52 - 6;
  static constexpr std::int64_t kBins = 64 * 20 + 1;
  // The bin of a finite magnitude, in order of the magnitudes.
  static std::int64_t key(double magnitude) noexcept {
    return static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(magnitude) >> kShift);
  }
  std::int64_t first_key_;
  std::vector<double> weights_;
  double total_ = 0;
};

// A stretch of time [a, b] and the rows whose steps to the next row reach into it, as
// [first, last): last < rows, so every step's end is a row.
struct Steps {
  double a = 0;
  double b = 0;
  std::size_t first = 0;
  std::size_t last = 0;
};

Steps steps_in(const TimeAxis& axis, double a, double b) {
  const double* end = axis.time + axis.rows;
  auto first = static_cast<std::size_t>(std::lower_bound(axis.time, end, a) - axis.time);
  if (first > 0) --first;
  auto last = static_cast<std::size_t>(std::lower_bound(axis.time, end, b) - axis.time);
  last = std::min(last, axis.rows - 1);
  return {a, b, first, std::max(first, last)};
}

// Adds every `stride`-th step of the stretch: from its row to `stride` rows on (or to the
// stretch's last row), weighted by the part of it inside [a, b], at the magnitude of its
// first row (of the next row where that is not finite). Every row is visited when the
// rows are few; a table of millions is sampled, which a percentile does not notice.
void add_steps(Histogram& histogram, const TimeAxis& axis, const RowQuantity& power, const Steps& s,
               std::size_t stride) {
  const double* time = axis.time;
  for (std::size_t i = s.first; i < s.last; i += stride) {
    const std::size_t next = std::min(i + stride, s.last);
    const double weight = std::min(time[next], s.b) - std::max(time[i], s.a);
    if (!(weight > 0)) continue;
    double p = std::fabs(power.at(i));
    if (!std::isfinite(p)) p = std::fabs(power.at(i + 1));
    if (std::isfinite(p)) histogram.add(p, weight);
  }
}

// The quantile of the stretches' magnitudes; NaN when they hold no finite power.
double quantile_over(const TimeAxis& axis, const RowQuantity& power,
                     const std::vector<Steps>& stretches, double top, double q) {
  constexpr std::size_t kMostSteps = std::size_t{1} << 18;
  std::size_t steps = 0;
  for (const Steps& s : stretches) steps += s.last - s.first;
  const std::size_t stride = std::max<std::size_t>(1, steps / kMostSteps);
  Histogram histogram(top);
  for (const Steps& s : stretches) add_steps(histogram, axis, power, s, stride);
  return histogram.total() > 0 ? histogram.quantile(q) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

double conduction_level(const TimeAxis& axis, const RowQuantity& power, double from, double to,
                        const std::vector<PhaseInterval>* phases, double top) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (!axis.ordered || axis.rows < 2 || !(from < to) || !std::isfinite(top)) return kNaN;
  if (!(top > 0)) return top == 0 ? 0.0 : kNaN;
  if (phases != nullptr) {
    std::vector<Steps> conduction;
    double covered = 0;
    for (const PhaseInterval& p : *phases) {
      if (p.phase != Phase::kConduction && p.phase != Phase::kReverseConduction) continue;
      const double a = std::max(p.start, from);
      const double b = std::min(p.end, to);
      if (!(a < b)) continue;  // outside the span, reversed, or not finite
      covered += b - a;
      conduction.push_back(steps_in(axis, a, b));
    }
    if (covered >= kLeastConductionShare * (to - from)) {
      const double level = quantile_over(axis, power, conduction, top, kConductionQuantile);
      if (!std::isnan(level)) return level;
    }
  }
  return quantile_over(axis, power, {steps_in(axis, from, to)}, top, kSpanQuantile);
}

PowerAxis power_axis(Range data, double level) {
  PowerAxis out;
  out.range = axis_range(data, true);
  if (!data.valid() || !std::isfinite(level) || !(level > 0)) return out;
  const double extreme = std::max(std::fabs(data.lo), std::fabs(data.hi));
  if (!(level >= extreme * kLeastLevelShare)) return out;

  // The limit: the wanted level rounded up to a step of 1, 1.5, 2, 3, 5, 7.5 per decade.
  const double wanted = kLimitOverLevel * level;
  if (!std::isfinite(wanted)) return out;  // a level near the largest double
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
