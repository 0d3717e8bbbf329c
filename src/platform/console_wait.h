// Keeping a console window open at the end of a run. On Windows a program started from the
// desktop (a double-click, or a table dropped on it) gets a console window of its own that
// closes the moment the process ends, taking the last diagnostic or figures with it. Such
// a run waits for Enter before it ends; a run from a terminal or a script never does.
#ifndef RERO_PLATFORM_CONSOLE_WAIT_H_
#define RERO_PLATFORM_CONSOLE_WAIT_H_

namespace rerorev {

// What the process knows about its console.
struct ConsoleView {
  unsigned long attached_processes;  // processes attached to the console; 0 without one
  bool input_is_console;             // standard input reads the console's keyboard
};

// True when the console window belongs to this process alone (no shell or parent shares
// it) and Enter can be read from it: only then does anyone need the window held open.
bool owns_console_window(const ConsoleView& view) noexcept;

// This process's console. Outside Windows there is no window of its own: {0, false}.
ConsoleView current_console() noexcept;

// When this process owns its console window: discards keys typed before, then waits until
// a line is entered (or the input ends). Otherwise returns at once. Writes nothing. The
// console run calls it at a diagnostic end; the analysis shell may call it at any end.
void wait_if_console_owned() noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_CONSOLE_WAIT_H_
