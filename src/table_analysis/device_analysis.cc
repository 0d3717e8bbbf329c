/*
 * Adds the datasheet's view to a half bridge's breakdown: each switch's junction temperature, its
 * on-state loss from the channel curves, and its switching energies beside the datasheet's.
 * apply_device drives the rest. Loss depends on temperature and temperature on loss, so it repeats
 * channel_model, compute_breakdown and junction_of until the mean temperatures settle. junction_of
 * leaves its figures in the switch's SwitchBreakdown::device, where compare_energies then finds
 * the temperature that selects the energy curve, so the comparison has to come last.
 */
#include "table_analysis/device_analysis.h"

#include <algorithm>
#include <cmath>

#include "breakdown/gate_edges.h"
#include "model/power_waveform.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

// The power of a row: v * i, in a conduction phase the conduction model's.
double row_power(const PowerWaveform& trace, std::size_t k, bool conducting,
                 const ConductionModel& model) {
  const double i = trace.current[k];
  if (!conducting) return trace.power_at(k);
  // The models replace the measured voltage, not the current. At 10 A, an on-resistance of 0.02
  // ohm gives 2 W and a saturation voltage of 1.5 V gives 15 W; the square and the absolute value
  // keep both positive for a reverse current. kChannel needs model.channel set, as channel_model
  // does. kMeasured leaves the switch and takes v * i below.
  switch (model.kind) {
    case ConductionModel::Kind::kMeasured:
      break;
    case ConductionModel::Kind::kRdsOn:
      return i * i * model.value;
    case ConductionModel::Kind::kVceSat:
      return std::fabs(i) * model.value;
    case ConductionModel::Kind::kChannel:
      return on_state_voltage(*model.channel, i) * std::fabs(i);
  }
  return trace.power_at(k);
}

// The switch's power over [from, to]: the rows inside, and the two ends on the straight
// line between the rows around them. With the output capacitance, the channel's: the
// terminals' less the rate of change of the energy stored in the capacitance (over the
// rows around each), but in a conduction phase a conduction model gives (the channel's
// already).
void period_power(const PowerWaveform& trace, const SwitchBreakdown& s,
                  const ConductionModel& model, const OutputCapacitance* coss, double from,
                  double to, std::vector<double>* time, std::vector<double>* power) {
  time->clear();
  power->clear();
  const std::size_t n = trace.rows();
  std::size_t span = 0;
  // Moves `span` forward and never back, so it must be called with rising k, and the spans must be
  // in time order. That is why the loop below calls it even for rows before `from`. A row exactly
  // at a span's end still belongs to that span; a row in no span counts as not conducting.
  auto power_of = [&](std::size_t k) {
    const double t = trace.time[k];
    while (span < s.spans.size() && s.spans[span].end < t) ++span;
    const bool conducting = span < s.spans.size() && s.spans[span].start <= t &&
                            (s.spans[span].phase == Phase::kConduction ||
                             s.spans[span].phase == Phase::kReverseConduction);
    double p = row_power(trace, k, conducting, model);
    // While the voltage rises, part of the terminals' power goes into charging the capacitance and
    // is taken off; while it falls, the released energy is added. If the stored energy grows by 2
    // µJ over the 20 ns between the neighbours, the channel's power is 100 W less.
    if (coss && !(conducting && model.kind != ConductionModel::Kind::kMeasured)) {
      // The first and last rows have one neighbour and use themselves for the other side. Rows
      // with no time between them get no correction, which avoids a division by zero.
      const std::size_t a = k > 0 ? k - 1 : k;
      const std::size_t b = k + 1 < n ? k + 1 : k;
      const double dt = trace.time[b] - trace.time[a];
      if (dt > 0) p -= (coss->energy(trace.voltage_at(b)) - coss->energy(trace.voltage_at(a))) / dt;
    }
    return p;
  };
  double previous_t = 0.0, previous_p = 0.0;
  bool started = false;
  for (std::size_t k = 0; k < n; ++k) {
    const double t = trace.time[k];
    const double p = power_of(k);
    // No row has fallen in the range yet, so the previous row lies before `from` and the division
    // is by a positive time. With 0 W at 10 ns, 4 W at 20 ns and `from` at 15 ns, f is 0.5 and the
    // first point 2 W. If the table starts after `from`, the trace starts at the first row
    // instead.
    if (t > from && !started && k > 0) {
      const double f = (from - previous_t) / (t - previous_t);
      time->push_back(from);
      power->push_back(previous_p + f * (p - previous_p));
      started = true;
    }
    if (t >= from && t <= to) {
      // Drops a row whose time repeats the last one kept, so the times handed on strictly
      // increase.
      if (!started || time->back() < t) {
        time->push_back(t);
        power->push_back(p);
      }
      started = true;
    }
    if (t > to) {
      // The last point kept may be the one just placed at `from`: a range between two neighbouring
      // rows still gives its two ends. A table that stops before `to` ends the trace at its last
      // row.
      if (started && time->back() < to && k > 0) {
        const double f = (to - previous_t) / (t - previous_t);
        time->push_back(to);
        power->push_back(previous_p + f * (p - previous_p));
      }
      break;
    }
    previous_t = t;
    previous_p = p;
  }
}

