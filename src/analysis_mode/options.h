// The analysis mode's command line.
#ifndef RERO_ANALYSIS_MODE_OPTIONS_H_
#define RERO_ANALYSIS_MODE_OPTIONS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_mode/coss_option.h"
#include "analysis_mode/picture_files.h"
#include "analysis_mode/printer.h"
#include "table_analysis/analyse.h"

namespace rerorev {

struct Options {
  std::vector<std::string> tables;
  std::string control;  // -c: a control file in input.txt's format
  // The window, the columns, the rule, how tables are read, the deskew, the breakdown and
  // the threads, as the command line gives them (a control file fills in the rest).
  AnalysisSettings analysis;
  OutputOptions output;
  bool strict = false;
  bool list_columns = false;  // print each table's columns or traces, analyse nothing
  bool join = false;          // --join: the tables' channels make one table
  std::string edges;          // --edges FILE.csv: every turn-on and turn-off, one line each
  PictureOptions pictures;
  std::string soa;  // --soa FILE.csv: the switches' safe operating area
  CossChoice coss;  // --coss: the switches' output capacitance (analysis_mode/coss_option.h)
  // --device FILE.json, or low=FILE,high=FILE: the switches' datasheets.
  std::string device_low;
  std::string device_high;
  std::string zth;                      // --zth FILE.csv: the junction-to-case network
  std::optional<double> case_temp;      // --case-temp DEGC
  std::optional<double> heatsink_temp;  // --heatsink-temp DEGC, with --rth-cs
  std::optional<double> rth_cs;         // --rth-cs K/W
  bool conduction_given = false;        // --rds-on or --vce-sat
  std::string sweep;                    // --sweep FILE.csv: the tables and their parameters
  std::string sweep_report;             // --sweep-report FILE.html
  std::string sweep_x;                  // --sweep-x NAME: the sweep report's x axis
};

enum class ParseOutcome {
  kRun,         // analyse the tables
  kDone,        // --help or --version: `text` is what to print, status 0
  kUsageError,  // `text` is the message, status 2
};

ParseOutcome parse_options(int argc, const char* const* argv, Options* options, std::string* text);

// A time or another number on the command line: a decimal number (its exponent with e or
// E), optionally followed by an SI prefix (f p n u µ m k meg g, in any case but m and meg)
// and a unit letter s or V or A; correctly rounded. False when it is none, or when it lies
// beyond the range of a 64-bit real (then `out_of_range`, when given, is set).
bool parse_quantity(std::string_view text, double* value, bool* out_of_range = nullptr);

std::string usage_text();

// A reference level: "10" or "10%" in % of the bus voltage, "20V" in volts.
bool parse_level(std::string_view text, Level* level);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_OPTIONS_H_
