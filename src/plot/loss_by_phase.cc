/*
 * Returns a chart kCanvasWidth wide and 60 high that carries its title; the text is moved out once
 * the document is closed.
 */
#include "plot/canvas.h"
#include "plot/switch_charts.h"

namespace rerorev {

Chart render_loss_by_phase(const ChartRequest& request) {
  (void)request;
  Chart chart;
  chart.width = kCanvasWidth;
  chart.height = 60;
  Svg svg;
  svg.open(chart.width, chart.height);
  svg.label(20, 30, kLossByPhaseTitle, "font-weight=\"bold\" font-size=\"15\" id=\"lbp-title\"");
  svg.close();
  chart.svg = std::move(svg.text());
  return chart;
}

}  // namespace rerorev
