// How a run's results reach standard output: a printer per format, fed the results in
// order. Each call returns the bytes to write; the shell writes them and nothing else.
#ifndef RERO_ANALYSIS_MODE_PRINTER_H_
#define RERO_ANALYSIS_MODE_PRINTER_H_

#include <memory>
#include <string>
#include <vector>

#include "table_analysis/analyse.h"

namespace rerorev {

enum class OutputFormat {
  kText,
  kCsv,
  kJson,       // one array of objects
  kJsonLines,  // one object per line, no array: the outputs of split runs concatenate
};

struct OutputOptions {
  OutputFormat format = OutputFormat::kText;  // --format
  bool header = true;                         // CSV's heading line; --no-header leaves it out
};

class ResultPrinter {
 public:
  virtual ~ResultPrinter() = default;
  // Before the first result (a heading, an opening bracket), even when none follows.
  virtual std::string begin() = 0;
  // One result, ok or failed, in the order the tables were given.
  virtual std::string result(const TableResult& r) = 0;
  // After the last result.
  virtual std::string end() = 0;
};

// `breakdown`: the run computes breakdowns, so CSV has their columns. `parameters`: a
// sweep's parameter names, CSV's columns after `table`. `device`: the run has datasheets,
// so CSV has their columns too (with `breakdown`).
std::unique_ptr<ResultPrinter> make_printer(const OutputOptions& options, bool breakdown,
                                            const std::vector<std::string>& parameters = {},
                                            bool device = false);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_PRINTER_H_
