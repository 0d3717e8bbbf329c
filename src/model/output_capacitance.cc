#include "model/output_capacitance.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace rerorev {

namespace {

// (r^a - 1) / a with r = e^log_r: the integral from 1 to r of u^(a-1) du, accurate for any
// a, down to a = 0 (where it is log r).
double power_integral(double a, double log_r) noexcept {
  const double x = a * log_r;
  if (x == 0) return log_r;
  return std::expm1(x) / a;
}

// cap * v^p * (r^a - 1) / a: the integral of u^(p-1) C(u) over a piece from v to v r
// (p = 1 the charge, 2 the energy), r = e^log_r. As written, and through logarithms where
// r^a overflows though the integral need not: a piece from a voltage so small that its
// v^p underflows.
double piece_integral(double cap, double v, int p, double a, double log_r) noexcept {
  const double integral = power_integral(a, log_r);
  const double scale = p == 1 ? cap * v : cap * v * v;
  if (std::isfinite(integral)) return scale * integral;
  return std::exp(std::log(cap) + p * std::log(v) + a * log_r) / a;
}

std::string point_text(std::size_t index) {
  return "point " + std::to_string(index + 1);
}

}  // namespace

OutputCapacitance OutputCapacitance::constant(double capacitance_f) {
  if (!std::isfinite(capacitance_f) || capacitance_f < 0) {
    throw std::invalid_argument("the output capacitance is not a finite value of 0 F or more");
  }
  OutputCapacitance c;
  if (capacitance_f == 0) return c;
  c.voltage_v_ = {1};
  c.capacitance_f_ = {capacitance_f};
  c.exponent_ = {0};
  c.charge_c_ = {capacitance_f};
  c.energy_j_ = {capacitance_f / 2};
  return c;
}

OutputCapacitance OutputCapacitance::curve(std::vector<double> voltage_v,
                                           std::vector<double> capacitance_f) {
  if (voltage_v.empty() || voltage_v.size() != capacitance_f.size()) {
    throw std::invalid_argument(
        "an output capacitance curve needs as many capacitances as voltages, at least one");
  }
  for (std::size_t k = 0; k < voltage_v.size(); ++k) {
    if (!std::isfinite(voltage_v[k]) || !(voltage_v[k] > 0)) {
      throw std::invalid_argument(point_text(k) + ": the voltage is not a finite value above 0");
    }
    if (!std::isfinite(capacitance_f[k]) || !(capacitance_f[k] > 0)) {
      throw std::invalid_argument(point_text(k) +
                                  ": the capacitance is not a finite value above 0");
    }
    if (k > 0 && !(voltage_v[k] > voltage_v[k - 1])) {
      throw std::invalid_argument(point_text(k) + ": the voltage is not above the one before");
    }
  }
  OutputCapacitance c;
  c.voltage_v_ = std::move(voltage_v);
  c.capacitance_f_ = std::move(capacitance_f);
  const std::size_t n = c.voltage_v_.size();
  c.exponent_.assign(n, 0);
  c.charge_c_.assign(n, 0);
  c.energy_j_.assign(n, 0);
  // Up to the first point the capacitance is the first point's.
  c.charge_c_[0] = c.capacitance_f_[0] * c.voltage_v_[0];
  c.energy_j_[0] = c.capacitance_f_[0] * c.voltage_v_[0] * c.voltage_v_[0] / 2;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double v = c.voltage_v_[k];
    const double cap = c.capacitance_f_[k];
    const double log_r = std::log(c.voltage_v_[k + 1] / v);
    const double b = std::log(c.capacitance_f_[k + 1] / cap) / log_r;
    c.exponent_[k] = b;
    c.charge_c_[k + 1] = c.charge_c_[k] + piece_integral(cap, v, 1, b + 1, log_r);
    c.energy_j_[k + 1] = c.energy_j_[k] + piece_integral(cap, v, 2, b + 2, log_r);
  }
  return c;
}

bool OutputCapacitance::none() const noexcept {
  return capacitance_f_.empty();
}

int OutputCapacitance::piece_of(double voltage_v) const noexcept {
  // Curves have tens of points: a linear walk is as quick as a search.
  int k = -1;
  while (k + 1 < static_cast<int>(voltage_v_.size()) && voltage_v_[k + 1] <= voltage_v) ++k;
  return k;
}

double OutputCapacitance::capacitance(double voltage_v) const noexcept {
  if (none()) return 0;
  if (std::isnan(voltage_v)) return voltage_v;
  const int k = piece_of(voltage_v);
  if (k < 0) return capacitance_f_[0];
  const auto i = static_cast<std::size_t>(k);
  if (exponent_[i] == 0) return capacitance_f_[i];
  return capacitance_f_[i] * std::pow(voltage_v / voltage_v_[i], exponent_[i]);
}

double OutputCapacitance::charge(double voltage_v) const noexcept {
  if (none()) return 0;
  if (std::isnan(voltage_v)) return voltage_v;
  const int k = piece_of(voltage_v);
  if (k < 0 || voltage_v_.size() == 1) return capacitance_f_[0] * voltage_v;
  const auto i = static_cast<std::size_t>(k);
  const double v = voltage_v_[i];
  const double cap = capacitance_f_[i];
  if (i + 1 == voltage_v_.size()) return charge_c_[i] + cap * (voltage_v - v);
  return charge_c_[i] + piece_integral(cap, v, 1, exponent_[i] + 1, std::log(voltage_v / v));
}

double OutputCapacitance::energy(double voltage_v) const noexcept {
  if (none()) return 0;
  if (std::isnan(voltage_v)) return voltage_v;
  const int k = piece_of(voltage_v);
  if (k < 0 || voltage_v_.size() == 1) return capacitance_f_[0] * voltage_v * voltage_v / 2;
  const auto i = static_cast<std::size_t>(k);
  const double v = voltage_v_[i];
  const double cap = capacitance_f_[i];
  if (i + 1 == voltage_v_.size()) {
    return energy_j_[i] + cap * (voltage_v - v) * (voltage_v + v) / 2;
  }
  return energy_j_[i] + piece_integral(cap, v, 2, exponent_[i] + 2, std::log(voltage_v / v));
}

}  // namespace rerorev
