// One calculation, from the banner to the closing pause, in a fixed order.
#include <new>

#include "console_run/run_steps.h"
#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "textio/file_units.h"
#include "textio/output.h"

namespace rerorev {

void run_program() {
  RunState& s = run_state();
  write_list({"Welcome to Brelmont Half Bridge"});
  write_list({"  RER Orev Switching Loss Calculator "});
  write_list({"  Input control is input.txt"});
  write_list({"  Brief doc is in README_RERorev.txt"});

  read_control_file(s);
  load_table(s);
  fix_window(s);
  integrate_losses(s);
  print_report(s);

  write_list({"-->>"});
  write_list({"  Please enter again to close the program"});
  read_text_field(kConsoleInputUnit, s.REPLY, kNameWidth);
}

}  // namespace rerorev

namespace rerorev {

int run_console() {
  // The one place the console run ends: each way out gives its status here, and main
  // returns it.
  try {
    try {
      run_program();
    } catch (const QuietStop& stop) {
      write_console_lines(stop.lines);
      return 1;
    }
  } catch (const RunFailure& failure) {
    write_last_diagnostic();
    return failure.number;
  } catch (const std::bad_alloc&) {
    // Memory ran out for a file name or a long number's text.
    write_fatal(msg::kNoMemory, {});
    return msg::kNoMemory;
  }
  return 0;
}

}  // namespace rerorev
