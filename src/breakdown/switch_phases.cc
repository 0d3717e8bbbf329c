#include "breakdown/switch_phases.h"

#include <cmath>
#include <limits>
#include <utility>

#include "breakdown/steady_state.h"
#include "breakdown/switch_currents.h"
#include "breakdown/turn_on_verdicts.h"
#include "model/window.h"

namespace rerorev {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

std::size_t index(Phase phase) noexcept {
  return static_cast<std::size_t>(phase);
}

// Where the voltage stands against the levels. kNone: before the walk's first piece.
enum class Zone { kNone, kOn, kMiddle, kOff };

// A fraction of a step for a crossing: within [0, 1], 0 for what is not a number.
double fraction(double f) noexcept {
  if (!(f > 0.0)) return 0.0;
  if (!(f < 1.0)) return 1.0;
  return f;
}

// The point at fraction f of the step a..b: time, voltage and current on their straight
// lines, and the power on the straight line between the step's two powers.
PowerPoint point_at(const PowerPoint& a, const PowerPoint& b, double f) noexcept {
  if (f == 0.0) return a;
  if (f == 1.0) return b;
  return {a.t + f * (b.t - a.t), a.v + f * (b.v - a.v), a.i + f * (b.i - a.i),
          a.p + f * (b.p - a.p)};
}

// A turn-on's start, where a cycle begins: the walk's power there and the step around it,
// so that the span's ends can take the analysis mode's resampled power afterwards.
struct CycleStart {
  double t = 0.0;
  double p = 0.0;
  double step_start = 0.0;
  double step_end = 0.0;
};

// The stretch between the levels, whose phase is known only once the voltage leaves it.
struct MiddleRun {
  Zone entry = Zone::kNone;
  PowerPoint start;
  double step_start = 0.0;
  double step_end = 0.0;
  double energy = 0.0;                 // v * i, less the capacitance's stored energy
  double terminal = 0.0;               // v * i
  std::array<double, 2> conduction{};  // [forward, reverse], by the conduction model
  std::array<double, 2> terminal_conduction{};
  bool positive_found = false;  // the current turned positive (entered from off)
  PowerPoint positive;
  std::vector<PhaseInterval> conduction_spans;  // entered from on: the stretches by current sign
};

class Walker {
 public:
  Walker(SwitchLevels levels, const ConductionModel& conduction, const OutputCapacitance& coss,
         double threshold, SwitchBreakdown* out)
      : levels_(levels),
        conduction_(conduction),
        coss_(coss.none() ? nullptr : &coss),
        threshold_(threshold),
        out_(out) {}

  // The common steps, wholly in the off or on state, are taken here, inline in the walk's
  // loop; the rest, which cross a level or the current's zero, are split.
  [[gnu::always_inline]] void step(const PowerPoint& a, const PowerPoint& b) {
    if (first_point_) track(a);
    track(b);
    if (zone_ == Zone::kOff && a.v > levels_.off_v && b.v > levels_.off_v) {
      off_step(a, b);
      return;
    }
    if (zone_ == Zone::kOn && a.v < levels_.on_v && b.v < levels_.on_v &&
        !((a.i < 0.0 && b.i > 0.0) || (a.i > 0.0 && b.i < 0.0))) {
      on_step(a, b);
      return;
    }
    split_step(a, b);
  }

  // The open cycle and an unresolved stretch between the levels are left out.
  void finish() {
    flush();
    run_.conduction_spans.clear();
    if (!first_point_) {
      out_->voltage_min_v = voltage_min_;
      out_->voltage_max_v = voltage_max_;
    }
    if (!finite_) out_->finite = false;
  }

  const std::vector<CycleStart>& cycle_starts() const noexcept { return cycle_starts_; }

