/*
 * Splits both switches' losses over one window and ties the two switches together through their
 * dead times. compute_breakdown leads: it checks the options, takes the bus mean to turn levels
 * into volts, breaks each switch down, then pairs one switch's turn-offs with the other's
 * turn-ons. With gate columns a second pass replaces the turn-off currents and judges the turn-ons
 * again, so it has to follow the first. Everything gathers in one Breakdown, whose messages keep
 * the order in which they arise.
 */
#include "breakdown/breakdown.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <future>
#include <system_error>
#include <utility>

#include "breakdown/gate_edges.h"
#include "breakdown/steady_state.h"
#include "breakdown/turn_on_verdicts.h"
#include "model/power_waveform.h"
#include "model/window.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

// The largest |VM| over the window's rows, the scale the bus is compared with.
double switch_node_scale(const WaveformView& w, Window window) {
  // The columns may differ in length; only rows that have both a time and a voltage count.
  const std::size_t n = std::min(w.time.size(), w.vm.size());
  const WindowRows rows =
      place_window(std::span<const double>(w.time).first(n), {window.from, window.to});
  // A scale of 0 leaves resolve_levels with nothing but its test that the bus is above zero.
  if (!rows.placed()) return 0.0;
  const std::size_t last = std::min(n - 1, rows.last + 1);
  double scale = 0.0;
  // As std::fmax(scale, |vm|), which passes over a value that is not a number, without
  // the call per row.
  for (std::size_t k = rows.first; k <= last; ++k) {
    const double m = std::fabs(w.vm[k]);
    scale = m > scale ? m : scale;
  }
  return scale;
}

void switch_messages(const SwitchBreakdown& s, const SwitchLevels& levels, const char* which,
                     std::vector<std::string>* messages) {
  // This does not end the checks: a switch with such values can also get the messages below.
  if (!s.finite) {
    messages->push_back(std::string(which) +
                        ": the window holds values that are not numbers; so do its breakdown's "
                        "figures");
  }
  if (s.turn_ons.empty() && s.turn_offs.empty()) {
    messages->push_back(std::string(which) +
                        " never switches in the window: its voltage stays "
                        "from " +
                        message_number(s.voltage_min_v) + " to " + message_number(s.voltage_max_v) +
                        " V (on below " + message_number(levels.on_v) + " V, off above " +
                        message_number(levels.off_v) + " V)");
  } else if (s.cycles == 0) {
    // With no cycle there is at most an incomplete one, so a window from 0 to 13 s that holds one
    // turn-on reports "1 turn-on found".
    const std::size_t n = s.turn_ons.size();
    messages->push_back(std::string(which) +
                        ": no complete switching cycle in the window (a cycle runs from one "
                        "turn-on to the next; " +
                        std::to_string(n) + (n == 1 ? " turn-on" : " turn-ons") + " found)");
  }
  std::string unsteady = steady_state_message(s, which);
  if (!unsteady.empty()) messages->push_back(std::move(unsteady));
}

// The turn-offs' currents, passing over those that have none.
Spread spread_over(const std::vector<TurnOff>& turn_offs) {
  // One NaN would spoil the mean of them all, so unmeasured currents stay out of the list.
  std::vector<double> currents;
  for (const TurnOff& t : turn_offs) {
    if (!std::isnan(t.current_a)) currents.push_back(t.current_a);
  }
  return spread_of(currents);
}

// Each turn-off's current at its gate's last turn-off between the on state's start and
// the turn-off's end; a turn-off its gate does not show keeps no current.
void gate_turn_offs(std::span<const double> time, std::span<const double> current,
                    const std::vector<double>& falling, SwitchBreakdown* s) {
  for (TurnOff& t : s->turn_offs) {
    // `falling` must be in ascending order. With gate turn-offs at 3, 8 and 13 s and a turn-off
    // ending at 9 s, the search lands on 13 and the entry before it, 8, is the candidate. If the
    // on state began at 5 s it is taken; had it begun at 8.5 s, that edge would belong to an
    // earlier on state.
    auto after = std::upper_bound(falling.begin(), falling.end(), t.end);
    // Cleared before the test below, so that a current found from the voltages never passes for
    // one found from the gate.
    t.current_a = kNotMeasured;
    if (after == falling.begin() || *(after - 1) < t.on_since) continue;
    t.gate_off_at = *(after - 1);
    t.current_a = value_at(time, current, t.gate_off_at);
  }
  // The spread was built from the earlier currents and has to be rebuilt from these.
  s->turn_off_current_a = spread_over(s->turn_offs);
}