// A network given in the settings goes before the device's own and serves both switches. The
// pointer refers into `settings` or `device`, so they must outlive its use. Without a network the
// result is null and *name is left as it was.
const FosterNetwork* network_of(const DeviceSettings& settings, const Device* device,
                                std::string* name) {
  if (settings.zth) {
    *name = settings.zth_name;
    return &*settings.zth;
  }
  if (device && device->thermal.usable()) {
    *name = device->path + " (" + device->thermal.value.how + ")";
    return &device->thermal.value.network;
  }
  return nullptr;
}

// The switch's junction temperature for its breakdown `s`; false without a network.
bool junction_of(const PowerWaveform& trace, Window window, const ConductionModel& model,
                 const OutputCapacitance* coss, const DeviceSettings& settings,
                 const Device* device, SwitchBreakdown* s) {
  std::string name;
  const FosterNetwork* network = network_of(settings, device, &name);
  // The case temperature below reads heatsink_c when case_c is not given, so it relies on
  // thermal() being false when neither is.
  if (!network || !settings.thermal()) return false;
  // Whole cycles are preferred because the trace is handed on as one period that repeats; a part
  // of a cycle at either end would shift the mean loss. With no cycle found, the window itself
  // serves as the period.
  const bool cycles = s->cycles > 0;
  const double from = cycles ? s->first_cycle_start : window.from;
  const double to = cycles ? s->last_cycle_end : window.to;
  std::vector<double> time, power;
  period_power(trace, *s, model, coss, from, to, &time, &power);
  // Two points with strictly increasing times ensure a duration above 0 for the mean loss.
  if (time.size() < 2) return false;
  // Mean power by trapezoids: 0, 10 and 0 W at 0, 1 and 2 µs add up to 10 µJ, over 2 µs 5 W.
  double loss = 0.0;
  for (std::size_t k = 1; k < time.size(); ++k) {
    loss += (power[k - 1] + power[k]) * 0.5 * (time[k] - time[k - 1]);
  }
  loss /= time.back() - time.front();
  // A given case temperature is used as it is. From a heatsink, the case is warmer by this
  // switch's own loss: 40 °C with 0.5 K/W and 20 W gives 50 °C.
  const double case_c =
      settings.case_c ? *settings.case_c : *settings.heatsink_c + settings.rth_cs_k_per_w * loss;
  const JunctionTemperature j = periodic_junction_temperature(*network, case_c, time, power);
  SwitchDeviceFigures& d = s->device;
  d.thermal = true;
  d.case_c = case_c;
  d.mean_c = j.mean_c;
  d.peak_c = j.peak_c;
  d.min_c = j.min_c;
  d.ripple_k = j.ripple_k;
  d.from_mean_loss_c = j.from_mean_loss_c;
  d.network = name;
  d.time_s = std::move(time);
  d.temperature_c = j.trace_c;
  if (device) d.t_j_max_c = device->t_j_max_c;
  return true;
}

