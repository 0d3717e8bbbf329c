// A sweep line's results: the step it asks for out of a stepped run, and the values the
// simulator's log gives that step. The shell and the Python module's sweep share them.
#ifndef RERO_ANALYSIS_MODE_SWEEP_STEPS_H_
#define RERO_ANALYSIS_MODE_SWEEP_STEPS_H_

#include <vector>

#include "formats/sweep_file.h"
#include "table_analysis/analyse.h"

namespace rerorev {

// The result of the step a sweep line asks for, or a failed result that says why there is
// none.
std::vector<TableResult> pick_step(std::vector<TableResult> results, const SweepEntry& entry);

// The log's values for the result's step, after those it has (a name it has keeps its
// value), for a step that was analysed; a warning for a step the log gives no values: a
// line it could not read, or fewer steps than the run has.
void add_step_values(const std::vector<std::vector<Parameter>>& steps, TableResult* result);

// A warning, on the first of `results`, when the log lists more steps than the run's
// `run_steps` (0: not stepped): their values belong to no result.
void warn_extra_steps(const std::vector<std::vector<Parameter>>& steps, int run_steps,
                      std::vector<TableResult>* results);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_SWEEP_STEPS_H_
