// The results: the mean losses of both switches and the mean load power over the window,
// and the switch energies as a percentage of the load energy.
#include <cmath>

#include "console_run/run_steps.h"
#include "textio/output.h"

namespace rerorev {

void print_report(RunState& s) {
  write_list({"-->>"});
  write_list({"Average power loss for low side (W)=", s.FSUM1.use() / s.FSUMT.use()});
  write_list({"Average power loss for hi side (W)=", s.FSUM2.use() / s.FSUMT.use()});
  write_list({"Average load power (W)=", std::fabs(s.FSUML.use() / s.FSUMT.use())});
  write_list({"Percent switching loss=",
              (s.FSUM1.use() + s.FSUM2.use()) / std::fabs(s.FSUML.use()) * 100.0});
}

}  // namespace rerorev
