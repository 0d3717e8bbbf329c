// The settings of one run of the analysis mode, from its command line and the control
// file that command line names. The shell and the Python module both start here.
#ifndef RERO_ANALYSIS_MODE_RUN_SETTINGS_H_
#define RERO_ANALYSIS_MODE_RUN_SETTINGS_H_

#include <string>

#include "analysis_mode/options.h"
#include "table_analysis/analyse.h"

namespace rerorev {

// The analysis settings of `options`, with a control file's window start (unless --from
// gives one) and column numbers; when neither a TABLE nor a sweep file is given, the control file's
// table is added to options->tables (relative to the control file's folder). The --soa file is
// read here, once, into settings->soa and options->pictures.soa. False with a message that names
// the control file or the --soa file. Safe to call from several threads at once.
// `status` (when given) is the exit status the failure calls for: 2 for a device file or a
// thermal network file that cannot be used (the datasheet's data are the run's settings),
// else 1.
bool run_settings(Options* options, AnalysisSettings* settings, std::string* error,
                  int* status = nullptr);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_RUN_SETTINGS_H_
