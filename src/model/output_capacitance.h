// A switch's output capacitance (drain to source, with the gate shorted to the source):
// a constant, or a datasheet's curve of points (drain-source voltage, capacitance) read off
// its log-log chart. Between two points the capacitance follows the chart's straight line
// (a power law); below the first point's voltage (down to 0 V and, for a switch conducting
// in reverse, below it) it is the first point's capacitance, above the last point's voltage
// the last point's.
//
// From it come the charge held at a voltage, Qoss(v) = integral from 0 to v of C(u) du, and
// the energy stored there, Eoss(v) = integral from 0 to v of u C(u) du, both in closed form
// on each piece of the curve: exact for the interpolant up to rounding. Both are odd or even
// in v as a constant capacitance's are: for v < 0, Qoss(v) = C0 v and Eoss(v) = C0 v^2 / 2
// with C0 the first point's capacitance.
#ifndef RERO_MODEL_OUTPUT_CAPACITANCE_H_
#define RERO_MODEL_OUTPUT_CAPACITANCE_H_

#include <string>
#include <vector>

namespace rerorev {

class OutputCapacitance {
 public:
  // No capacitance: every figure 0 (the breakdown then splits at the terminals).
  OutputCapacitance() = default;

  // A constant capacitance in F; std::invalid_argument unless it is finite and >= 0.
  static OutputCapacitance constant(double capacitance_f);

  // A curve of points, voltages in V rising and above 0, capacitances in F above 0 (one
  // point is a constant). std::invalid_argument naming the first bad point (counted from
  // 1) otherwise: the vectors' sizes differ or are 0, a value is not finite, a voltage or a
  // capacitance is not above 0, a voltage is not above the one before.
  static OutputCapacitance curve(std::vector<double> voltage_v, std::vector<double> capacitance_f);

  // Whether there is no capacitance at all (the default, or a constant 0).
  bool none() const noexcept;

  // C(v) in F, Qoss(v) in C, Eoss(v) in J. NaN for a NaN; for an infinite voltage the
  // limit of the last piece.
  double capacitance(double voltage_v) const noexcept;
  double charge(double voltage_v) const noexcept;
  double energy(double voltage_v) const noexcept;

  // The points it was built from: one point for a constant, none for no capacitance.
  const std::vector<double>& voltage_v() const noexcept { return voltage_v_; }
  const std::vector<double>& capacitance_f() const noexcept { return capacitance_f_; }

  // Where it came from, for messages and reports: a file's name, a datasheet's, or the
  // constant as the user wrote it. Not used in any figure.
  const std::string& name() const noexcept { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

 private:
  // The piece holding v > 0: the index k of the point at or below it, -1 below the first.
  int piece_of(double voltage_v) const noexcept;

  std::vector<double> voltage_v_;
  std::vector<double> capacitance_f_;
  std::vector<double> exponent_;  // C = C_k (v / v_k)^exponent_k on [v_k, v_k+1]; 0 past the last
  std::vector<double> charge_c_;  // Qoss at each point
  std::vector<double> energy_j_;  // Eoss at each point
  std::string name_;
};

}  // namespace rerorev

#endif  // RERO_MODEL_OUTPUT_CAPACITANCE_H_
