// The fatal end of a run: one diagnostic on standard error, then the process ends with
// the message number as its exit status. Nothing here returns to its caller.
#ifndef RERO_CHECKS_FATAL_H_
#define RERO_CHECKS_FATAL_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "checks/text_buffer.h"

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

// Writes the diagnostic of catalogue entry `number` with its call-chain block and ends the
// process with status `number`.
[[noreturn]] void raise_fatal(int number, std::initializer_list<Field> fields);

// The file messages all read "..., unit %d, file %s".
[[noreturn]] void raise_file_error(int number, int unit, std::string_view file);

// The quiet stop: nothing printed, open files finished, exit status 1 (a failed run).
[[noreturn]] void stop_without_text();

// Finishes the open files and ends the process with `status`.
[[noreturn]] void end_process(int status);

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

#endif  // RERO_CHECKS_FATAL_H_
