// One table through the analysis mode: loaded, its columns resolved, its window placed and
// integrated, with the warnings that make a plausible figure suspect.
#ifndef RERO_ANALYSIS_ANALYSE_H_
#define RERO_ANALYSIS_ANALYSE_H_

#include <optional>
#include <string>
#include <vector>

#include "analysis/columns.h"
#include "analysis/loss_rules.h"
#include "analysis/waveforms.h"

namespace rerorev {

struct AnalysisSettings {
  std::optional<double> from;  // default: the first row's time
  std::optional<double> to;    // default: the last row's time
  ColumnIndices defaults = {1, 2, 3, 4, 5, 6, 7};
  std::vector<ColumnChoice> columns;
  Rule rule = Rule::kLegacy;
  int threads = 0;  // the threads that convert a large table; 0: one per processor
};

struct TableResult {
  std::string table;  // the name as given
  bool ok = false;
  std::string error;  // when not ok: one line, naming the file and place
  std::vector<std::string> warnings;
  std::size_t rows = 0;
  ColumnIndices columns{};
  Window window;
  Rule rule = Rule::kLegacy;
  LossFigures figures;
  Waveforms waveforms;  // kept for what comes after the figures (breakdown, plots)
};

// Loads `path` and computes its figures.
TableResult analyse_table(const std::string& path, const AnalysisSettings& settings);

// The figures of waveforms already loaded (`result.table` and `waveforms` set).
void analyse_waveforms(const AnalysisSettings& settings, TableResult* result);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_ANALYSE_H_
