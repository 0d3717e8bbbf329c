#include "analysis_mode/shell.h"
#include "console_run/run_steps.h"
#include "diagnostics/fatal.h"
#include "diagnostics/interrupt.h"
#include "platform/console_wait.h"
#include "platform/platform_file.h"

int main(int argc, char** argv) {
  rerorev::platform_console_init();
  if (argc > 1) {
    // A table dropped on the program: its console window would close with the figures.
    const int status = rerorev::run_analysis_mode(argc, argv);
    rerorev::wait_if_console_owned();
    return status;
  }
  rerorev::install_interrupt_handlers();
  // Started from the desktop, the console window would close with the diagnostic in it.
  rerorev::set_failing_end_hook(rerorev::wait_if_console_owned);
  const int status = rerorev::run_console();
  rerorev::finish_run(status);
  return status;
}
