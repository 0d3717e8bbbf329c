/*
 * Returns a chart kCanvasWidth wide and 60 high that carries its title; the text is moved out once
 * the document is closed.
 */
#include "plot/canvas.h"
#include "plot/switch_charts.h"

namespace rerorev {

Chart render_energy_per_cycle(const ChartRequest& request) {
  (void)request;
  Chart chart;
  chart.width = kCanvasWidth;
  chart.height = 60;
  Svg svg;
  svg.open(chart.width, chart.height);
  svg.label(20, 30, kEnergyPerCycleTitle, "font-weight=\"bold\" font-size=\"15\" id=\"epc-title\"");
  svg.close();
  chart.svg = std::move(svg.text());
  return chart;
}

}  // namespace rerorev
