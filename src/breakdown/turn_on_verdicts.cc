#include "breakdown/turn_on_verdicts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "breakdown/gate_edges.h"

namespace rerorev {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double voltage_at(const PowerWaveform& trace, double t) {
  const std::size_t n = trace.rows();
  const std::span<const double> time = trace.time.first(n);
  const double v = value_at(time, trace.voltage.first(n), t);
  return trace.reference.empty() ? v : v - value_at(time, trace.reference.first(n), t);
}

// The switch's off time around a turn-on: from the end of the turn-off before it to the
// start of the one after it.
struct OffTime {
  double from = -kInfinity;
  double to = kInfinity;
};

OffTime off_time_of(const std::vector<TurnOff>& offs, const TurnOn& on) {
  // The turn-offs are in time order: the last to end by the turn-on's start and the first
  // to start after its end.
  OffTime off;
  const auto before = std::partition_point(offs.begin(), offs.end(),
                                           [&](const TurnOff& t) { return t.end <= on.start; });
  if (before != offs.begin()) off.from = (before - 1)->end;
  const auto after =
      std::partition_point(before, offs.end(), [&](const TurnOff& t) { return t.start < on.end; });
  if (after != offs.end()) off.to = after->start;
  return off;
}

// The gate's turn-on that belongs to the turn-on; not a number if none does.
double gate_instant(const std::vector<double>& rising, const TurnOn& on, OffTime off) {
  const auto after = std::upper_bound(rising.begin(), rising.end(), on.end);
  if (after != rising.begin() && *(after - 1) > off.from) return *(after - 1);
  if (after != rising.end() && *after < off.to) return *after;
  return std::numeric_limits<double>::quiet_NaN();
}

// Without the gates, after a zero-voltage turn-on: where the reverse conduction that
// follows ends (the next forward conduction's start), the turn-on's end if it is
// followed by forward conduction at once; not a number if neither comes before `to`.
double reverse_conduction_end(const std::vector<PhaseInterval>& spans, const TurnOn& on,
                              double to) {
  auto k = std::lower_bound(spans.begin(), spans.end(), on.end,
                            [](const PhaseInterval& s, double t) { return s.start < t; });
  for (; k != spans.end() && k->start < to; ++k) {
    if (k->phase == Phase::kConduction) return k->start;
    if (k->phase != Phase::kReverseConduction) break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

TurnOnVerdict verdict_of(double percent, bool zero_voltage) {
  if (std::isnan(percent)) return zero_voltage ? TurnOnVerdict::kZvs : TurnOnVerdict::kHard;
  if (percent < kZvsPercent) return TurnOnVerdict::kZvs;
  if (percent <= kHardPercent) return TurnOnVerdict::kPartial;
  return TurnOnVerdict::kHard;
}

void judge(const PowerWaveform& trace, double bus_v, const std::vector<double>* gate_rising,
           const OutputCapacitance& coss, const SwitchBreakdown& s, TurnOn* on) {
  const OffTime off = off_time_of(s.turn_offs, *on);
  double at = gate_rising ? gate_instant(*gate_rising, *on, off) : std::nan("");
  double voltage = std::nan("");
  // Without the gates a current that turned positive only after the voltage reached the
  // on-level is the verdict: zero-voltage, whatever the voltage when it did.
  bool by_current = false;
  if (!std::isnan(at)) {
    voltage = voltage_at(trace, at);
  } else if (!on->zero_voltage) {
    at = on->current_positive_at;
    voltage = on->voltage_v;
  } else {
    at = reverse_conduction_end(s.spans, *on, off.to);
    if (!std::isnan(at)) voltage = voltage_at(trace, at);
    by_current = true;
  }
  on->channel_on_at = at;
  on->channel_on_voltage_v = voltage;
  on->channel_on_percent = voltage / bus_v * 100.0;
  on->verdict =
      by_current ? TurnOnVerdict::kZvs : verdict_of(on->channel_on_percent, on->zero_voltage);
  const bool zvs = on->verdict == TurnOnVerdict::kZvs;
  on->zvs_margin_s = zvs ? at - on->end : std::nan("");
  const bool left = !zvs && !coss.none() && !std::isnan(voltage);
  on->charge_left_c = left ? coss.charge(voltage) : std::nan("");
  on->energy_left_j = left ? coss.energy(voltage) : std::nan("");
}

// Only the values that are numbers.
void keep(std::vector<double>* values, double x) {
  if (!std::isnan(x)) values->push_back(x);
}

}  // namespace

const char* verdict_name(TurnOnVerdict verdict) noexcept {
  switch (verdict) {
    case TurnOnVerdict::kZvs:
      return "zvs";
    case TurnOnVerdict::kPartial:
      return "partial";
    case TurnOnVerdict::kHard:
      return "hard";
  }
  return "";
}

void judge_turn_ons(const PowerWaveform& trace, double bus_v,
                    const std::vector<double>* gate_rising, const OutputCapacitance& coss,
                    SwitchBreakdown* s) {
  s->zvs_turn_ons = s->partial_turn_ons = s->hard_turn_ons = 0;
  s->worst_turn_on_voltage_v = kNotMeasured;
  std::vector<double> volts, percents, margins, charges, energies;
  for (TurnOn& on : s->turn_ons) {
    judge(trace, bus_v, gate_rising, coss, *s, &on);
    keep(&volts, on.channel_on_voltage_v);
    keep(&percents, on.channel_on_percent);
    keep(&margins, on.zvs_margin_s);
    keep(&charges, on.charge_left_c);
    keep(&energies, on.energy_left_j);
    if (on.verdict == TurnOnVerdict::kZvs) {
      ++s->zvs_turn_ons;
      continue;
    }
    ++(on.verdict == TurnOnVerdict::kPartial ? s->partial_turn_ons : s->hard_turn_ons);
    const double v = on.channel_on_voltage_v;
    if (!std::isnan(v) && !(v <= s->worst_turn_on_voltage_v)) {
      s->worst_turn_on_voltage_v = v;
    }
  }
  s->turn_on_voltage_v = value_spread(volts);
  s->turn_on_voltage_percent = value_spread(percents);
  s->zvs_margin_s = value_spread(margins);
  s->charge_left_c = value_spread(charges);
  s->energy_left_j = value_spread(energies);
}

}  // namespace rerorev
