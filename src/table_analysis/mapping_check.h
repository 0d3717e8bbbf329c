// Signs that a table's columns are mapped to the wrong quantities: figures that no
// half-bridge gives. Each is one clause for a warning that says "the columns may be mapped
// wrong" and points to --list-columns:
//   - a switching loss above 100 % of the load power;
//   - a switch loss above the load power;
//   - a drain voltage that is not a bus: not above zero, its mean below the switch node's,
//     or varying over the window by more than 20 % of its mean;
//   - a switch node that never comes within 10 % of the bus;
//   - a load voltage that swings over the window by more than its mean.
#ifndef RERO_TABLE_ANALYSIS_MAPPING_CHECK_H_
#define RERO_TABLE_ANALYSIS_MAPPING_CHECK_H_

#include <string>
#include <vector>

#include "model/loss_rules.h"
#include "model/task_list.h"
#include "model/waveforms.h"

namespace rerorev {

// The clauses, e.g. "the switching loss is 20731.3 % of the load power"; empty when
// nothing looks wrong. The rows are the window's (`place_window`). Without `drain` (a
// table that does not hold the drain voltage) the bus is not judged; a figure not
// measured (NaN) is never a clause.
std::vector<std::string> mapping_doubts(const WaveformView& w, const WindowRows& rows,
                                        const LossFigures& f, bool drain = true);

// What the clauses read of the rows: the load voltage's, the drain voltage's and the switch
// node's sums and extremes over the window's rows and the row after its end.
struct MappingRows {
  bool load_judged = false;  // false: too few rows to judge
  double load_count = 0.0;
  double load_sum = 0.0;
  double load_min = 0.0;
  double load_max = 0.0;
  bool bus_judged = false;
  double count = 0.0;
  double drain_sum = 0.0;
  double drain_min = 0.0;
  double drain_max = 0.0;
  double node_sum = 0.0;
  double node_max = 0.0;
};

// The same as passes that may run at once, the load's, the drain's and the node's, each in
// row order; once `tasks` has run, mapping_doubts(*m, ...) gives mapping_doubts' clauses.
// The columns and `m` must outlive the run.
void add_mapping_tasks(const WaveformView& w, const WindowRows& rows, bool drain, TaskList* tasks,
                       MappingRows* m);
std::vector<std::string> mapping_doubts(const MappingRows& m, const LossFigures& f, bool drain);

}  // namespace rerorev

#endif  // RERO_TABLE_ANALYSIS_MAPPING_CHECK_H_