 private:
  [[gnu::noinline]] void split_step(const PowerPoint& a, const PowerPoint& b) {
    step_start_ = a.t;
    step_end_ = b.t;
    std::array<double, 3> f{};
    int count = 0;
    if ((a.v < levels_.on_v) != (b.v < levels_.on_v)) {
      f[count++] = fraction((levels_.on_v - a.v) / (b.v - a.v));
    }
    if ((a.v > levels_.off_v) != (b.v > levels_.off_v)) {
      f[count++] = fraction((levels_.off_v - a.v) / (b.v - a.v));
    }
    if ((a.i < 0.0 && b.i > 0.0) || (a.i > 0.0 && b.i < 0.0)) {
      f[count++] = fraction(a.i / (a.i - b.i));
    }
    if (count == 0) {
      piece(a, b);
      return;
    }
    for (int k = 1; k < count; ++k) {
      for (int j = k; j > 0 && f[j] < f[j - 1]; --j) std::swap(f[j], f[j - 1]);
    }
    PowerPoint from = a;
    double done = 0.0;
    for (int k = 0; k < count; ++k) {
      if (!(f[k] > done)) continue;  // a split that coincides with the last
      const PowerPoint to = point_at(a, b, f[k]);
      piece(from, to);
      from = to;
      done = f[k];
    }
    if (done < 1.0) piece(from, b);
  }

  Zone zone_of(double v) const noexcept {
    if (v < levels_.on_v) return Zone::kOn;
    if (v > levels_.off_v) return Zone::kOff;
    return Zone::kMiddle;
  }

  void track(const PowerPoint& x) noexcept {
    // Not a number or infinite: x - x is not 0.
    if (!(x.v - x.v == 0.0) || !(x.p - x.p == 0.0)) finite_ = false;
    if (first_point_) {
      voltage_min_ = x.v;
      voltage_max_ = x.v;
      first_point_ = false;
    } else {
      voltage_min_ = x.v < voltage_min_ ? x.v : voltage_min_;
      voltage_max_ = x.v > voltage_max_ ? x.v : voltage_max_;
    }
  }

  double conduction_energy(const PowerPoint& a, const PowerPoint& b, double measured) const {
    const double r = conduction_.value;
    switch (conduction_.kind) {
      case ConductionModel::Kind::kMeasured:
        return measured;
      case ConductionModel::Kind::kRdsOn:
        return (a.i * a.i * r + b.i * b.i * r) * 0.5 * (b.t - a.t);
      case ConductionModel::Kind::kVceSat:
        return (std::fabs(a.i) * r + std::fabs(b.i) * r) * 0.5 * (b.t - a.t);
      case ConductionModel::Kind::kChannel:
        return (on_state_voltage(*conduction_.channel, a.i) * std::fabs(a.i) +
                on_state_voltage(*conduction_.channel, b.i) * std::fabs(b.i)) *
               0.5 * (b.t - a.t);
    }
    return measured;
  }

  // A step wholly in the off state, the common case, taken whole: there the current's
  // sign matters only for where a positive stretch begins, and that crossing is placed
  // only if a turn-on asks for it.
  [[gnu::always_inline]] void off_step(const PowerPoint& a, const PowerPoint& b) {
    if (a.i <= 0.0 && b.i > 0.0) {
      if (a.i < 0.0) {
        positive_since_step_ = {a, b};
        positive_since_placed_ = false;
      } else if (!positive_) {
        positive_since_ = a;
        positive_since_placed_ = true;
      }
      positive_ = true;
    } else if (a.i > 0.0 && b.i < 0.0) {
      positive_ = false;
    } else {
      const bool positive = a.i + b.i > 0.0;
      if (positive && !positive_) {
        positive_since_ = a;
        positive_since_placed_ = true;
      }
      positive_ = positive;
    }
    extend(Phase::kOff, a, b, (a.p + b.p) * 0.5 * (b.t - a.t));
  }

  // A step wholly in the on state with the current keeping its sign.
  [[gnu::always_inline]] void on_step(const PowerPoint& a, const PowerPoint& b) {
    const double sign = a.i + b.i;
    const bool positive = sign > 0.0;
    if (positive && !positive_) {
      positive_since_ = a;
      positive_since_placed_ = true;
    }
    positive_ = positive;
    const double energy = (a.p + b.p) * 0.5 * (b.t - a.t);
    extend(sign < 0.0 ? Phase::kReverseConduction : Phase::kConduction, a, b,
           conduction_energy(a, b, energy));
  }

  // Where the current's present positive stretch began.
  const PowerPoint& positive_since() {
    if (!positive_since_placed_) {
      const auto& [a, b] = positive_since_step_;
      positive_since_ = point_at(a, b, fraction(a.i / (a.i - b.i)));
      positive_since_placed_ = true;
    }
    return positive_since_;
  }

