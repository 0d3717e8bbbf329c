// The energies over the window. Each step adds the product of the step's mean current
// and mean voltage times its length, (i_a + i_b) * (v_a + v_b) * 0.25 * d, evaluated in
// exactly that order: a running sum with no reordering and no compensation.
#include <cmath>

#include "console_run/run_steps.h"

namespace rerorev {

void integrate_losses(RunState& s) {
  const std::int32_t next = s.NP1.use() + 1;
  // First, partial step: from the window start to row NP1 + 1.
  s.FSUM1 = s.FSUM1.use() +
            (s.AIS1.use() + s.AID1(next)) * (s.VS1.use() + s.VM(next)) * 0.25 * s.DDT.use();
  s.FSUM2 = s.FSUM2.use() + (s.AIS2.use() + s.AID2(next)) *
                                (((s.VHI.use() + s.VHI.use()) - s.VS1.use()) - s.VM(next)) * 0.25 *
                                s.DDT.use();
  s.FSUML = s.FSUML.use() +
            (s.AIL.use() + s.AILOAD(next)) * (s.VL1.use() + s.VLOAD(next)) * 0.25 * s.DDT.use();
  s.FSUMT = s.FSUMT.use() + s.DDT.use();

  // Full steps between consecutive rows up to the last row.
  for (s.IP = s.NP1.use() + 1; s.IP.use() <= s.NPT.use() - 1; s.IP = s.IP.use() + 1) {
    const std::int32_t ip = s.IP.use();
    s.DDT = s.TIM(ip + 1) - s.TIM(ip);
    s.FSUM1 = s.FSUM1.use() +
              (s.AID1(ip) + s.AID1(ip + 1)) * (s.VM(ip) + s.VM(ip + 1)) * 0.25 * s.DDT.use();
    s.FSUM2 = s.FSUM2.use() + (s.AID2(ip) + s.AID2(ip + 1)) *
                                  (((s.VHI.use() + s.VHI.use()) - s.VM(ip)) - s.VM(ip + 1)) * 0.25 *
                                  s.DDT.use();
    s.FSUML = s.FSUML.use() + (s.AILOAD(ip) + s.AILOAD(ip + 1)) * (s.VLOAD(ip) + s.VLOAD(ip + 1)) *
                                  0.25 * s.DDT.use();
    s.FSUMT = s.FSUMT.use() + s.DDT.use();
  }

  // Steps of negative power have cancelled positive ones; only now is the sign dropped.
  s.FSUM1 = std::fabs(s.FSUM1.use());
  s.FSUM2 = std::fabs(s.FSUM2.use());
  s.FSUML = std::fabs(s.FSUML.use());
}

}  // namespace rerorev
