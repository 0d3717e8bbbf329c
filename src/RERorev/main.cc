#include "RERorev/phases.h"
#include "analysis/shell.h"
#include "checks/fatal.h"
#include "checks/interrupt.h"
#include "textio/platform_file.h"

int main(int argc, char** argv) {
  rerorev::platform_console_init();
  if (argc > 1) return rerorev::run_analysis_mode(argc, argv);
  rerorev::install_interrupt_handlers();
  rerorev::end_process(rerorev::run_console());
}
