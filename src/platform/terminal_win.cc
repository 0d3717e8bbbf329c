/*
 * Asks the C runtime, whose _isatty may return any nonzero value for yes.
 */
#include <io.h>

#include <cstdio>

#include "platform/terminal.h"

namespace rerorev {

bool standard_error_is_terminal() noexcept {
  return _isatty(_fileno(stderr)) != 0;
}

}  // namespace rerorev
