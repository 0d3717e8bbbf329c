// The analysis mode's shell: the command line, the tables, the figures in the chosen
// format, messages on standard error. Started with any argument.
#ifndef RERO_ANALYSIS_MODE_SHELL_H_
#define RERO_ANALYSIS_MODE_SHELL_H_

namespace rerorev {

// Returns the exit status (analysis_mode/exit_status.h): 0 when every table was analysed, 1 when an
// input or a table failed, 2 for a usage error.
int run_analysis_mode(int argc, char** argv);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_SHELL_H_
