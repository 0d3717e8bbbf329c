#include "breakdown/steady_state.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "util/shortest.h"
#include "util/si_text.h"

namespace rerorev {

namespace {

// A spread in %: whole numbers from 100 up ("164"), one decimal below ("10.4"), so that a
// spread just above the limit does not read as the limit itself.
std::string percent_text(double percent) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, percent,
                                          std::chars_format::fixed, percent >= 100.0 ? 0 : 1);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

}  // namespace

SteadyState steady_state(const SwitchBreakdown& s) {
  SteadyState out;
  const std::size_t cycles = s.cycle_energies_j.size();
  if (!s.measured || !s.finite || cycles < kSteadyStateCycles) return out;
  Spread e;
  double sum = 0.0;
  for (std::size_t c = 0; c < cycles; ++c) {
    const auto& phases = s.cycle_energies_j[c];
    double cycle = 0.0;
    for (Phase p : kPhases) {
      if (p != Phase::kOff) cycle += phases[static_cast<std::size_t>(p)];
    }
    if (!std::isfinite(cycle)) return out;
    e.min = c == 0 ? cycle : std::fmin(e.min, cycle);
    e.max = c == 0 ? cycle : std::fmax(e.max, cycle);
    sum += cycle;
  }
  e.mean = sum / static_cast<double>(cycles);
  if (!std::isfinite(e.mean) || e.mean == 0.0) return out;
  const double percent = (e.max - e.min) / std::fabs(e.mean) * 100.0;
  if (!std::isfinite(percent)) return out;  // a mean too near zero for a ratio
  out.energy_j = e;
  out.spread_percent = percent;
  out.verdict = percent > kSteadyStateSpreadPercent ? SteadyState::Verdict::kUnsteady
                                                    : SteadyState::Verdict::kSteady;
  return out;
}

std::string steady_state_message(const SwitchBreakdown& s, const char* which) {
  const SteadyState state = steady_state(s);
  if (state.verdict != SteadyState::Verdict::kUnsteady) return {};
  const Spread& e = state.energy_j;
  const int exponent = si_exponent(std::fmax(std::fabs(e.min), std::fabs(e.max)));
  return std::string(which) + ": the switching and conduction energy per cycle spreads from " +
         si_text(e.min, exponent, "J") + " to " + si_text(e.max, exponent, "J") + " over " +
         std::to_string(s.cycle_energies_j.size()) + " complete cycles, " +
         percent_text(state.spread_percent) + " % of its mean of " +
         si_text(e.mean, exponent, "J") + " (a steady state stays within " +
         shortest_text(kSteadyStateSpreadPercent) +
         " %): the window may hold a start-up transient, a load step or an odd cycle";
}

}  // namespace rerorev
