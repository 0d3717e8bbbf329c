// The phases of one run, called once each by the driver in this order. None returns an
// error: a failure anywhere ends the run with its diagnostic.
#ifndef RERO_CONSOLE_RUN_RUN_STEPS_H_
#define RERO_CONSOLE_RUN_RUN_STEPS_H_

#include "console_run/run_state.h"

namespace rerorev {

inline constexpr int kLocateSource = 991;

// input.txt: the table's name, the window start T1 and the six column indices.
void read_control_file(RunState& s);
// The waveform table into the seven columns; N counts the complete rows.
void load_table(RunState& s);
// The window from T1 to the last row: NPT, VHI, NP1, the start values and the first DDT.
void fix_window(RunState& s);
// The energies of both switches and of the load, and the window's duration.
void integrate_losses(RunState& s);
// The "-->>" line and the four result lines.
void print_report(RunState& s);

// The whole run, from the banner to the closing pause.
void run_program();

// The console shell: the whole run, with a raised failure written as its diagnostic and a
// quiet stop's lines on standard output. Returns the exit status: 0, 1 for the quiet stop,
// the message number for a diagnostic. Nothing here ends the process.
int run_console();

}  // namespace rerorev

#endif  // RERO_CONSOLE_RUN_RUN_STEPS_H_
