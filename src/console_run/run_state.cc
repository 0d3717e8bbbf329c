/*
 * Holds the single state object that every phase of a run shares, and clears it so that a second
 * run in the same process does not start from the first one's data.
 */
#include "console_run/run_state.h"

#include <cstring>

namespace rerorev {

namespace {
RunState g_state;
}

RunState& run_state() {
  return g_state;
}

void reset_run_state() {
  RunState& s = g_state;
  for (Column* column : {&s.TIM, &s.VM, &s.VDHI, &s.AID1, &s.AID2, &s.VLOAD, &s.AILOAD}) {
    column->clear();
  }
  s.VAR.clear();
  std::memset(s.TBLNAME, 0, sizeof s.TBLNAME);
  std::memset(s.REPLY, 0, sizeof s.REPLY);
  // The scalars are listed by hand, so a field added to RunState must be added here or it carries
  // over into the next run.
  for (Checked<std::int32_t>* v : {&s.IUI, &s.IC_VM, &s.IC_VDHI, &s.IC_ID1, &s.IC_ID2, &s.IC_VLOAD,
                                   &s.IC_ILOAD, &s.N, &s.I, &s.NPT, &s.NP1, &s.IP}) {
    v->reset();
  }
  for (Checked<double>* v : {&s.T1, &s.VHI, &s.TFR, &s.VL1, &s.VS1, &s.AIS1, &s.AIS2, &s.AIL,
                             &s.DDT, &s.FSUM1, &s.FSUM2, &s.FSUML, &s.FSUMT}) {
    v->reset();
  }
}

}  // namespace rerorev
