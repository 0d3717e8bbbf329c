// A switch's thermal impedance from its junction to its case, and the junction temperature
// a power trace gives through it.
//
// A Foster network is a chain of parallel RC elements, element k a resistance R_k (K/W)
// and a time constant tau_k = R_k * C_k (s); its step response is the datasheet's
// Z_th(t) = sum R_k * (1 - exp(-t / tau_k)), and each element's temperature rise T_k
// follows dT_k/dt = (R_k * P - T_k) / tau_k on its own. A Cauer network is the physical
// ladder: the heat capacity C_1 at the junction, R_1 to the next node with C_2, and so on,
// the last resistance ending at the case. Every Cauer ladder has one Foster network of the
// same impedance at the junction; the temperatures are computed on that.
//
// The power between two rows of a trace is the straight line between the rows' powers:
// each element's rise is then integrated exactly over each step, with no time step of its
// own and no error but rounding.
#ifndef RERO_MODEL_THERMAL_NETWORK_H_
#define RERO_MODEL_THERMAL_NETWORK_H_

#include <span>
#include <string>
#include <vector>

namespace rerorev {

struct FosterNetwork {
  std::vector<double> r_k_per_w;  // each >= 0
  std::vector<double> tau_s;      // each >= 0, one per resistance
};

struct CauerNetwork {
  std::vector<double> r_k_per_w;  // from the junction towards the case, each > 0
  std::vector<double> c_j_per_k;  // the heat capacity at the node before each resistance
};

// The junction-to-case resistance: the sum of the elements' resistances.
double total_resistance(const FosterNetwork& network) noexcept;

// Z_th(t): the junction's rise above the case per watt, t seconds after a constant power
// began; 0 for t <= 0.
double step_response(const FosterNetwork& network, double t) noexcept;

// The Foster network with the ladder's impedance at the junction (its poles and residues,
// from the ladder's symmetric node equations). False with a message for a ladder whose
// resistances or capacities are not all numbers above 0, or whose lists differ in length.
bool foster_from_cauer(const CauerNetwork& ladder, FosterNetwork* foster, std::string* error);

// A Foster network fitted to a step response given as points (t rising, above 0; Z_th
// above 0): time constants spread evenly on a log scale over the curve's span, their
// resistances the non-negative least-squares fit of the relative error, the elements that
// take no resistance left out. `worst_relative` (when given) is the largest |fit / z - 1|
// over the points. False for fewer than two points.
bool fit_foster(std::span<const double> t, std::span<const double> z, FosterNetwork* network,
                double* worst_relative = nullptr);

// The largest |Z_th(t) / z - 1| of the network over a step response's points.
double worst_relative_error(const FosterNetwork& network, std::span<const double> t,
                            std::span<const double> z) noexcept;

// One element's rise after a step of `h` seconds over which the power goes on a straight
// line from p0 to p1 watts, from `rise` kelvin at its start: exact but for rounding.
double advance_element(double rise, double r_k_per_w, double tau_s, double p0, double p1,
                       double h) noexcept;

// The junction temperature of a switch whose power trace (time rising, at least two rows)
// repeats with the period of its span, in the periodic steady state: each element started
// at its periodic solution, rise_k(t_0) = rise_k(t_0 + period). `reference_c` is the case
// temperature the network ends at.
struct JunctionTemperature {
  double mean_c = 0.0;  // the time-weighted mean over the period
  double peak_c = 0.0;
  double min_c = 0.0;
  double ripple_k = 0.0;          // peak - min
  double peak_time_s = 0.0;       // the row of the peak
  double mean_power_w = 0.0;      // the trace's mean power over the period
  double from_mean_loss_c = 0.0;  // reference + total resistance * mean power: the check
  std::vector<double> trace_c;    // the temperature at each row of the trace
};
JunctionTemperature periodic_junction_temperature(const FosterNetwork& network, double reference_c,
                                                  std::span<const double> time_s,
                                                  std::span<const double> power_w);

}  // namespace rerorev

#endif  // RERO_MODEL_THERMAL_NETWORK_H_
