#include "platform/console_wait.h"

namespace rerorev {

bool owns_console_window(const ConsoleView& view) noexcept {
  return view.attached_processes == 1 && view.input_is_console;
}

}  // namespace rerorev