  // A stretch within which the voltage stays on one side of each level and the current
  // keeps its sign.
  void piece(const PowerPoint& a, const PowerPoint& b) {
    const Zone zone = zone_of(0.5 * (a.v + b.v));
    const double sign = a.i + b.i;
    const bool positive = sign > 0.0;
    const Phase on_phase = sign < 0.0 ? Phase::kReverseConduction : Phase::kConduction;
    if (positive && !positive_) {
      positive_since_ = a;
      positive_since_placed_ = true;
    }
    positive_ = positive;
    if (zone != zone_) change_zone(zone, a);

    const double energy = (a.p + b.p) * 0.5 * (b.t - a.t);
    switch (zone) {
      case Zone::kOn:
        extend(on_phase, a, b, conduction_energy(a, b, energy));
        break;
      case Zone::kOff:
        extend(Phase::kOff, a, b, energy);
        break;
      case Zone::kMiddle: {
        const double channel = coss_ ? energy - stored(a.v, b.v) : energy;
        const std::size_t sense = on_phase == Phase::kReverseConduction ? 1 : 0;
        run_.energy += channel;
        run_.terminal += energy;
        run_.conduction[sense] += conduction_energy(a, b, channel);
        run_.terminal_conduction[sense] += conduction_energy(a, b, energy);
        if (run_.entry == Zone::kOn) add_span(run_.conduction_spans, on_phase, a.t, b.t);
        if (run_.entry == Zone::kOff && !run_.positive_found &&
            (a.i > threshold_ || b.i > threshold_)) {
          run_.positive_found = true;
          const PowerPoint& since = positive_since();
          run_.positive = since.t >= off_entry_.t ? since : off_entry_;
        }
        break;
      }
      case Zone::kNone:
        break;
    }
  }

  void change_zone(Zone zone, const PowerPoint& at) {
    flush();
    const Zone before = zone_ == Zone::kMiddle ? run_.entry : zone_;
    if (zone_ == Zone::kMiddle) {
      resolve(zone, at);
    } else if (zone_ != Zone::kNone && zone != Zone::kMiddle) {
      // Both levels crossed at one instant: an empty stretch between them.
      open_run(zone_, at);
      resolve(zone, at);
    }
    if (zone == Zone::kMiddle) open_run(zone_, at);
    if (zone == Zone::kOff && before != Zone::kOff) off_entry_ = at;
    if (zone == Zone::kOn && before != Zone::kOn && before != Zone::kNone) on_entry_ = at.t;
    zone_ = zone;
  }

  void open_run(Zone entry, const PowerPoint& at) {
    run_.entry = entry;
    run_.start = at;
    run_.step_start = step_start_;
    run_.step_end = step_end_;
    run_.energy = 0.0;
    run_.terminal = 0.0;
    run_.conduction = {0.0, 0.0};
    run_.terminal_conduction = {0.0, 0.0};
    run_.positive_found = false;
    run_.conduction_spans.clear();
  }

  void resolve(Zone exit, const PowerPoint& at) {
    const MiddleRun& r = run_;
    if (r.entry == Zone::kOff && exit == Zone::kOn) {
      turn_on(at);
    } else if (r.entry == Zone::kOff) {
      add_energy(Phase::kOff, r.energy, r.terminal);
      add_span(out_->spans, Phase::kOff, r.start.t, at.t);
    } else if (r.entry == Zone::kOn && exit == Zone::kOff) {
      add_energy(Phase::kTurnOff, r.energy, r.terminal);
      add_span(out_->spans, Phase::kTurnOff, r.start.t, at.t);
      TurnOff event;
      event.start = r.start.t;
      event.end = at.t;
      event.on_since = on_entry_;
      event.current_a = kNotANumber;
      event.energy_j = r.energy;
      event.terminal_energy_j = r.terminal;
      out_->turn_offs.push_back(event);
    } else if (r.entry == Zone::kOn) {
      add_energy(Phase::kConduction, r.conduction[0], r.terminal_conduction[0]);
      add_energy(Phase::kReverseConduction, r.conduction[1], r.terminal_conduction[1]);
      for (const PhaseInterval& s : r.conduction_spans)
        add_span(out_->spans, s.phase, s.start, s.end);
    }
    // Entered before the window began: its phase is unknown and it counts nowhere.
  }