// "rows 5, 9 and 12" (1-based), the first five and how many more.
std::string row_list(const std::vector<std::size_t>& rows) {
  std::string text = rows.size() == 1 ? "row " : "rows ";
  const std::size_t shown = std::min<std::size_t>(rows.size(), 5);
  for (std::size_t k = 0; k < shown; ++k) {
    // The last row gets " and " only if the list is complete; seven rows end as "5 and 2 more",
    // where the "and" belongs to the count.
    if (k > 0) text += k + 1 == shown && shown == rows.size() ? " and " : ", ";
    text += std::to_string(rows[k] + 1);
  }
  if (shown < rows.size()) text += " and " + std::to_string(rows.size() - shown) + " more";
  return text;
}

// What a gate's samples say of the gate and its probe.
void gate_messages(std::span<const double> gate, const GateEdges& edges, const char* which,
                   std::vector<std::string>* messages) {
  const std::string name = std::string("the ") + which + " gate";
  if (!edges.not_finite.empty()) {
    messages->push_back(name + " is not a number at " + row_list(edges.not_finite) +
                        ": left out of its levels and edges");
  }
  if (!edges.far_outside.empty()) {
    messages->push_back(
        name + " lies far outside its swing from " + message_number(edges.low_v) + " to " +
        message_number(edges.high_v) + " V at " + row_list(edges.far_outside) + " (" +
        message_number(gate[edges.far_outside.front()]) + " V): left out of its levels and edges");
  }
  // Written as a negation so that levels that are NaN also end here.
  if (!(edges.high_v > edges.low_v)) {
    messages->push_back(name + " stays at " + message_number(edges.low_v) +
                        " V in the window: it gives no edges");
    // A flat gate has no edges or swing, so the checks below would only repeat the complaint.
    return;
  }
  if (edges.falling.empty() || edges.rising.empty()) {
    messages->push_back(name + " does not cross its level both ways in the window: it rests at " +
                        message_number(edges.low_v) + " V and " + message_number(edges.high_v) +
                        " V (level " + message_number(edges.level_v) + " V)");
  }
  // A drive rests nearer 0 V when off than when on; a reversed probe shows it the other way.
  if (edges.high_v <= 0 || std::fabs(edges.low_v) > 2 * std::fabs(edges.high_v)) {
    // A drive from -5 to 15 V seen reversed rests at -15 and 5 V, and 15 exceeds 2 * 5; seen
    // upright, 5 does not exceed 30. The option's name hangs on the first letter of `which`, so
    // callers must keep "low-side" for the low switch.
    messages->push_back(name + " rests at " + message_number(edges.low_v) + " V and " +
                        message_number(edges.high_v) +
                        " V, further below 0 V than above it: is its probe reversed? (--invert " +
                        (which[0] == 'l' ? "vgs1" : "vgs2") + ")");
  }
}

// The gates' instants: the turn-off currents and the drivers' dead times from them.
std::pair<GateEdges, GateEdges> apply_gates(const WaveformView& w, Window window,
                                            const Level& level, Breakdown* b) {
  b->gates = true;
  GateEdges low = find_gate_edges(w.time, w.vgs1, window, level.value, level.percent);
  GateEdges high = find_gate_edges(w.time, w.vgs2, window, level.value, level.percent);
  gate_messages(w.vgs1, low, "low-side", &b->messages);
  gate_messages(w.vgs2, high, "high-side", &b->messages);
  b->low_gate_level_v = low.level_v;
  b->high_gate_level_v = high.level_v;
  gate_turn_offs(w.time, w.id1, low.falling, &b->low_side);
  gate_turn_offs(w.time, w.id2, high.falling, &b->high_side);
  // The gate that turns off comes first with its own turn-ons, then the other gate's turn-ons;
  // swapping the last two would measure that gate's own off time.
  b->high_off_to_low_on = gate_dead_time(high.falling, high.rising, low.rising);
  b->low_off_to_high_on = gate_dead_time(low.falling, low.rising, high.rising);
  return {std::move(low), std::move(high)};
}

}  // namespace

