/*
 * Ignores its arguments and returns 2 without doing any work.
 */
#include "analysis/shell.h"

namespace rerorev {

int run_analysis_mode(int, char**) {
  return 2;
}

}  // namespace rerorev
