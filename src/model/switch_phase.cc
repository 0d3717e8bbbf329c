/*
 * Turns a phase into its fixed display text; a value that matches no enumerator falls out of the
 * switch and gives "?".
 */
#include "model/switch_phase.h"

namespace rerorev {

std::string_view phase_name(Phase phase) noexcept {
  switch (phase) {
    case Phase::kTurnOn:
      return "turn-on";
    case Phase::kConduction:
      return "conduction";
    case Phase::kReverseConduction:
      return "reverse conduction";
    case Phase::kTurnOff:
      return "turn-off";
    case Phase::kOff:
      return "off";
  }
  return "?";
}

}  // namespace rerorev
