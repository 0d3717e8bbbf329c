/*
 * Asks isatty about the standard error descriptor; redirection to a file gives false.
 */
#include <unistd.h>

#include "platform/terminal.h"

namespace rerorev {

bool standard_error_is_terminal() noexcept {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace rerorev
