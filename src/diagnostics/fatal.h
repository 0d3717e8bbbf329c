// The fatal end of a run. A failed check, open or read raises a catalogue message: the
// diagnostic (the message line and the call chain of the place that raised it) is composed
// there and carried up as a RunFailure; the console shell catches it at its top, writes it
// on standard error and returns the message number as the exit status, which main
// returns; the analysis mode turns it into a message of its own. Nothing in the shared
// core ends the process.
#ifndef RERO_DIAGNOSTICS_FATAL_H_
#define RERO_DIAGNOSTICS_FATAL_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "diagnostics/text_buffer.h"

namespace rerorev {

// One field of a message template: an integer for %d / %i / %ld, a text for %s.
struct Field {
  constexpr Field(std::int64_t value) noexcept : is_text(false), number(value) {}
  constexpr Field(int value) noexcept : is_text(false), number(value) {}
  constexpr Field(std::string_view value) noexcept : is_text(true), text(value) {}
  constexpr Field(const char* value) noexcept : is_text(true), text(value) {}

  bool is_text;
  std::int64_t number = 0;
  std::string_view text;
};

// The message line of a diagnostic: severity prefix, the filled template, one line feed.
void compose_message(TextBuffer& out, int number, std::initializer_list<Field> fields) noexcept;

// What a raised catalogue message carries beyond its diagnostic: where in which file it
// happened, for the analysis mode's messages.
struct RunFailure {
  int number = 0;     // the catalogue number, the console run's exit status
  int unit = 0;       // the unit of a file message, else 0
  std::string file;   // the file's name as the diagnostic shows it
  long record = 0;    // the record (line) the read was in, counted from 1; 0 when none
  std::string value;  // the text of the value a read refused, when one was refused
};

// Composes the diagnostic of catalogue entry `number` with the call-chain block of the
// caller and throws it as a RunFailure.
[[noreturn]] void raise_fatal(int number, std::initializer_list<Field> fields);

// The file messages all read "..., unit %d, file %s".
[[noreturn]] void raise_file_error(int number, int unit, std::string_view file);
// A read's failure, with the record it was in and the value it refused.
[[noreturn]] void raise_read_error(int number, int unit, std::string_view file, long record,
                                   std::string_view value);

// The quiet stop: no diagnostic, open files finished, exit status 1 (a failed run). The
// stop may carry console lines (each ended by CR LF) that the console shell writes on
// standard output, as they are, before it ends the run.
struct QuietStop {
  std::string lines;
};
[[noreturn]] void stop_without_text();
[[noreturn]] void stop_with_lines(std::string lines);

// The diagnostic the last raise_fatal composed, message line and call chain.
std::string_view last_diagnostic() noexcept;
// The console shell's end of a raised failure: the diagnostic on standard error (or the
// capture), then end_process(number).
[[noreturn]] void end_with_diagnostic(const RunFailure& failure);
// The diagnostic of the last raised failure on standard error (or the capture).
void write_last_diagnostic();
// Composes the diagnostic of `number` (with the call chain) and writes it, without raising
// anything: the shell's answer to running out of memory.
void write_fatal(int number, std::initializer_list<Field> fields);
// What end_process does before the process ends, for a shell that returns its status from
// main: the finish hook, standard output flushed, the failing-end hook when `status` is
// not 0.
void finish_run(int status);
// Writes the diagnostic of `number` and ends the process at once (for the run's last resort,
// running out of memory).
[[noreturn]] void end_fatal(int number, std::initializer_list<Field> fields);
// Finishes the open files and ends the process with `status`.
[[noreturn]] void end_process(int status);

// Runs `body`, ending a raised failure or the quiet stop as the console shell does (for
// harnesses that expect the process to end).
template <class Body>
void end_like_console(Body&& body) {
  try {
    body();
  } catch (const RunFailure& failure) {
    end_with_diagnostic(failure);
  } catch (const QuietStop&) {
    end_process(1);
  }
}

// The analysis mode composes no call chain: its failures are messages, not diagnostics.
void set_call_chain_wanted(bool wanted) noexcept;

// Harnesses that run the program in process: diagnostics are appended to `sink` instead
// of going to standard error; nullptr goes back to standard error.
void capture_diagnostics(std::string* sink) noexcept;

// Run once by end_process before the process ends; the unit table closes its files here.
using FinishHook = void (*)() noexcept;
void set_finish_hook(FinishHook hook) noexcept;

// Run by end_process after the finish hook when the run fails (any status but 0), with the
// diagnostic written: the console run holds a console window of its own open here.
void set_failing_end_hook(FinishHook hook) noexcept;

#if defined(RERO_CATCHABLE_END)
// In the fuzzing build the end of a run is thrown, so one input's diagnostic does not end
// the fuzzer; the harness catches it where the run began.
struct ProcessEnd {
  int status;
};
#endif

}  // namespace rerorev

#endif  // RERO_DIAGNOSTICS_FATAL_H_