// The energy dataset at the junction temperature nearest `t_j_c` (the first for a NaN).
const EnergyCurve* nearest_curve(const DevicePart<std::vector<EnergyCurve>>& part, double t_j_c) {
  if (!part.usable() || part.value.empty()) return nullptr;
  // Comparisons with a NaN are false, so the first dataset stays; a tie keeps the earlier one too.
  // For 100 °C and datasets at 25 and 150 °C, the second is chosen, 50 K away against 75 K.
  const EnergyCurve* best = &part.value[0];
  for (const EnergyCurve& e : part.value) {
    if (std::fabs(e.t_j_c - t_j_c) < std::fabs(best->t_j_c - t_j_c)) best = &e;
  }
  return best;
}

// The datasheet's energy is scaled in proportion to the voltage: 3 mJ at a 600 V supply becomes 2
// mJ at 400 V, and a measured 3 mJ then has a ratio of 1.5. The inputs are recorded even when one
// is not finite; `compared` tells whether the result may be used.
EnergyComparison compare(const EnergyCurve& curve, double current_a, double voltage_v,
                         double measured_j) {
  EnergyComparison c;
  c.compared = std::isfinite(current_a) && std::isfinite(measured_j);
  c.current_a = current_a;
  c.voltage_v = voltage_v;
  c.measured_j = measured_j;
  c.v_supply_v = curve.v_supply_v;
  c.t_j_c = curve.t_j_c;
  c.r_g_ohm = curve.r_g_ohm;
  // Expects a curve with at least one point and its currents in rising order. The measured current
  // is tested as it is, before a negative one is raised to 0 for the lookup.
  c.beyond_curve = current_a < curve.current_a.front() || current_a > curve.current_a.back();
  // A switch that takes over or cuts a reverse current (the node's capacitance discharged
  // through it, or the body diode taking the current over) is set beside the curve at 0 A.
  c.datasheet_j = curve_energy(curve, std::fmax(current_a, 0.0)) * voltage_v / curve.v_supply_v;
  // A measured energy not above 0 (a channel's split with a capacitance larger than the
  // switch's) has no ratio.
  c.ratio = c.datasheet_j > 0 && measured_j > 0 ? measured_j / c.datasheet_j : kNoFigure;
  return c;
}

// The partial and hard turn-ons' mean energy (the channel's, with the output capacitance),
// the mean current each took over (the switch's current a twentieth of the following on
// state after the turn-on's end, past the discharge of the node's capacitance, which the
// datasheet's double-pulse test leaves out of its current) and their mean voltage when the
// channel turned on.
void hard_turn_ons(const PowerWaveform& trace, const SwitchBreakdown& s, double* energy_j,
                   double* current_a, double* voltage_v) {
  double energy = 0.0, current = 0.0, voltage = 0.0;
  std::size_t n = 0;
  for (const TurnOn& t : s.turn_ons) {
    if (t.verdict == TurnOnVerdict::kZvs) continue;
    // The first turn-off after this turn-on bounds its on state, which needs the turn-offs in time
    // order. A turn-on with none after it, such as the last in a window that ends in the on state,
    // is left out of all three means.
    const auto next = std::find_if(s.turn_offs.begin(), s.turn_offs.end(),
                                   [&](const TurnOff& off) { return off.start > t.end; });
    if (next == s.turn_offs.end()) continue;
    energy += t.energy_j;
    // For an on state from 100 ns to 2100 ns, the current is read at 200 ns.
    current += value_at(trace.time, trace.current, t.end + 0.05 * (next->start - t.end));
    // The voltage at the channel's turn-on where it is known, else when the current rose.
    voltage += std::isfinite(t.channel_on_voltage_v) ? t.channel_on_voltage_v : t.voltage_v;
    ++n;
  }
  // With no turn-on counted, all three results are kNoFigure, and compare() then leaves `compared`
  // false.
  const double count = static_cast<double>(n);
  *energy_j = n > 0 ? energy / count : kNoFigure;
  *current_a = n > 0 ? current / count : kNoFigure;
  *voltage_v = n > 0 ? voltage / count : kNoFigure;
}

