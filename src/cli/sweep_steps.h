// A sweep line's results: the step it asks for out of a stepped run, and the values the
// simulator's log gives that step. The shell and the Python module's sweep share them.
#ifndef RERO_CLI_SWEEP_STEPS_H_
#define RERO_CLI_SWEEP_STEPS_H_

#include <vector>

#include "analysis/analyse.h"
#include "formats/sweep_file.h"

namespace rerorev {

// The result of the step a sweep line asks for, or a failed result that says why there is
// none.
std::vector<TableResult> pick_step(std::vector<TableResult> results, const SweepEntry& entry);

// The log's values for the result's step, after the sweep file's (a name the sweep file
// gives keeps its value) for a step that was analysed; a warning when the log lists fewer
// steps than the run has.
void add_step_values(const std::vector<std::vector<Parameter>>& steps, TableResult* result);

}  // namespace rerorev

#endif  // RERO_CLI_SWEEP_STEPS_H_
