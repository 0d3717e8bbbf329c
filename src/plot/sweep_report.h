// The page across a sweep: a self-contained HTML page (styles and charts inline, no
// request to any network) with every result and its parameters, charts of the figures
// against the first numeric parameter (or the order of the results), each point linked to
// its table's own page, and the failed tables with their messages; printable on A4.
#ifndef RERO_PLOT_SWEEP_REPORT_H_
#define RERO_PLOT_SWEEP_REPORT_H_

#include <limits>
#include <optional>
#include <string>
#include <vector>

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
};

struct SweepReportInput {
  std::string title;  // the sweep file's name, or empty
  std::vector<std::string> parameter_names;
  std::vector<SweepPoint> points;  // in the order of the results
  std::string program;             // the program and version, for the footer
};

// The parameter the charts run along: the first one that is a number in every result
// that succeeded; none (the order of the results) when there is no such parameter.
std::optional<std::size_t> chart_parameter(const SweepReportInput& input);

std::string render_sweep_report(const SweepReportInput& input);

}  // namespace rerorev

#endif  // RERO_PLOT_SWEEP_REPORT_H_
