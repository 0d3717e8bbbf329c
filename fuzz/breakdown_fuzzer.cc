// The loss breakdown on any waveforms. Byte 0 chooses how the rest is read:
//   bits 0-1: the low side's conduction model (measured, Rds(on), Vce(sat)), bits 2-3 the
//             high side's; bit 4: the on-level in volts, bit 5: the off-level in volts;
//   bit 6:    a deskew of the currents first;
//   bit 7:    switching waveforms: rows 10 ns apart, four bytes each (VM 0 to 510 V, VDHI
//             near 400 V, the two currents within +-8 A), so the levels are crossed in every
//             way; else raw doubles, five per row (time, VM, VDHI, AID1, AID2), NaN and
//             infinities and any order of time included.
// Bytes 1 to 24: three doubles, the on-level, the off-level and the conduction value, and
// the deskew is the conduction value times 10 ns.
// Both take gate waveforms: on switching waveforms each switch's gate follows its voltage
// (12 V when the switch is on) with noise from the second byte of the row, which also
// makes an over-range sample (255) or NaN (0); on raw doubles the gates are VM and
// VDHI - VM as read.
// It must never crash or run past a buffer; a turn-on opens every cycle; every turn-on is
// zero-voltage, partial or hard; on switching waveforms measured as they are, the phases of
// the complete cycles add up to the trapezoid over their span; each gate's instants lie in
// the window (in order on switching waveforms), and its rest levels are in order. Broken
// down again with an output capacitance (a curve from the conduction value's bytes), the
// totals and the terminals' split keep their bits.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "breakdown/breakdown.h"
#include "breakdown/gate_edges.h"
#include "fuzz_support.h"
#include "model/deskew.h"

