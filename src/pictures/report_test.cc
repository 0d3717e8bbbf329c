#include "pictures/report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pictures/canvas.h"

namespace rerorev {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

ReportInput example_input() {
  ReportInput in;
  in.table_name = "sweep <3> & \"rest\".txt";
  in.figures = {.low_side_loss_w = 0.525467013074166,
                .high_side_loss_w = 0.514327957887404,
                .load_power_w = 383.999554459585,
                .switching_loss_percent = 0.270780254530479};
  ReportTable low;
  low.title = "Low-side switch";
  low.header = {"phase", "energy per cycle", "power"};
  low.rows = {{"turn-on", "1.2 \xC2\xB5J", "120 mW"},
              {"conduction <R>", "3.5 \xC2\xB5J"},  // short row
              {"turn-off", "0.8 \xC2\xB5J", "80 mW", "extra"}};
  in.tables = {low};
  in.settings = {{"rule", "trapezoid"}, {"columns", "vm=2,vdhi=5 & more"}};
  in.warnings = {"time decreases at data row 5 <here>"};
  in.program = "rerorev 1.0.0";
  return in;
}

const char kSvg[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
    "width=\"10\" height=\"10\"><rect fill=\"url(#bad)\"/></svg>\n";

TEST(Report, HoldsFiguresPlotTablesSettingsAndWarnings) {
  const std::string page = render_report(example_input(), kSvg);
  for (const char* part : {
           "<!DOCTYPE html>",
           "<meta charset=\"utf-8\">",
           "<title>Switch losses: sweep &lt;3&gt; &amp; &quot;rest&quot;.txt</title>",
           "<td class=\"number\">525.467 mW</td><td class=\"exact\">0.525467013074166 W</td>",
           "<td class=\"number\">0.270780 %</td>",
           "<caption>Low-side switch</caption>",
           "<th>phase</th><th>energy per cycle</th><th>power</th><th></th>",
           "<td>conduction &lt;R&gt;</td><td class=\"number\">3.5 \xC2\xB5J</td>",
           "<td class=\"number\">3.5 \xC2\xB5J</td><td></td><td></td></tr>",
           "<td class=\"number\">80 mW</td><td>extra</td>",
           "<th>columns</th><td>vm=2,vdhi=5 &amp; more</td>",
           "<li>time decreases at data row 5 &lt;here&gt;</li>",
           "Written by rerorev 1.0.0.",
           "@page { size: A4 portrait;",
           "@media print",
       }) {
    EXPECT_TRUE(contains(page, part)) << part;
  }
  // The plot is inline, without its XML declaration, once.
  EXPECT_FALSE(contains(page, "<?xml"));
  const std::size_t svg = page.find("<svg xmlns=");
  ASSERT_NE(svg, std::string::npos);
  EXPECT_EQ(page.find("<svg", svg + 1), std::string::npos);
  EXPECT_LT(page.find("<h2>Figures</h2>"), svg);
  EXPECT_LT(svg, page.find("<h2>Loss breakdown</h2>"));
}

// The plot's smallest text, kSmallText on the kCanvasWidth canvas, prints at 7 pt or more
// across the page between the margins the page's own style sets.
TEST(Report, SmallestTextOfAPicturePrintsAtSevenPoints) {
  const std::string page = render_report(example_input(), kSvg);
  EXPECT_TRUE(contains(
      page, "@page { size: A4 portrait; margin: " + std::to_string(kPrintMarginMm) + "mm; }"));
  EXPECT_TRUE(contains(page, ".plot svg { display: block; width: 100%;"));
  constexpr double kPointsPerMm = 72 / 25.4;
  const double smallest_pt = kSmallText * (kPrintableWidthMm / kCanvasWidth) * kPointsPerMm;
  EXPECT_GE(smallest_pt, 7.0);
}

// Each chart follows the plot in a section of its own, which the print style keeps whole
// on a page and spreads across its width as it does the plot.
TEST(Report, ChartsFollowThePlotEachPrintedWhole) {
  ReportInput in = example_input();
  in.charts = {{"<svg id=\"lbp\"></svg>\n", 1000, 60}, {"<svg id=\"epc\"></svg>\n", 1000, 60}};
  const std::string page = render_report(in, kSvg);
  const std::size_t plot = page.find("<section class=\"plot\">");
  const std::size_t first = page.find("<section class=\"plot chart\">\n<svg id=\"lbp\">");
  const std::size_t second = page.find("<section class=\"plot chart\">\n<svg id=\"epc\">");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(plot, first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, page.find("<h2>Loss breakdown</h2>"));
  EXPECT_TRUE(contains(page, "  .plot { break-inside: avoid; }"));
}

// The power budget stands after the figures and before the waveforms; without it the
// page has no such section.
TEST(Report, BudgetBetweenTheFiguresAndTheWaveforms) {
  ReportInput in = example_input();
  EXPECT_FALSE(contains(render_report(in, kSvg), "<section class=\"budget\">"));
  in.budget = {
      {"Power budget: input 400.0 W, efficiency 96.00 %", {"", "power"}, {{"load", "384.0 W"}}}};
  const std::string page = render_report(in, kSvg);
  const std::size_t budget = page.find("<section class=\"budget\">");
  ASSERT_NE(budget, std::string::npos);
  EXPECT_LT(page.find("<h2>Figures</h2>"), budget);
  EXPECT_LT(budget, page.find("<h2>Waveforms</h2>"));
  EXPECT_TRUE(contains(page, "Power budget: input 400.0 W, efficiency 96.00 %"));
}

TEST(Report, NothingIsFetchedFromOutsideThePage) {
  const std::string page = render_report(example_input(), kSvg);
  for (const char* part : {"<link", "<script", "<img", "<iframe", "@import",
                           "src=", "href=", "https:", "url(http", "url(/"}) {
    EXPECT_FALSE(contains(page, part)) << part;
  }
  // The only address is the SVG namespace's name, which no browser fetches.
  std::size_t at = 0;
  int addresses = 0;
  while ((at = page.find("http:", at)) != std::string::npos) {
    EXPECT_EQ(page.substr(at, 27), "http://www.w3.org/2000/svg\"");
    ++addresses;
    ++at;
  }
  EXPECT_EQ(addresses, 1);
}

TEST(Report, WithoutBreakdownSettingsOrWarnings) {
  ReportInput in;
  const std::string page = render_report(in, "<svg/>");
  EXPECT_TRUE(contains(page, "The breakdown did not run."));
  EXPECT_TRUE(contains(page, "No settings given."));
  EXPECT_TRUE(contains(page, "Table: (unnamed table)"));
  EXPECT_FALSE(contains(page, "<h2>Warnings</h2>"));
  EXPECT_FALSE(contains(page, "<footer>"));
  EXPECT_TRUE(contains(page, "<svg/>"));
  // A declaration without its end drops the whole text rather than leaving half a tag.
  EXPECT_FALSE(contains(render_report(in, "<?xml version="), "<?xml"));
}

}  // namespace
}  // namespace rerorev
