// The reaction to console interrupts (control-C, control-Break, a closed console): the
// message 200 diagnostic with its call-chain block, then the end of the process with
// the event's status. The diagnostic is prepared here, before any event can arrive. An
// event that is ignored when the run starts stays ignored.
#ifndef RERO_DIAGNOSTICS_INTERRUPT_H_
#define RERO_DIAGNOSTICS_INTERRUPT_H_

namespace rerorev {

// Exit statuses of an interrupted run. Control-C follows the convention for an
// interrupted command (128 + 2); control-Break and a closed console keep 1 and 2.
inline constexpr int kStatusControlC = 130;
inline constexpr int kStatusControlBreak = 1;
inline constexpr int kStatusWindowClose = 2;

void install_interrupt_handlers() noexcept;

}  // namespace rerorev

#endif  // RERO_DIAGNOSTICS_INTERRUPT_H_