// `levels` is written only on success, and `message` only on failure.
bool resolve_levels(const BreakdownOptions& options, double bus_v, double voltage_scale,
                    SwitchLevels* levels, std::string* message) {
  const Level& on = options.on_level;
  const Level& off = options.off_level;
  if (!std::isfinite(on.value) || !std::isfinite(off.value)) {
    *message = "the on- and off-levels must be numbers";
    return false;
  }
  if (on.percent || off.percent) {
    // Besides being finite and positive, the bus must exceed a thousandth of the switch node's
    // largest voltage: with a node reaching 100 V, a bus of 0.01 V is refused because it is not
    // above 0.1 V.
    if (!std::isfinite(bus_v) || !(bus_v > 0.0) || !(bus_v > 1e-3 * voltage_scale)) {
      *message = "the bus voltage (the high-side drain voltage's mean over the window) is " +
                 message_number(bus_v) +
                 " V, too near zero to set levels in % of it: is the drain column right? "
                 "(levels in volts need no bus)";
      return false;
    }
  }
  // Each level converts by its own flag, so they can be mixed: 20 V and 80 % on a 100 V bus give
  // 20 V and 80 V.
  const double on_v = on.percent ? bus_v * on.value / 100.0 : on.value;
  const double off_v = off.percent ? bus_v * off.value / 100.0 : off.value;
  // Equal levels are refused too, since no band would be left between on and off.
  if (!(on_v < off_v)) {
    *message = "the on-level (" + message_number(on_v) + " V) must lie below the off-level (" +
               message_number(off_v) + " V)";
    return false;
  }
  levels->on_v = on_v;
  levels->off_v = off_v;
  return true;
}

bool check_conduction(const ConductionModel& model, const char* which, std::string* message) {
  // Measured conduction uses no parameter, so `value` is not looked at.
  if (model.kind == ConductionModel::Kind::kMeasured) return true;
  if (model.kind == ConductionModel::Kind::kChannel) {
    if (model.channel && !model.channel->current_a.empty()) return true;
    *message = std::string(which) + ": the channel curve holds no point";
    return false;
  }
  if (std::isfinite(model.value) && model.value >= 0.0) return true;
  *message =
      std::string(which) + ": the " +
      (model.kind == ConductionModel::Kind::kRdsOn ? "on-resistance" : "saturation voltage") +
      " must be a number of at least 0, not " + message_number(model.value);
  return false;
}

DeadTime dead_time_of(const std::vector<double>& gaps);

// Both lists must be in time order, as `j` only moves forward. A turn-off from 9.1 to 9.9 s meets
// a turn-on over the same span and gives a gap of 0.8 s, from the turn-off's start to the
// turn-on's end.
DeadTime dead_time(const std::vector<TurnOff>& turn_offs, const std::vector<TurnOn>& turn_ons) {
  std::vector<double> gaps;
  std::size_t j = 0;
  for (const TurnOff& off : turn_offs) {
    while (j < turn_ons.size() && turn_ons[j].end < off.start) ++j;
    // Later turn-offs start later still, so none of them can find a partner either.
    if (j == turn_ons.size()) break;
    // The other switch's turn-on must overlap this turn-off: the same transition.
    if (turn_ons[j].start <= off.end) gaps.push_back(turn_ons[j].end - off.start);
  }
  return dead_time_of(gaps);
}

