/*
 * Looks up figures on a switch's datasheet curves: on-state voltage by current and junction
 * temperature, switching energy by current, and the safe operating area for a period. Voltages and
 * energies share one straight-line helper. Channel curves are first narrowed to one gate voltage
 * and sorted by temperature, the order the temperature lookups rely on; they can then be merged
 * into a single curve that is read by current alone.
 */
#include "model/device.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rerorev {

namespace {

// y at x on the straight lines between the points (x rising), on the first or last piece
// beyond them.
double on_the_lines(const std::vector<double>& x, const std::vector<double>& y, double at) {
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return kNoFigure;
  if (n == 1) return y[0];
  std::size_t k =
      static_cast<std::size_t>(std::upper_bound(x.begin(), x.begin() + n, at) - x.begin());
  // Keeps k - 1 and k on real points, which extends the end pieces outwards: with x = 1, 2, 4 and
  // at = 5, k goes from 3 to 2 and f is (5 - 2) / (4 - 2) = 1.5.
  k = std::clamp<std::size_t>(k, 1, n - 1);
  const double f = (at - x[k - 1]) / (x[k] - x[k - 1]);
  return y[k - 1] + f * (y[k] - y[k - 1]);
}

// A channel curve's voltage at a current: the curve read from current to voltage as far as
// its current rises (past that it is the digitised saturation region, which an on-state
// switch never reaches).
double curve_voltage(const ChannelCurve& c, double current_a) {
  std::vector<double> current, voltage;
  for (std::size_t k = 0; k < c.current_a.size() && k < c.voltage_v.size(); ++k) {
    // Currents 0, 10, 20, 19 keep the first three points. The kept currents strictly rise, as the
    // search and the division in on_the_lines need.
    if (!current.empty() && !(c.current_a[k] > current.back())) break;
    current.push_back(c.current_a[k]);
    voltage.push_back(c.voltage_v[k]);
  }
  return std::fmax(0.0, on_the_lines(current, voltage, current_a));
}

}  // namespace

std::vector<ChannelCurve> channel_at_gate(const std::vector<ChannelCurve>& curves, double v_g_v) {
  double best = kNoFigure;
  for (const ChannelCurve& c : curves) {
    // Strictly nearer, so of two gate voltages equally far away the one listed first wins.
    if (std::isnan(best) || std::fabs(c.v_g_v - v_g_v) < std::fabs(best - v_g_v)) best = c.v_g_v;
  }
  std::vector<ChannelCurve> at;
  for (const ChannelCurve& c : curves) {
    // An exact comparison works because `best` was copied from one of these curves.
    if (c.v_g_v == best) at.push_back(c);
  }
  std::stable_sort(at.begin(), at.end(),
                   [](const ChannelCurve& a, const ChannelCurve& b) { return a.t_j_c < b.t_j_c; });
  return at;
}

double channel_voltage(const std::vector<ChannelCurve>& curves, double current_a, double t_j_c) {
  if (curves.empty()) return kNoFigure;
  const double i = std::fabs(current_a);
  // The negated comparison also sends a temperature that is not a number to the coldest curve.
  if (curves.size() == 1 || !(t_j_c > curves.front().t_j_c)) return curve_voltage(curves[0], i);
  if (!(t_j_c < curves.back().t_j_c)) return curve_voltage(curves.back(), i);
  std::size_t k = 1;
  while (k + 1 < curves.size() && curves[k].t_j_c < t_j_c) ++k;
  // Between curves at 25 and 150 degrees, 100 gives f = 75 / 125 = 0.6; voltages of 1.0 and 1.5
  // then give 1.3.
  const double f = (t_j_c - curves[k - 1].t_j_c) / (curves[k].t_j_c - curves[k - 1].t_j_c);
  const double a = curve_voltage(curves[k - 1], i);
  return a + f * (curve_voltage(curves[k], i) - a);
}

ChannelCurve channel_at_temperature(const std::vector<ChannelCurve>& curves, double t_j_c) {
  ChannelCurve out;
  if (curves.empty()) return out;
  out.t_j_c = t_j_c;
  out.v_g_v = curves.front().v_g_v;
  // The currents of all the curves together, since a blend of straight pieces can bend at a point
  // of either one.
  std::vector<double> currents;
  for (const ChannelCurve& c : curves) {
    double top = -1.0;
    for (double i : c.current_a) {
      if (!(i > top)) break;  // where the curve's current stops rising
      currents.push_back(i);
      top = i;
    }
  }
  std::sort(currents.begin(), currents.end());
  currents.erase(std::unique(currents.begin(), currents.end()), currents.end());
  for (double i : currents) {
    out.current_a.push_back(i);
    out.voltage_v.push_back(channel_voltage(curves, i, t_j_c));
  }
  return out;
}

double on_state_voltage(const ChannelCurve& curve, double current_a) noexcept {
  return std::fmax(0.0, on_the_lines(curve.current_a, curve.voltage_v, std::fabs(current_a)));
}

double curve_energy(const EnergyCurve& curve, double current_a) noexcept {
  if (curve.current_a.empty() || curve.energy_j.size() != curve.current_a.size()) {
    return kNoFigure;
  }
  // Holds the end energies outside the curve, where on_the_lines alone would extend its end
  // pieces.
  const double at = std::clamp(current_a, curve.current_a.front(), curve.current_a.back());
  return std::fmax(0.0, on_the_lines(curve.current_a, curve.energy_j, at));
}

int soa_for_period(const std::vector<SoaCurve>& curves, double period_s) noexcept {
  int chosen = -1, dc = -1;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const double pulse = curves[k].pulse_s;
    if (std::isinf(pulse)) {
      if (dc < 0) dc = static_cast<int>(k);
      continue;
    }
    // The limit is 0.1 % under the period: at 10.005 us it is about 9.995 us, so a 10 us curve
    // still serves.
    if (!(pulse >= period_s * (1 - 1e-3))) continue;  // a measured period a little long
    if (chosen < 0 || pulse < curves[static_cast<std::size_t>(chosen)].pulse_s) {
      chosen = static_cast<int>(k);
    }
  }
  return chosen >= 0 ? chosen : dc;
}

}  // namespace rerorev
