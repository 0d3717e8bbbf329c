// The page across a sweep: a self-contained HTML page (styles and charts inline, no
// request to any network) with every result and its parameters, the figures' trends
// against one x (the load power by default, or a parameter, or the input power), each
// point linked to its table's own page, and the failed tables with their messages;
// printable on A4. The trends: the switches' losses, the load power, the efficiency, the
// power budget and each switch's loss by phase stacked, the turn-on voltage in % of the
// bus, the ZVS margin, the node transitions and dead times, the hard turn-ons.
#ifndef RERO_PICTURES_SWEEP_REPORT_H_
#define RERO_PICTURES_SWEEP_REPORT_H_

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/switch_phase.h"

namespace rerorev {

struct SweepPoint {
  std::string name;                            // the table, and its step when it has one
  std::vector<std::string> values;             // one per parameter name; empty where it has none
  std::vector<std::optional<double>> numbers;  // the same values where they are numbers
  bool ok = false;
  std::string error;  // when not ok
  double low_side_loss_w = 0;
  double high_side_loss_w = 0;
  double load_power_w = 0;
  double switching_loss_percent = 0;
  std::optional<std::size_t> hard_turn_ons;  // both switches', where the breakdown ran
  std::optional<std::size_t> partial_turn_ons;
  // Each switch's mean turn-on voltage in % of the bus and its shortest ZVS margin; NaN
  // where not measured.
  double low_turn_on_percent = std::numeric_limits<double>::quiet_NaN();
  double high_turn_on_percent = std::numeric_limits<double>::quiet_NaN();
  double low_zvs_margin_s = std::numeric_limits<double>::quiet_NaN();
  double high_zvs_margin_s = std::numeric_limits<double>::quiet_NaN();
  std::string link;  // the table's own report or plot; empty: none
  std::size_t warnings = 0;
  // The figures below are NaN where the result does not give them (no bus current, no
  // breakdown, no gates).
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double input_power_w = kNone;
  double efficiency_percent = kNone;
  // The budget: the switches' losses but their switching, their switching, the rest.
  double switch_conduction_w = kNone;
  double switching_w = kNone;
  double rest_w = kNone;
  // Each switch's power by phase, in the order of kPhases.
  std::array<double, kPhaseCount> low_side_phase_w{kNone, kNone, kNone, kNone, kNone};
  std::array<double, kPhaseCount> high_side_phase_w{kNone, kNone, kNone, kNone, kNone};
  // The node's transitions (from the voltages) and the drivers' dead times (from the
  // gates), their means in seconds.
  double falling_transition_s = kNone;
  double rising_transition_s = kNone;
  double high_off_to_low_on_s = kNone;
  double low_off_to_high_on_s = kNone;
};

// What the charts run along: a parameter by its name, or a figure.
struct SweepAxis {
  enum class Kind { kDefault, kParameter, kLoadPower, kInputPower };
  Kind kind = Kind::kDefault;
  std::string parameter;  // kParameter: its name
};

// `--sweep-x NAME`: load_power_w and input_power_w are the figures, any other name a
// parameter.
SweepAxis sweep_axis(const std::string& name);

struct SweepReportInput {
  std::string title;  // the sweep file's name, or empty
  std::vector<std::string> parameter_names;
  std::vector<SweepPoint> points;  // in the order of the results
  std::string program;             // the program and version, for the footer
  SweepAxis axis;
};

// The parameter the charts run along: the first one that is a number in every result
// that succeeded; none (the order of the results) when there is no such parameter.
std::optional<std::size_t> chart_parameter(const SweepReportInput& input);

// The x of each successful result, in order, and the axis's name: by default the load
// power where any result has one, else chart_parameter's, else the results' order. A
// parameter or figure a result lacks leaves its x NaN (the point is not drawn). False
// with a message for a parameter the sweep does not name.
struct SweepX {
  std::vector<double> x;
  std::string name;
  bool watts = false;  // a power: its ticks take the SI prefix and the unit
};
bool sweep_x(const SweepReportInput& input, SweepX* out, std::string* error);

std::string render_sweep_report(const SweepReportInput& input);

}  // namespace rerorev

#endif  // RERO_PICTURES_SWEEP_REPORT_H_
