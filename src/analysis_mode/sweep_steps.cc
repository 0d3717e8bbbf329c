/*
 * Matches the steps of a stepped run with what a sweep line asks for and with the values the
 * simulator's log lists for each step. A worker first narrows a table's results to the wanted
 * step, then checks the log's length against the run's own step count, taken before that
 * narrowing, and last adds each result's values. Mismatches become warnings on a result, while a
 * missing step becomes a failed result.
 */
#include "analysis_mode/sweep_steps.h"

#include <algorithm>
#include <string>
#include <utility>

namespace rerorev {

// The result of the step a sweep line asks for, or a failed result that says why there is
// none.
std::vector<TableResult> pick_step(std::vector<TableResult> results, const SweepEntry& entry) {
  // A lone failure without a step number concerns the whole table, so its own error is kept.
  if (results.size() == 1 && !results[0].ok && results[0].step == 0) return results;
  for (TableResult& r : results) {
    if (r.step == entry.step) return {std::move(r)};
  }
  TableResult failed;
  failed.table = entry.table;
  failed.step = entry.step;
  const bool stepped = !results.empty() && results[0].step > 0;
  failed.error = entry.table + ": step " + std::to_string(entry.step) +
                 (stepped ? " is not in the run (it has " + std::to_string(results.size()) +
                                (results.size() == 1 ? " step)" : " steps)")
                          : " asked for, but the file is not a stepped run");
  return {failed};
}

void add_step_values(const std::vector<std::vector<Parameter>>& steps, TableResult* result) {
  if (steps.empty() || result->step <= 0 || !result->ok) return;
  const auto step = static_cast<std::size_t>(result->step);
  // Steps count from 1: step 3 reads steps[2] and needs at least three entries.
  if (step > steps.size()) {
    result->warnings.push_back(
        result_name(*result) + ": the simulator's log lists " + std::to_string(steps.size()) +
        (steps.size() == 1 ? " step" : " steps") + ": this step's values are not known");
    return;
  }
  if (steps[step - 1].empty()) {
    result->warnings.push_back(result_name(*result) + ": the simulator's log line of step " +
                               std::to_string(step) +
                               " holds no NAME=VALUE pairs: this step's values are not known");
    return;
  }
  for (const Parameter& p : steps[step - 1]) {
    // A parameter the result already has, such as one from the sweep line, wins over the log's
    // value of the same name.
    const bool given = std::any_of(result->parameters.begin(), result->parameters.end(),
                                   [&](const Parameter& q) { return q.name == p.name; });
    if (!given) result->parameters.push_back(p);
  }
}

void warn_extra_steps(const std::vector<std::vector<Parameter>>& steps, int run_steps,
                      std::vector<TableResult>* results) {
  if (steps.empty() || results->empty() || !results->front().ok) return;
  // With 5 steps in the log and 3 in the run, the warning names step 4 on; it goes to the first
  // result alone, so it is not repeated per step.
  if (steps.size() <= static_cast<std::size_t>(run_steps)) return;
  TableResult& first = results->front();
  first.warnings.push_back(
      first.table + ": the simulator's log lists " + std::to_string(steps.size()) + " steps, " +
      (run_steps == 0 ? std::string("but the run is not stepped")
                      : "the run " + std::to_string(run_steps)) +
      ": the log's values from step " + std::to_string(run_steps + 1) + " on belong to no result");
}

}  // namespace rerorev