namespace {

double take_double(const std::uint8_t* data) {
  double x;
  std::memcpy(&x, data, sizeof x);
  return x;
}

void check_switch(const rerorev::SwitchBreakdown& s, const rerorev::PowerWaveform& trace,
                  bool exact) {
  const std::size_t turn_ons = s.turn_ons.size();
  fuzz::require(s.cycles == (turn_ons == 0 ? 0 : turn_ons - 1), "a cycle without its turn-on");
  fuzz::require(s.zvs_turn_ons + s.partial_turn_ons + s.hard_turn_ons == turn_ons,
                "a turn-on without a verdict");
  if (!exact || s.cycles == 0) return;
  double phases = 0.0;
  for (const auto& cycle : s.cycle_energies_j) {
    for (double e : cycle) phases += e;
  }
  // The scale: the trapezoid of |p| over the rows.
  double scale = 0.0;
  for (std::size_t k = 0; k + 1 < trace.rows(); ++k) {
    scale += (std::fabs(trace.power_at(k)) + std::fabs(trace.power_at(k + 1))) * 0.5 *
             (trace.time[k + 1] - trace.time[k]);
  }
  const double trapezoid =
      rerorev::trapezoid_energy(trace, {s.first_cycle_start, s.last_cycle_end});
  fuzz::require(std::fabs(phases - trapezoid) <= 1e-9 * scale + 1e-30,
                "the phases do not add up to the trapezoid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 25) return 0;
  const std::uint8_t plan = data[0];
  using Kind = rerorev::ConductionModel::Kind;
  const Kind kinds[4] = {Kind::kMeasured, Kind::kRdsOn, Kind::kVceSat, Kind::kMeasured};
  rerorev::BreakdownOptions options;
  options.low_side = {kinds[plan & 3], take_double(data + 17)};
  options.high_side = {kinds[(plan >> 2) & 3], take_double(data + 17)};
  options.on_level = {take_double(data + 1), (plan & 0x10) == 0};
  options.off_level = {take_double(data + 9), (plan & 0x20) == 0};
  const bool deskew = (plan & 0x40) != 0;
  const bool switching = (plan & 0x80) != 0;

  rerorev::Waveforms w;
  const std::uint8_t* rows = data + 25;
  const std::size_t left = size - 25;
  if (switching) {
    // Levels in % of a 400 V bus, clamped to a usable range so the walk has work.
    options.on_level = {10.0 + std::fmod(std::fabs(options.on_level.value), 30.0), true};
    options.off_level = {60.0 + std::fmod(std::fabs(options.off_level.value), 30.0), true};
    if (!std::isfinite(options.on_level.value)) options.on_level.value = 10.0;
    if (!std::isfinite(options.off_level.value)) options.off_level.value = 90.0;
    for (std::size_t k = 0; k + 4 <= left; k += 4) {
      w.time.push_back(static_cast<double>(k / 4) * 1e-8);
      w.vm.push_back(2.0 * rows[k]);
      w.vdhi.push_back(400.0 + (rows[k + 1] - 128) * 0.01);
      w.id1.push_back((rows[k + 2] - 128) / 16.0);
      w.id2.push_back((rows[k + 3] - 128) / 16.0);
      const std::uint8_t noise = rows[k + 1];
      const double shift = noise == 255 ? 9.9e37 : noise == 0 ? NAN : ((noise & 7) - 3) * 0.5;
      w.vgs1.push_back((w.vm.back() < 100 ? 12.0 : 0.0) + shift);
      w.vgs2.push_back((w.vm.back() > 300 ? 12.0 : 0.0) + ((noise >> 3) & 7) * 0.25);
    }
  } else {
    for (std::size_t k = 0; k + 40 <= left; k += 40) {
      w.time.push_back(take_double(rows + k));
      w.vm.push_back(take_double(rows + k + 8));
      w.vdhi.push_back(take_double(rows + k + 16));
      w.id1.push_back(take_double(rows + k + 24));
      w.id2.push_back(take_double(rows + k + 32));
      w.vgs1.push_back(w.vm.back());
      w.vgs2.push_back(w.vdhi.back() - w.vm.back());
    }
  }
  w.vload.assign(w.rows(), 0.0);
  w.iload.assign(w.rows(), 0.0);
  if (deskew) rerorev::deskew_currents(w, take_double(data + 17) * 1e-8);
  if (w.rows() == 0) return 0;

  const rerorev::Window window{w.time.front(), w.time.back()};
  for (const auto* gate : {&w.vgs1, &w.vgs2}) {
    const rerorev::GateEdges e = rerorev::find_gate_edges(w.time, *gate, window, 50, true);
    fuzz::require(!(e.low_v > e.high_v), "a gate resting higher off than on");
    for (const auto* instants : {&e.rising, &e.falling}) {
      for (std::size_t k = 0; k < instants->size(); ++k) {
        const double t = (*instants)[k];
        fuzz::require(t >= window.from && t <= window.to, "a gate instant outside the window");
        // In order where the time rises (raw rows may go back in time).
        fuzz::require(!switching || k == 0 || (*instants)[k - 1] <= t,
                      "gate instants out of order");
      }
    }
  }
  const rerorev::Breakdown b = rerorev::compute_breakdown(w, window, options);
  fuzz::require(b.ok || !b.messages.empty(), "a failed breakdown without a message");
  if (!b.ok) return 0;
  const bool exact = switching && !deskew && options.low_side.kind == Kind::kMeasured &&
                     options.high_side.kind == Kind::kMeasured;
  check_switch(b.low_side, rerorev::low_side_power(w), exact && b.low_side.finite);
  check_switch(b.high_side, rerorev::high_side_power(w), exact && b.high_side.finite);

  options.low_coss = rerorev::OutputCapacitance::curve(
      {1.0, 10.0 + data[17], 400.0}, {1e-9, 1e-12 * (1 + data[18]), 50e-12 * (1 + data[19])});
  options.high_coss = rerorev::OutputCapacitance::constant(1e-12 * data[20]);
  const rerorev::Breakdown c = rerorev::compute_breakdown(w, window, options);
  fuzz::require(c.ok, "the output capacitance failed a breakdown");
  for (const auto& [with, without] :
       {std::pair{&c.low_side, &b.low_side}, std::pair{&c.high_side, &b.high_side}}) {
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    fuzz::require(same(with->total_w(), without->total_w()), "the capacitance moved a total");
    for (std::size_t p = 0; p < rerorev::kPhaseCount; ++p) {
      fuzz::require(same(with->terminal_phases[p].power_w, without->phases[p].power_w),
                    "the capacitance moved a terminal figure");
    }
  }
  return 0;
}
