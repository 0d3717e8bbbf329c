// One calculation, from the banner to the closing pause, in a fixed order.
#include <new>

#include "checks/catalogue.h"
#include "checks/fatal.h"
#include "console/run_steps.h"
#include "textio/output.h"
#include "textio/units.h"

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
  try {
    run_program();
  } catch (const RunFailure& failure) {
    end_with_diagnostic(failure);
  } catch (const QuietStop&) {
    return 1;
  } catch (const std::bad_alloc&) {
    // Memory ran out for a file name or a long number's text.
    end_fatal(msg::kNoMemory, {});
  }
  return 0;
}

}  // namespace rerorev