void compare_energies(const PowerWaveform& trace, const Device& device, double bus_v,
                      SwitchBreakdown* s) {
  SwitchDeviceFigures& d = s->device;
  if (const EnergyCurve* off = nearest_curve(device.e_off, d.mean_c)) {
    double energy = 0.0;
    std::size_t n = 0;
    for (const TurnOff& t : s->turn_offs) {
      // A turn-off without a known current has no place on the curve, so its energy stays out of
      // the mean.
      if (std::isnan(t.current_a)) continue;
      energy += t.energy_j;
      ++n;
    }
    if (n > 0) {
      d.turn_off =
          compare(*off, s->turn_off_current_a.mean, bus_v, energy / static_cast<double>(n));
    }
  }
  if (const EnergyCurve* on = nearest_curve(device.e_on, d.mean_c)) {
    // With no hard or partial turn-on there is no energy to compare. zero_voltage is set if there
    // were turn-ons at all, so that soft switching can be told from a window without one. The
    // return skips nothing else, as the turn-off was handled above.
    if (s->hard_turn_ons + s->partial_turn_ons == 0) {
      d.turn_on.zero_voltage = !s->turn_ons.empty();
      return;
    }
    double energy = 0.0, current = 0.0, voltage = 0.0;
    // Takes the voltage at the turn-ons themselves, not the bus, since a partial turn-on starts
    // from a lower one.
    hard_turn_ons(trace, *s, &energy, &current, &voltage);
    d.turn_on = compare(*on, current, voltage, energy);
  }
}

}  // namespace

ConductionModel channel_model(const Device& device, double t_j_c, std::string* description) {
  ConductionModel model;
  if (!device.channel.usable()) return model;
  // The gate voltage of the first turn-on energy dataset, where known, stands for the gate drive.
  // Otherwise the highest of the curves' is taken: fmax ignores the NaN that `gate` starts from,
  // so curves at 10, 15 and 18 V give 18.
  double gate = kNoFigure;
  if (device.e_on.usable() && !device.e_on.value.empty()) gate = device.e_on.value[0].v_g_v;
  if (std::isnan(gate)) {
    for (const ChannelCurve& c : device.channel.value) gate = std::fmax(gate, c.v_g_v);
  }
  const std::vector<ChannelCurve> at_gate = channel_at_gate(device.channel.value, gate);
  if (at_gate.empty()) return model;
  model.kind = ConductionModel::Kind::kChannel;
  model.channel = std::make_shared<ChannelCurve>(channel_at_temperature(at_gate, t_j_c));
  std::string temperatures;
  for (const ChannelCurve& c : at_gate) {
    temperatures += (temperatures.empty() ? "" : ", ") + message_number(c.t_j_c);
  }
  *description =
      "channel curve at " + message_number(at_gate[0].v_g_v) + " V (" + temperatures + " °C)";
  return model;
}

// True when apply_device computes the breakdown itself and overwrites *b; when false, *b must
// already hold one. The condition has to agree with channel[] there.
bool computes_breakdown(const DeviceSettings& settings) noexcept {
  return settings.channel && ((settings.low_side && settings.low_side->channel.usable()) ||
                              (settings.high_side && settings.high_side->channel.usable()));
}

