#include "RERorev/phases.h"
#include "checks/fatal.h"
#include "checks/interrupt.h"
#include "textio/platform_file.h"

int main() {
  rerorev::platform_console_init();
  rerorev::install_interrupt_handlers();
  rerorev::run_program();
  rerorev::end_process(0);
}
