// The one-page report of one table: a self-contained HTML page (styles and the plot inline,
// no request to any network) with the four figures, the plot, the loss breakdown's tables
// and the settings of the analysis (with the power budget and the output's ripple where
// given), laid out to print on A4.
#ifndef RERO_PICTURES_REPORT_H_
#define RERO_PICTURES_REPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "pictures/plot.h"

namespace rerorev {

// The printed page: A4 portrait with kPrintMarginMm on every side (the page's @page rule).
// Every picture prints across the width between the margins, and none is taller than the
// height between them: each prints whole on a page.
inline constexpr double kPageWidthMm = 210;
inline constexpr double kPageHeightMm = 297;
inline constexpr int kPrintMarginMm = 12;
inline constexpr double kPrintableWidthMm = kPageWidthMm - 2 * kPrintMarginMm;
inline constexpr double kPrintableHeightMm = kPageHeightMm - 2 * kPrintMarginMm;

// A table of text: the breakdown's, as its writer formats the cells. Rows may have fewer
// cells than the header (the rest are left empty) or more (they get no heading).
struct ReportTable {
  std::string title;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

struct ReportSetting {
  std::string key;
  std::string value;
};

struct ReportInput {
  std::string table_name;
  LossFigures figures;
  // The power budget and the output's ripple and frequency: a section after the figures
  // when given.
  std::vector<ReportTable> budget;
  std::vector<ReportTable> tables;      // the breakdown's; empty where it did not run
  std::vector<Chart> charts;            // the breakdown's charts, each in a section of its own
  std::vector<ReportSetting> settings;  // the options the analysis ran with, in order
  std::vector<std::string> warnings;    // the analysis's and the plot's
  std::string program;                  // the program and version, for the footer
};

// The page, UTF-8. `svg` is the plot's panels as render_plot wrote them; an XML
// declaration is dropped and the rest is placed in the page as it is.
std::string render_report(const ReportInput& input, std::string_view svg);

}  // namespace rerorev

#endif  // RERO_PICTURES_REPORT_H_
