// A POSIX program runs in a terminal that outlives it: nothing to hold open.
#include "platform/console_wait.h"

namespace rerorev {

ConsoleView current_console() noexcept {
  return {0, false};
}

void wait_if_console_owned() noexcept {}

}  // namespace rerorev
