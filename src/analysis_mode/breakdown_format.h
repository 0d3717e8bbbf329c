// The loss breakdown in the analysis mode's formats: a small table per switch in the text
// report, the per-switch columns of a CSV line, the `breakdown` object of JSON and the
// report's tables. Text and the report give energies, powers and currents with SI prefixes
// and four significant digits and say the span the breakdown covers; a figure that was
// not measured is words in text, an empty field in CSV and null in JSON.
#ifndef RERO_ANALYSIS_MODE_BREAKDOWN_FORMAT_H_
#define RERO_ANALYSIS_MODE_BREAKDOWN_FORMAT_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "breakdown/breakdown.h"
#include "pictures/report.h"

namespace rerorev {

std::string breakdown_text(const Breakdown& b);

// The columns a CSV line gets per switch, after the table's own: the heading's names,
// and one switch's fields (`switch_name` is low_side or high_side).
std::string breakdown_csv_heading();
std::string breakdown_csv_fields(const SwitchBreakdown& s, const char* switch_name);
// The same number of empty fields, for a table that failed.
std::string breakdown_csv_empty();
// With a device (--device, --zth): the datasheet's columns after the breakdown's, the
// junction temperature and the switching energies against the datasheet's.
std::string device_csv_heading();
std::string device_csv_fields(const SwitchBreakdown& s);
std::string device_csv_empty();
// The timing columns after them, the table's on each switch's line: the node transitions
// and, with the gates, the dead times (each mean, min, max).
std::string breakdown_timing_csv_heading();
std::string breakdown_timing_csv_fields(const Breakdown& b);
std::string breakdown_timing_csv_empty();

nlohmann::ordered_json breakdown_json(const Breakdown& b);

std::vector<ReportTable> breakdown_report_tables(const Breakdown& b);
// The report's settings of the breakdown: the bus, the levels, the node transitions and
// each switch's span.
std::vector<ReportSetting> breakdown_report_settings(const Breakdown& b);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_BREAKDOWN_FORMAT_H_
