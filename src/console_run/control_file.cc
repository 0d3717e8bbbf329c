// The control file input.txt, connected as unit 81: the table's name, the window start T1
// and the six column indices.
#include "console_run/run_steps.h"
#include "textio/control_values.h"
#include "textio/file_units.h"

namespace rerorev {

void read_control_file(RunState& s) {
  s.IUI = kControlUnit;
  open_or_create(s.IUI.use(), "input.txt", 9);
  read_control_values(
      s.IUI.use(), {s.TBLNAME,
                    kNameWidth,
                    &s.T1.target(),
                    {&s.IC_VM.target(), &s.IC_VDHI.target(), &s.IC_ID1.target(), &s.IC_ID2.target(),
                     &s.IC_VLOAD.target(), &s.IC_ILOAD.target()}});
  close_unit(s.IUI.use());
}

}  // namespace rerorev