  void turn_on(const PowerPoint& at) {
    const MiddleRun& r = run_;
    if (cycle_open_) {
      out_->cycle_energies_j.push_back(open_);
      out_->terminal_cycle_energies_j.push_back(open_terminal_);
    }
    cycle_starts_.push_back({r.start.t, r.start.p, r.step_start, r.step_end});
    open_ = {};
    open_terminal_ = {};
    open_[index(Phase::kTurnOn)] = r.energy;
    open_terminal_[index(Phase::kTurnOn)] = r.terminal;
    cycle_open_ = true;
    add_span(out_->spans, Phase::kTurnOn, r.start.t, at.t);
    TurnOn event;
    event.start = r.start.t;
    event.end = at.t;
    event.energy_j = r.energy;
    event.terminal_energy_j = r.terminal;
    event.zero_voltage = !r.positive_found;
    event.current_positive_at = r.positive_found ? r.positive.t : kNotANumber;
    event.voltage_v = r.positive_found ? r.positive.v : kNotANumber;
    out_->turn_ons.push_back(event);
  }

  // Consecutive pieces of one phase in the on or off state are summed here and handed to
  // the cycle and the spans when the phase changes.
  // The stored energy's change over a stretch there telescopes: taken once, at the flush.
  void extend(Phase phase, const PowerPoint& a, const PowerPoint& b, double energy) {
    if (stretch_open_ && stretch_.phase == phase) {
      stretch_.end = b.t;
      stretch_end_v_ = b.v;
      stretch_energy_ += energy;
      return;
    }
    flush();
    stretch_ = {a.t, b.t, phase};
    stretch_start_v_ = a.v;
    stretch_end_v_ = b.v;
    stretch_energy_ = energy;
    stretch_open_ = true;
  }

  void flush() {
    if (!stretch_open_) return;
    const bool modelled =
        conduction_.kind != ConductionModel::Kind::kMeasured && stretch_.phase != Phase::kOff;
    const double channel = coss_ && !modelled
                               ? stretch_energy_ - stored(stretch_start_v_, stretch_end_v_)
                               : stretch_energy_;
    add_energy(stretch_.phase, channel, stretch_energy_);
    add_span(out_->spans, stretch_.phase, stretch_.start, stretch_.end);
    stretch_open_ = false;
  }

  // The change of the energy stored in the output capacitance from voltage `from` to `to`.
  double stored(double from, double to) const noexcept {
    return coss_->energy(to) - coss_->energy(from);
  }

  void add_energy(Phase phase, double channel, double terminal) noexcept {
    if (!cycle_open_) return;
    open_[index(phase)] += channel;
    open_terminal_[index(phase)] += terminal;
  }

  static void add_span(std::vector<PhaseInterval>& spans, Phase phase, double start, double end) {
    if (!spans.empty() && spans.back().phase == phase && spans.back().end == start) {
      spans.back().end = end;
      return;
    }
    spans.push_back({start, end, phase});
  }

  const SwitchLevels levels_;
  const ConductionModel conduction_;
  const OutputCapacitance* const coss_;  // none: the channel's energies are the terminals'
  const double threshold_;
  SwitchBreakdown* out_;

