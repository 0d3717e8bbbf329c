// The analysis mode's exit statuses.
#ifndef RERO_ANALYSIS_MODE_EXIT_STATUS_H_
#define RERO_ANALYSIS_MODE_EXIT_STATUS_H_

namespace rerorev {

enum ExitStatus : int {
  kExitSuccess = 0,  // every table analysed, every file asked for written
  kExitFailure = 1,  // an input, a table or one of its files failed (the others are reported)
  kExitUsage = 2,    // the command line is wrong: nothing was read or written
};

// The worse of two statuses of one run.
constexpr ExitStatus worse(ExitStatus a, ExitStatus b) {
  return a > b ? a : b;
}

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_EXIT_STATUS_H_
