// The analysis mode's run, resolved from the command line once, before any table is read:
// the options and the settings every table shares, the work (the sweep file's lines, then
// the tables named), each table's step values from its simulator's log, the parameters'
// names, and the files the run will write, checked against its inputs.
#ifndef RERO_ANALYSIS_MODE_RUN_PLAN_H_
#define RERO_ANALYSIS_MODE_RUN_PLAN_H_

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis_mode/exit_status.h"
#include "analysis_mode/options.h"
#include "analysis_mode/picture_files.h"
#include "formats/sweep_file.h"
#include "pictures/sweep_report.h"
#include "table_analysis/analyse.h"

namespace rerorev {

struct RunPlan {
  Options options;
  AnalysisSettings settings;        // what every table shares (the control file's part read in)
  Sweep sweep;                      // the sweep file's lines, then the tables named
  std::vector<std::string> tables;  // each entry's table, in order
  // Per table, per step of a stepped run: the values its simulator's log gives.
  std::vector<std::vector<std::vector<Parameter>>> step_values;
  std::vector<std::string> parameter_names;  // the sweep file's, then the logs'
  std::vector<PicturePaths> pictures;        // per table (a stepped run's steps share one)
  SweepAxis sweep_axis;                      // --sweep-x
  std::set<std::string> taken;               // the inputs and every picture, by the file each names
  // Per table: a pipe or a FIFO that an earlier table names too is read once, by the first:
  // the later one's message; else empty.
  std::vector<std::string> read_once;
};

// Why a command line plans no run, and what is said.
struct PlanStop {
  enum class Say {
    kOutput,      // `text` on standard output: --help, --version
    kMessage,     // `text` is a message
    kUsageError,  // `text` is a usage error
  };
  ExitStatus status;
  Say say;
  std::string text;
};

// The plan of a command line, or why there is none. With --list-columns only the plan's
// options are resolved: the tables are listed, not analysed.
std::optional<PlanStop> plan_run(int argc, const char* const* argv, RunPlan* plan);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_RUN_PLAN_H_
