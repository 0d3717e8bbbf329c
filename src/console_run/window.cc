// The analysis window runs from T1 to the last row. Only its start is resampled: each
// integrated quantity by a straight line through the two rows that bracket T1.
#include "console_run/locate.h"
#include "console_run/run_steps.h"

namespace rerorev {

namespace {

// C(NP1) + TFR * (C(NP1+1) - C(NP1)): the difference, its product with TFR, the sum.
// The elements are fetched in the order they are written, so their index tests are too.
double start_value(Column& column, std::int32_t np1, double tfr) {
  const double first = column(np1);
  const double next = column(np1 + 1);
  const double base = column(np1);
  return base + tfr * (next - first);
}

}  // namespace

void fix_window(RunState& s) {
  s.NPT = s.N.use();
  s.VHI = s.VDHI(s.NPT.use());
  s.FSUM1 = 0.0;
  s.FSUM2 = 0.0;
  s.FSUMT = 0.0;
  s.FSUML = 0.0;

  std::int32_t np1 = 0;
  LOCATE(s.TIM.data(), s.NPT.use(), s.T1.use(), np1, kLocateSource);
  s.NP1 = np1;

  const double t_start = s.TIM(s.NP1.use());
  const double t_next = s.TIM(s.NP1.use() + 1);
  const double t_base = s.TIM(s.NP1.use());
  s.TFR = (s.T1.use() - t_start) / (t_next - t_base);

  s.VL1 = start_value(s.VLOAD, s.NP1.use(), s.TFR.use());
  s.VS1 = start_value(s.VM, s.NP1.use(), s.TFR.use());
  s.AIS1 = start_value(s.AID1, s.NP1.use(), s.TFR.use());
  s.AIS2 = start_value(s.AID2, s.NP1.use(), s.TFR.use());
  s.AIL = start_value(s.AILOAD, s.NP1.use(), s.TFR.use());
  s.DDT = s.TIM(s.NP1.use() + 1) - s.T1.use();
}

}  // namespace rerorev