// All three lists must ascend. With turn-offs at 1 and 3 s, an own turn-on at 2 s and the other
// gate's turn-on at 4 s, the first turn-off is dropped because its gate came back at 2 s, and the
// second gives a gap of 1 s.
DeadTime gate_dead_time(const std::vector<double>& offs, const std::vector<double>& own_ons,
                        const std::vector<double>& other_ons) {
  std::vector<double> gaps;
  std::size_t j = 0;
  std::size_t own = 0;
  for (double off : offs) {
    while (j < other_ons.size() && other_ons[j] <= off) ++j;
    if (j == other_ons.size()) break;
    while (own < own_ons.size() && own_ons[own] <= off) ++own;
    // The gate turned on again before the other one did, so this turn-off did not hand over.
    if (own < own_ons.size() && own_ons[own] < other_ons[j]) continue;
    gaps.push_back(other_ons[j] - off);
  }
  return dead_time_of(gaps);
}

DeadTime dead_time_of(const std::vector<double>& gaps) {
  DeadTime d;
  d.count = gaps.size();
  // Without gaps the count is 0 and the mean is NaN, which keeps "not measured" apart from a dead
  // time of zero.
  d.seconds = spread_of(gaps);
  return d;
}

Breakdown compute_breakdown(const WaveformView& w, Window window, const BreakdownOptions& options) {
  Breakdown b;
  b.list_edges = options.list_edges;
  std::string message;
  // The first model that fails ends the check, so a failed breakdown carries a single message.
  if (!check_conduction(options.low_side, "low side", &message) ||
      !check_conduction(options.high_side, "high side", &message)) {
    b.messages.push_back(message);
    return b;
  }
  b.bus_v = column_mean(w.time, w.vdhi, window);
  // Needs the bus mean from the line above, and must fill the levels before either switch is
  // broken down.
  if (!resolve_levels(options, b.bus_v, switch_node_scale(w, window), &b.levels, &message)) {
    b.messages.push_back(message);
    return b;
  }
  // The two switches share nothing but the columns they read: the high side is broken
  // down on a thread of its own while this one takes the low side (one after the other
  // if no thread can be had). Each gives the same bits either way.
  const auto high_side = [&] {
    // Runs with references to `b`, so the levels and the bus must not change until the result has
    // been fetched.
    return break_down_switch(high_side_power(w), window, b.levels, options.high_side,
                             options.high_coss, b.bus_v);
  };
  std::future<SwitchBreakdown> high;
  try {
    // With one thread allowed, or when starting one throws, `high` stays without a state, and that
    // is what selects the serial path below.
    if (options.threads != 1) high = std::async(std::launch::async, high_side);
  } catch (const std::system_error&) {
  }
  b.low_side = break_down_switch(low_side_power(w), window, b.levels, options.low_side,
                                 options.low_coss, b.bus_v);
  // Waits for the other thread, or does the work here; an exception thrown on that thread surfaces
  // at this call.
  b.high_side = high.valid() ? high.get() : high_side();
  // Each dead time needs edges from both switches, so neither can be computed before both
  // breakdowns are in.
  b.low_on_after_high_off = dead_time(b.high_side.turn_offs, b.low_side.turn_ons);
  b.high_on_after_low_off = dead_time(b.low_side.turn_offs, b.high_side.turn_ons);
  if (w.has_gates()) {
    // The turn-ons judged again with the gates' instants.
    const auto [low, high] = apply_gates(w, window, options.gate_level, &b);
    // apply_gates has to run first, as it supplies the rising edges; each switch is judged with
    // its own gate's.
    judge_turn_ons(low_side_power(w), b.bus_v, &low.rising, options.low_coss, &b.low_side);
    judge_turn_ons(high_side_power(w), b.bus_v, &high.rising, options.high_coss, &b.high_side);
  }
  switch_messages(b.low_side, b.levels, "low side", &b.messages);
  switch_messages(b.high_side, b.levels, "high side", &b.messages);
  // Set even if messages were added: they qualify the figures, whereas the early returns above
  // leave it false.
  b.ok = true;
  return b;
}

}  // namespace rerorev
