#include "cli/sweep_steps.h"

#include <algorithm>
#include <string>
#include <utility>

namespace rerorev {

// The result of the step a sweep line asks for, or a failed result that says why there is
// none.
std::vector<TableResult> pick_step(std::vector<TableResult> results, const SweepEntry& entry) {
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

// The log's values for the result's step, after the sweep file's (a name the sweep file
// gives keeps its value) for a step that was analysed; a warning when the log lists fewer
// steps than the run has.
void add_step_values(const std::vector<std::vector<Parameter>>& steps, TableResult* result) {
  if (steps.empty() || result->step <= 0 || !result->ok) return;
  if (static_cast<std::size_t>(result->step) > steps.size()) {
    result->warnings.push_back(result_name(*result) + ": the simulator's log lists " +
                               std::to_string(steps.size()) +
                               " steps: this step's values are not known");
    return;
  }
  for (const Parameter& p : steps[static_cast<std::size_t>(result->step) - 1]) {
    const bool given = std::any_of(result->parameters.begin(), result->parameters.end(),
                                   [&](const Parameter& q) { return q.name == p.name; });
    if (!given) result->parameters.push_back(p);
  }
}

}  // namespace rerorev