  Zone zone_ = Zone::kNone;
  bool first_point_ = true;
  double voltage_min_ = 0.0;  // over the points met, handed to the breakdown at the end
  double voltage_max_ = 0.0;
  bool finite_ = true;
  double step_start_ = 0.0;
  double step_end_ = 0.0;
  MiddleRun run_;
  bool stretch_open_ = false;
  PhaseInterval stretch_;
  double stretch_energy_ = 0.0;
  double stretch_start_v_ = 0.0;
  double stretch_end_v_ = 0.0;
  bool positive_ = false;
  PowerPoint positive_since_;
  bool positive_since_placed_ = true;
  std::pair<PowerPoint, PowerPoint> positive_since_step_;  // the step it lies in, if not placed
  PowerPoint off_entry_;
  double on_entry_ = kNotANumber;  // not known while the window began in the on state
  bool cycle_open_ = false;
  std::array<double, kPhaseCount> open_{};
  std::array<double, kPhaseCount> open_terminal_{};
  std::vector<CycleStart> cycle_starts_;
};

// The walk over the window's steps: the resampled start, the rows, the resampled end.
void walk(const PowerWaveform& trace, const WindowRows& rows, Window window, Walker& walker) {
  const PowerPoint start = resample_power(trace, rows.first, rows.start_fraction, window.from);
  const PowerPoint end = rows.end_on_row
                             ? row_point(trace, rows.last)
                             : resample_power(trace, rows.last, rows.end_fraction, window.to);
  if (!rows.end_on_row && rows.last == rows.first) {
    walker.step(start, end);
    return;
  }
  PowerPoint a = row_point(trace, rows.first + 1);
  walker.step(start, a);
  // The rows read straight from the columns, as row_point reads them.
  const double* time = trace.time.data();
  const double* voltage = trace.voltage.data();
  const double* current = trace.current.data();
  if (trace.reference.empty()) {
    for (std::size_t k = rows.first + 1; k < rows.last; ++k) {
      const double v = voltage[k + 1];
      const double i = current[k + 1];
      const PowerPoint b{time[k + 1], v, i, v * i};
      walker.step(a, b);
      a = b;
    }
  } else {
    const double* reference = trace.reference.data();
    for (std::size_t k = rows.first + 1; k < rows.last; ++k) {
      const double v = voltage[k + 1] - reference[k + 1];
      const double i = current[k + 1];
      const PowerPoint b{time[k + 1], v, i, v * i};
      walker.step(a, b);
      a = b;
    }
  }
  if (!rows.end_on_row) walker.step(a, end);
}

// Each phase's spread over the cycles and its power; the phases' sums over the cycles.
std::array<double, kPhaseCount> phase_figures(
    const std::vector<std::array<double, kPhaseCount>>& cycles, bool measured, double duration,
    std::array<PhaseFigures, kPhaseCount>* phases) {
  std::vector<double> values(cycles.size());
  std::array<double, kPhaseCount> sums{};
  for (Phase phase : kPhases) {
    const std::size_t p = index(phase);
    double sum = 0.0;
    for (std::size_t c = 0; c < cycles.size(); ++c) {
      values[c] = cycles[c][p];
      sum += cycles[c][p];
    }
    sums[p] = sum;
    (*phases)[p].energy_j = value_spread(values);
    (*phases)[p].power_w = measured ? sum / duration : kNotMeasured;
  }
  return sums;
}

// Shares of the dissipated energy, the sum of the phases that dissipate: a phase that gives
// energy back has none, and the total's share is 100 % only when no phase gives any back.
void shares(const std::array<double, kPhaseCount>& sums, bool measured, double cycles,
            SwitchBreakdown* out) {
  double dissipated = 0.0;
  bool returned = false;
  for (double sum : sums) {
    if (sum > 0.0) dissipated += sum;
    if (sum < 0.0) returned = true;
  }
  const bool any = measured && dissipated > 0.0;
  out->dissipated_j = measured ? dissipated / cycles : kNotMeasured;
  for (std::size_t p = 0; p < kPhaseCount; ++p) {
    out->phases[p].share_percent =
        any && sums[p] >= 0.0 ? sums[p] / dissipated * 100.0 : kNotMeasured;
  }
  out->total.share_percent = any && !returned ? 100.0 : kNotMeasured;
}

void summarise(const PowerWaveform& trace, const WindowRows& rows,
               const std::vector<CycleStart>& starts, SwitchBreakdown* out) {
  auto& cycles = out->cycle_energies_j;
  out->cycles = cycles.size();
  out->cycle_starts_s.reserve(cycles.size());
  for (std::size_t c = 0; c < cycles.size(); ++c) out->cycle_starts_s.push_back(starts[c].t);
  if (!cycles.empty()) {
    const CycleStart& first = starts.front();
    const CycleStart& last = starts[cycles.size()];
    out->first_cycle_start = first.t;
    out->last_cycle_end = last.t;
    // At the span's two ends the analysis mode takes the product of the resampled voltage
    // and current, not the walk's straight line between two rows' powers: the difference
    // goes to the phase at each end (the first turn-on, the last off time).
    const std::span<const double> time = trace.time.first(trace.rows());
    const WindowRows span = place_window(time, {first.t, last.t});
    if (span.placed()) {
      const double p_start = resample_power(trace, span.first, span.start_fraction, first.t).p;
      const double p_end = span.end_on_row
                               ? row_point(trace, span.last).p
                               : resample_power(trace, span.last, span.end_fraction, last.t).p;
      const double start_j = (p_start - first.p) * 0.5 * (first.step_end - first.t);
      const double end_j = (p_end - last.p) * 0.5 * (last.t - last.step_start);
      for (auto* c : {&cycles, &out->terminal_cycle_energies_j}) {
        c->front()[index(Phase::kTurnOn)] += start_j;
        c->back()[index(Phase::kOff)] += end_j;
      }
    }
  }
  const double duration = out->last_cycle_end - out->first_cycle_start;
  const bool measured = !cycles.empty() && duration > 0.0;
  if (measured) {
    out->switching_frequency_hz = static_cast<double>(cycles.size()) / duration;
    const CurrentFigures currents =
        current_figures(trace, {out->first_cycle_start, out->last_cycle_end});
    out->peak_current_a = currents.peak_a;
    out->rms_current_a = currents.rms_a;
  }

  const std::array<double, kPhaseCount> sums =
      phase_figures(cycles, measured, duration, &out->phases);
  phase_figures(out->terminal_cycle_energies_j, measured, duration, &out->terminal_phases);
  // The total is the terminals': the capacitance's stored energy returns every cycle.
  std::vector<double> values(cycles.size());
  double total = 0.0;
  for (std::size_t c = 0; c < cycles.size(); ++c) {
    double cycle = 0.0;
    for (double e : out->terminal_cycle_energies_j[c]) cycle += e;
    values[c] = cycle;
    total += cycle;
  }
  out->total.energy_j = value_spread(values);
  out->total.power_w = measured ? total / duration : kNotMeasured;
  shares(sums, measured, static_cast<double>(cycles.size()), out);

  std::vector<double> currents;
  currents.reserve(out->turn_offs.size());
  for (TurnOff& off : out->turn_offs) {
    off.current_a = cut_current(trace, rows.first, rows.last + 1, off.on_since, off.start,
                                out->current_threshold_a);
    if (std::isfinite(off.current_a)) currents.push_back(off.current_a);
  }
  out->turn_off_current_a = value_spread(currents);
}

}  // namespace

