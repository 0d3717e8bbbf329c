#include <new>

#include "RERorev/phases.h"
#include "checks/catalogue.h"
#include "checks/console_wait.h"
#include "checks/fatal.h"
#include "checks/interrupt.h"
#include "textio/platform_file.h"

int main() {
  rerorev::platform_console_init();
  rerorev::install_interrupt_handlers();
  // Started from the desktop, the console window would close with the diagnostic in it.
  rerorev::set_failing_end_hook(rerorev::wait_if_console_owned);
  try {
    rerorev::run_program();
  } catch (const std::bad_alloc&) {
    // Memory ran out for a file name or a long number's text.
    rerorev::raise_fatal(rerorev::msg::kNoMemory, {});
  }
  rerorev::end_process(0);
}
