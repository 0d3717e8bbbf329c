// The analysis mode's options, one row each: the parser registers them from here, --help
// prints them from here, the Python module takes its keywords from here, and the tests
// hold the manual page and the reference to them. An option is a row here and its effect
// in the step of analysis_mode/options.cc that reads it.
#ifndef RERO_ANALYSIS_MODE_OPTION_TABLE_H_
#define RERO_ANALYSIS_MODE_OPTION_TABLE_H_

#include <span>
#include <string>
#include <string_view>

namespace rerorev {

enum class OptionKind {
  kFlag,    // no value
  kValue,   // exactly one value, given at most once
  kValues,  // exactly one value each time, given any number of times
};

// What an option is about, for the docs and the Python module.
enum class OptionGroup {
  kInput,      // which table, which columns, how it is read, the probes' corrections
  kWindow,     // the span analysed
  kFigures,    // the rule and the checks of the figures
  kBreakdown,  // the loss breakdown per switching cycle
  kPictures,   // the plot and the report
  kSweep,      // many tables
  kOutput,     // what standard output gets
  kProgram,    // help and version
};

struct OptionRow {
  // The parser's names, a short one first when there is one: "-c,--control".
  std::string_view names;
  // The value's name in --help ("FILE"); empty for a flag.
  std::string_view value;
  OptionKind kind;
  OptionGroup group;
  // The Python module's keyword; empty for an option of the command line only.
  std::string_view python;
  // The description as --help prints it, its lines split by '\n'. Empty: the row shares
  // the next row's description, and --help names both on one line ("--on-level L,
  // --off-level L").
  std::string_view help;
};

// Every option, in --help's order.
std::span<const OptionRow> option_rows();

// The long name with its dashes, "--control".
std::string_view long_name(const OptionRow& row);

// The row of a long name ("--control"); nullptr for none.
const OptionRow* find_option(std::string_view long_name);

const char* group_name(OptionGroup group);

// --help's lines of the options, from the rows.
std::string options_help();

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_OPTION_TABLE_H_
