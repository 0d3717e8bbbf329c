// A switch's datasheet as the analysis uses it: its junction-to-case impedance, its channel
// curves, its switching energies, its safe operating areas, its output capacitance and its
// largest junction temperature. Each part is present, absent (the datasheet does not give
// it) or faulty (a message naming the field): a part is used, and its fault is an error,
// only where the analysis asks for it.
#ifndef RERO_MODEL_DEVICE_H_
#define RERO_MODEL_DEVICE_H_

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/output_capacitance.h"
#include "model/safe_operating_area.h"
#include "model/thermal_network.h"

namespace rerorev {

inline constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// The on-state voltage over the forward current at one junction temperature and gate
// voltage: points (voltage rising, current rising from the first point on).
struct ChannelCurve {
  double t_j_c = kNoFigure;
  double v_g_v = kNoFigure;
  std::vector<double> voltage_v;
  std::vector<double> current_a;
};

// A switching energy over the current cut or taken over, measured at one supply voltage,
// junction temperature, gate resistance and gate voltage (not a number where the file gives
// none).
struct EnergyCurve {
  double v_supply_v = kNoFigure;
  double v_g_v = kNoFigure;
  double t_j_c = kNoFigure;
  double r_g_ohm = kNoFigure;
  std::vector<double> current_a;  // rising
  std::vector<double> energy_j;
};

// A safe operating area for single pulses of one length (infinite: DC).
struct SoaCurve {
  double pulse_s = std::numeric_limits<double>::infinity();
  SafeOperatingArea area;
};

// One part: absent unless `present`; `error` names the field of a faulty one.
template <typename T>
struct DevicePart {
  bool present = false;
  std::string error;
  T value{};
  bool usable() const noexcept { return present && error.empty(); }
};

struct ThermalPart {
  FosterNetwork network;
  // How the network was had: "4 elements", or the fit to the step response and why.
  std::string how;
  std::vector<double> curve_t_s;  // the datasheet's step response, when it gives one
  std::vector<double> curve_k_per_w;
};

struct Device {
  std::string path;  // the file's name as given
  std::string name;  // the device's, from the file
  double t_j_max_c = kNoFigure;
  DevicePart<ThermalPart> thermal;
  DevicePart<std::vector<ChannelCurve>> channel;
  DevicePart<std::vector<EnergyCurve>> e_on;
  DevicePart<std::vector<EnergyCurve>> e_off;
  DevicePart<std::vector<SoaCurve>> soa;
  DevicePart<OutputCapacitance> c_oss;
};

// The measured switching energy beside the datasheet's at the measured current, scaled
// linearly from the curve's supply voltage to the measured one.
struct EnergyComparison {
  bool compared = false;
  bool zero_voltage = false;  // every turn-on was a zero-voltage one: nothing to compare
  bool beyond_curve = false;  // the current lies outside the curve's currents
  double current_a = kNoFigure;
  double voltage_v = kNoFigure;
  double measured_j = kNoFigure;
  double datasheet_j = kNoFigure;
  double ratio = kNoFigure;  // measured / datasheet
  double v_supply_v = kNoFigure, t_j_c = kNoFigure, r_g_ohm = kNoFigure;
};

// What a switch's datasheet adds to its breakdown: its junction temperature over the
// period, found with its conduction model at that temperature, and its switching energies.
struct SwitchDeviceFigures {
  bool thermal = false;  // the junction temperature was computed
  double case_c = kNoFigure;
  double mean_c = kNoFigure, peak_c = kNoFigure, min_c = kNoFigure, ripple_k = kNoFigure;
  double from_mean_loss_c = kNoFigure;  // case + total resistance * the switch's loss
  double t_j_max_c = kNoFigure;
  int steps = 0;  // loss -> temperature -> on-state voltage steps taken
  bool converged = true;
  std::string network;                  // where the network came from
  std::string conduction;               // the channel curve used, when one was
  double conduction_t_j_c = kNoFigure;  // ... and the junction temperature it was taken at
  std::string soa;                      // the safe operating area curve checked, when the device's
  std::string device;                   // the device file's name, when the switch has one
  std::vector<std::string> overrides;   // the options that took its parts' places
  std::vector<double> time_s, temperature_c;  // over the period, for the pictures
  EnergyComparison turn_on, turn_off;
};

// A channel curve at one temperature, from curves of one gate voltage sorted by
// temperature (channel_voltage at each current point of the curves around it).
ChannelCurve channel_at_temperature(const std::vector<ChannelCurve>& curves, double t_j_c);

// The on-state voltage of a curve whose currents rise, at |current_a|.
double on_state_voltage(const ChannelCurve& curve, double current_a) noexcept;

// The curves at the gate voltage nearest `v_g_v`, sorted by junction temperature.
std::vector<ChannelCurve> channel_at_gate(const std::vector<ChannelCurve>& curves, double v_g_v);

// The on-state voltage at `current_a` (its magnitude) and `t_j_c`, from curves of one gate
// voltage sorted by temperature: each curve's voltage by a straight line between its
// points (past its last point, on its last piece), then a straight line in temperature
// between the two curves around t_j_c (at or beyond the outer curves, theirs).
double channel_voltage(const std::vector<ChannelCurve>& curves, double current_a, double t_j_c);

// The energy at `current_a`: a straight line between the curve's points; beyond them the
// nearer end's energy (a digitised curve's last piece is no guide past it).
double curve_energy(const EnergyCurve& curve, double current_a) noexcept;

// The curve for a switching period: the shortest pulse not shorter than the period (a
// switch's current pulse lasts at most a period), else the DC one, else none (-1): an
// index into `curves`.
int soa_for_period(const std::vector<SoaCurve>& curves, double period_s) noexcept;

}  // namespace rerorev

#endif  // RERO_MODEL_DEVICE_H_
