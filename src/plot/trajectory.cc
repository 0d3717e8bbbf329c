/*
 * Draws a chart of fixed size, kCanvasWidth by 60, that holds only a bold title; the waveforms and
 * the request do not change it.
 */
#include "plot/canvas.h"
#include "plot/switch_charts.h"

namespace rerorev {

Chart render_trajectory(const Waveforms& waveforms, const ChartRequest& request) {
  (void)waveforms;
  (void)request;
  Chart chart;
  chart.width = kCanvasWidth;
  chart.height = 60;
  Svg svg;
  svg.open(chart.width, chart.height);
  svg.label(20, 30, kTrajectoryTitle, "font-weight=\"bold\" font-size=\"15\" id=\"traj-title\"");
  svg.close();
  chart.svg = std::move(svg.text());
  return chart;
}

}  // namespace rerorev
