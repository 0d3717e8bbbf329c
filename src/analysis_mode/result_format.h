// The analysis mode's figures as text, CSV or JSON: one block, line or object per table.
#ifndef RERO_ANALYSIS_MODE_RESULT_FORMAT_H_
#define RERO_ANALYSIS_MODE_RESULT_FORMAT_H_

#include <string>
#include <vector>

#include "pictures/report.h"
#include "table_analysis/analyse.h"

namespace rerorev {

// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text);
// A CSV text field (a name, a message): as csv_field, and kept as text by a leading
// apostrophe where a spreadsheet would run it as a formula (=, +, -, @, tab, CR first).
std::string csv_text(const std::string& text);

// A readable report with units; nothing for a table that failed (its error goes to
// standard error).
std::string text_block(const TableResult& r);

// The CSV heading and one line per table; a failed table's line holds its error.
// With `breakdown`, each table gives one line per switch with the breakdown's columns.
// `parameters` are the sweep's parameter columns, after `table`: each line gives the
// result's value of each (empty where it has none).
// With `device` (and `breakdown`), the datasheet's columns follow the breakdown's.
std::string csv_heading(bool breakdown, const std::vector<std::string>& parameters = {},
                        bool device = false);
std::string csv_line(const TableResult& r, bool breakdown,
                     const std::vector<std::string>& parameters = {}, bool device = false);

// One JSON object per table (a failed one holds `table` and `error`), without a line end:
// indented by `indent` spaces a level, or on one line with -1. A sweep's result has
// `parameters` (numbers as numbers, the rest as strings).
std::string json_object(const TableResult& r, int indent = 2);

// The report's tables of the figures beside the losses: the power budget (or why it is
// not measured) and the load's ripple with the switch node's frequency.
std::vector<ReportTable> output_report_tables(const TableResult& r);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_RESULT_FORMAT_H_