Spread value_spread(const std::vector<double>& values) {
  Spread s;
  if (values.empty()) return s;  // not measured
  double sum = 0.0;
  s.min = values.front();
  s.max = values.front();
  for (double x : values) {
    sum += x;
    if (x < s.min) s.min = x;
    if (x > s.max) s.max = x;
  }
  s.mean = sum / static_cast<double>(values.size());
  return s;
}

SwitchBreakdown break_down_switch(const PowerWaveform& trace, Window window, SwitchLevels levels,
                                  const ConductionModel& conduction, const OutputCapacitance& coss,
                                  double bus_v) {
  SwitchBreakdown out;
  out.conduction_corrected = conduction.kind != ConductionModel::Kind::kMeasured;
  out.channel = !coss.none();
  const std::size_t n = trace.rows();
  if (n < 2) return out;
  const std::span<const double> time = trace.time.first(n);
  const WindowRows rows = place_window(time, {window.from, window.to});
  if (!rows.placed()) return out;
  out.current_threshold_a = current_noise_threshold(trace, rows.first, rows.last + 1, levels.off_v);
  Walker walker(levels, conduction, coss, out.current_threshold_a, &out);
  walk(trace, rows, window, walker);
  walker.finish();
  summarise(trace, rows, walker.cycle_starts(), &out);
  judge_turn_ons(trace, bus_v, nullptr, coss, &out);
  // The noise takes another walk over the rows: only a spread beyond the limit needs it.
  if (steady_state(out).verdict == SteadyState::Verdict::kUnsteady) {
    out.cycle_energy_noise_j = cycle_energy_noise(trace, out, conduction);
  }
  return out;
}

Spread spread_of(std::span<const double> values) {
  Spread s;
  if (values.empty()) return s;
  double sum = 0.0;
  s.min = values.front();
  s.max = values.front();
  for (const double x : values) {
    if (std::isnan(x)) return Spread{};
    sum += x;
    s.min = std::min(s.min, x);
    s.max = std::max(s.max, x);
  }
  s.mean = sum / static_cast<double>(values.size());
  return s;
}

}  // namespace rerorev
