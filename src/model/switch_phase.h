// The phases of a switch's switching cycle and the stretches of time a switch spends in
// each: what the breakdown measures and the plot shades.
#ifndef RERO_MODEL_SWITCH_PHASE_H_
#define RERO_MODEL_SWITCH_PHASE_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace rerorev {

// The five are disjoint and make up the whole cycle.
enum class Phase {
  kTurnOn,
  kConduction,         // on, i >= 0
  kReverseConduction,  // on, i < 0
  kTurnOff,
  kOff,
};
inline constexpr std::size_t kPhaseCount = 5;
inline constexpr std::array<Phase, kPhaseCount> kPhases = {
    Phase::kTurnOn, Phase::kConduction, Phase::kReverseConduction, Phase::kTurnOff, Phase::kOff};

// "turn-on", "conduction", "reverse conduction", "turn-off", "off".
std::string_view phase_name(Phase phase) noexcept;

// A stretch of time in one phase, in the table's time. Adjacent stretches of the same
// phase are merged.
struct PhaseInterval {
  double start = 0.0;
  double end = 0.0;
  Phase phase = Phase::kOff;
};

}  // namespace rerorev

#endif  // RERO_MODEL_SWITCH_PHASE_H_
