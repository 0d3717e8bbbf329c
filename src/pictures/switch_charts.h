// The charts of the loss breakdown, drawn under the plot's panels and in the report:
//  - "Loss by phase": a bar per switch stacked by phase, in W, with each phase's share;
//    parts that give energy back (a capacitance discharging into the bus) below zero.
//  - "Switching trajectory": each switch's current against its voltage over the plotted
//    span, its turn-on and turn-off paths marked, with a safe operating area's limit.
//  - "Energy per cycle": each phase's energy and the total of every complete cycle against
//    time, per switch: a start-up transient, a load step or one odd cycle shows.
//  - "Junction temperature" (with a device's thermal network): each switch's junction
//    temperature over its period in the periodic steady state, both on one time axis
//    from the period's start, their means dashed and the largest junction temperature
//    where the axis reaches it.
// Each is a whole SVG document of its own (no XML declaration), kCanvasWidth wide, with
// text no smaller than kSmallText (pictures/canvas.h), and ids that begin with its own prefix
// so that several can share one page.
#ifndef RERO_PICTURES_SWITCH_CHARTS_H_
#define RERO_PICTURES_SWITCH_CHARTS_H_

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "model/safe_operating_area.h"
#include "model/switch_phase.h"
#include "model/waveforms.h"

namespace rerorev {

// One switch's breakdown as the charts draw it. A figure not measured is NaN.
struct SwitchChartData {
  bool measured = true;                     // false: the table holds no current for this switch
  std::array<double, kPhaseCount> power_w;  // by Phase
  std::array<double, kPhaseCount> share_percent;  // of the dissipated energy
  bool channel = false;  // the phases are the channel's (an output capacitance was given)
  double total_w = std::numeric_limits<double>::quiet_NaN();
  // Each complete cycle's start and its energy by phase; as many of each.
  std::vector<double> cycle_start_s;
  std::vector<std::array<double, kPhaseCount>> cycle_energy_j;
  double last_cycle_end_s = std::numeric_limits<double>::quiet_NaN();
  // The steady-state test's spread of the switching and conduction energy per cycle (the
  // total without the off state), in % of its mean; NaN where it cannot be made.
  double steady_spread_percent = std::numeric_limits<double>::quiet_NaN();
  // The phases over the window, in time order: the trajectory marks its edges by them.
  std::vector<PhaseInterval> spans;
  // The junction temperature over the period (time rising), its mean, and the device's
  // largest; empty or NaN without a thermal network.
  std::vector<double> junction_time_s;
  std::vector<double> junction_c;
  double junction_mean_c = std::numeric_limits<double>::quiet_NaN();
  double t_j_max_c = std::numeric_limits<double>::quiet_NaN();

  SwitchChartData() {
    power_w.fill(std::numeric_limits<double>::quiet_NaN());
    share_percent.fill(std::numeric_limits<double>::quiet_NaN());
  }
};

struct ChartRequest {
  SwitchChartData low_side;
  SwitchChartData high_side;
  // The trajectory's span (the plot's panels' span) and the limit it is drawn against;
  // no limit drawn when null.
  double from = 0;
  double to = 0;
  const SafeOperatingArea* soa = nullptr;
};

struct Chart {
  std::string svg;  // "<svg ...>...</svg>\n"
  int width = 0;    // its size in pixels
  int height = 0;
};

// The chart's titles, as they stand on it.
inline constexpr const char* kLossByPhaseTitle = "Loss by phase";
inline constexpr const char* kTrajectoryTitle = "Switching trajectory";
inline constexpr const char* kEnergyPerCycleTitle = "Energy per cycle";
inline constexpr const char* kJunctionTitle = "Junction temperature";

// Never fail: a switch not measured, without complete cycles or with values that are not
// finite still gets its part of the chart, with words where the figures would be.
Chart render_loss_by_phase(const ChartRequest& request);
Chart render_energy_per_cycle(const ChartRequest& request);
// Whether either switch has a junction temperature to draw.
bool has_junction_temperature(const ChartRequest& request) noexcept;
Chart render_junction_temperature(const ChartRequest& request);
// The low side's voltage is vm and its current id1; the high side's (vdhi - vm) and id2.
Chart render_trajectory(const Waveforms& waveforms, const ChartRequest& request);

}  // namespace rerorev

#endif  // RERO_PICTURES_SWITCH_CHARTS_H_
