// The loss breakdown in the analysis mode's formats: a small table per switch in the text
// report, the per-switch columns of a CSV line, the `breakdown` object of JSON and the
// report's tables.
#ifndef RERO_CLI_BREAKDOWN_FORMAT_H_
#define RERO_CLI_BREAKDOWN_FORMAT_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "breakdown/breakdown.h"
#include "plot/report.h"

namespace rerorev {

std::string breakdown_text(const Breakdown& b);

// The columns a CSV line gets per switch, after the table's own: the heading's names,
// and one switch's fields (`switch_name` is low_side or high_side).
std::string breakdown_csv_heading();
std::string breakdown_csv_fields(const SwitchBreakdown& s, const char* switch_name);
// The same number of empty fields, for a table that failed.
std::string breakdown_csv_empty();

nlohmann::ordered_json breakdown_json(const Breakdown& b);

std::vector<ReportTable> breakdown_report_tables(const Breakdown& b);

}  // namespace rerorev

#endif  // RERO_CLI_BREAKDOWN_FORMAT_H_