void apply_device(const WaveformView& w, Window window, BreakdownOptions options,
                  const DeviceSettings& settings, Breakdown* b,
                  std::vector<std::string>* messages) {
  // Index 0 is the low side and 1 the high side in all these arrays. `models` points into
  // `options`, taken by value, so the channel models set below reach compute_breakdown without
  // changing the caller's options.
  const Device* devices[2] = {settings.low_side.get(), settings.high_side.get()};
  const PowerWaveform traces[2] = {low_side_power(w), high_side_power(w)};
  ConductionModel* models[2] = {&options.low_side, &options.high_side};
  const OutputCapacitance* coss[2] = {options.low_coss.none() ? nullptr : &options.low_coss,
                                      options.high_coss.none() ? nullptr : &options.high_coss};
  const char* names[2] = {"low side", "high side"};
  bool channel[2] = {false, false};
  std::string described[2];
  // First guess for the junction: the case, else the heatsink, else 25 °C.
  double t_j[2] = {settings.case_c.value_or(settings.heatsink_c.value_or(25.0)),
                   settings.case_c.value_or(settings.heatsink_c.value_or(25.0))};
  for (int k = 0; k < 2; ++k) {
    channel[k] = settings.channel && devices[k] && devices[k]->channel.usable();
  }
  // Without a channel model the loss does not depend on the temperature found, so a single pass is
  // enough and counts as settled.
  const bool iterate = (channel[0] || channel[1]) && settings.thermal();
  int steps = 0;
  bool settled = !iterate;
  for (; steps < (iterate ? kMostTemperatureSteps : 1); ++steps) {
    // Replaces the whole breakdown, device figures included, so junction_of has to run again after
    // it in the same pass.
    if (channel[0] || channel[1]) {
      for (int k = 0; k < 2; ++k) {
        if (channel[k]) *models[k] = channel_model(*devices[k], t_j[k], &described[k]);
      }
      *b = compute_breakdown(w, window, options);
    }
    // The larger change of the two switches decides, as both must settle. A switch with no
    // junction temperature adds nothing to it.
    double change = 0.0;
    for (int k = 0; k < 2; ++k) {
      SwitchBreakdown& s = k == 0 ? b->low_side : b->high_side;
      if (!junction_of(traces[k], window, *models[k], coss[k], settings, devices[k], &s)) continue;
      change = std::fmax(change, std::fabs(s.device.mean_c - t_j[k]));
      t_j[k] = s.device.mean_c;
    }
    // The break skips the loop's own increment, so `steps` is raised here to count this pass:
    // settling in the third pass gives 3. The breakdown kept used the previous temperatures, less
    // than kTemperatureSettled from the means reported.
    if (iterate && change < kTemperatureSettled) {
      settled = true;
      ++steps;
      break;
    }
  }
  for (int k = 0; k < 2; ++k) {
    SwitchBreakdown& s = k == 0 ? b->low_side : b->high_side;
    SwitchDeviceFigures& d = s.device;
    d.steps = iterate ? steps : 0;
    d.converged = settled;
    if (channel[k]) {
      d.conduction = described[k];
      d.conduction_t_j_c = models[k]->channel->t_j_c;
    }
    // Done after the loop, since a later pass would overwrite the comparison and the final mean
    // temperature picks the energy curve.
    if (devices[k]) {
      d.device = devices[k]->path;
      d.overrides = settings.overrides;
      compare_energies(traces[k], *devices[k], b->bus_v, &s);
    }
    const std::string which = names[k];
    if (d.thermal && !settled && channel[k]) {
      messages->push_back(which + ": the junction temperature did not settle in " +
                          std::to_string(kMostTemperatureSteps) +
                          " steps of loss, temperature and on-state voltage (the last two means " +
                          "differ by more than " + message_number(kTemperatureSettled) + " K)");
    }
    // A limit that is NaN makes the comparison false and gives no message.
    if (d.thermal && d.peak_c > d.t_j_max_c) {
      messages->push_back(which + ": the junction's peak temperature, " + message_number(d.peak_c) +
                          " °C, passes the device's t_j_max of " + message_number(d.t_j_max_c) +
                          " °C");
    }
    for (const auto& [e, kind] :
         {std::pair{&d.turn_on, "turn-on"}, std::pair{&d.turn_off, "turn-off"}}) {
      // Written as !(ratio > 2) so that a NaN ratio, set when there is no energy above 0 to
      // divide, is passed over as well.
      if (!e->compared || !(e->ratio > 2)) continue;
      messages->push_back(which + ": the measured " + kind + " energy is " +
                          message_number(e->ratio) +
                          " times the datasheet's at the same current and voltage: ringing, a "
                          "slow gate drive or a probe's skew?");
    }
  }
}

}  // namespace rerorev
