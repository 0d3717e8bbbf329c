/*
 * Composes the text of a fatal message into a buffer of the current thread, then either throws,
 * leaving the end of the run to whoever catches, or writes the text and ends the process.
 * Composing and writing share only that buffer: a write puts out what the same thread composed
 * last, so it belongs on the thread that raised the failure, before another one is composed there.
 * The hooks and the capture sink are process-wide pointers, where null means none.
 */
#include "diagnostics/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "diagnostics/call_chain.h"
#include "diagnostics/catalogue.h"

namespace rerorev {

namespace {

FinishHook g_finish_hook = nullptr;
FinishHook g_failing_end_hook = nullptr;
std::string* g_diagnostic_capture = nullptr;

// Message and call chain together; a full path is at most 256 characters and the
// chain has a bounded number of rows, so this always holds the whole block. One per
// thread: readers on several threads (a large table's, or several tables' at once) each
// compose the diagnostic of their own failure.
constexpr std::size_t kDiagnosticCapacity = 32768;
thread_local char g_diagnostic[kDiagnosticCapacity];
thread_local std::size_t g_diagnostic_size = 0;
bool g_call_chain_wanted = true;

// Fields are consumed in order, and the field's own kind, not the conversion letter, decides how
// it is printed. A conversion with no field left prints nothing, and a '%' that starts no known
// conversion is copied as it stands.
void append_template(TextBuffer& out, const char* text, std::initializer_list<Field> fields) {
  const Field* next = fields.begin();
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') {
      out.append(*p);
      continue;
    }
    const char* conversion = p + 1;
    if (*conversion == 'l') ++conversion;
    if (*conversion != 's' && *conversion != 'd' && *conversion != 'i') {
      out.append(*p);
      continue;
    }
    if (next != fields.end()) {
      if (next->is_text) {
        out.append(next->text);
      } else {
        out.append_int(next->number);
      }
      ++next;
    }
    // Leaves p on the conversion letter; the loop's own step then moves past it, so "%ld"
    // disappears whole.
    p = conversion;
  }
}

}  // namespace

// A number without a catalogue entry still gives a complete line: the severe prefix, the number
// and an empty text.
void compose_message(TextBuffer& out, int number, std::initializer_list<Field> fields) noexcept {
  const CatalogueEntry* entry = find_message(number);
  Severity severity = entry != nullptr ? entry->severity : Severity::kSevere;
  out.append(severity == Severity::kError ? "forrtl: error (" : "forrtl: severe (");
  out.append_int(number);
  out.append("): ");
  if (entry != nullptr) append_template(out, entry->text, fields);
  out.append('\n');
}

namespace {

void compose_diagnostic(int number, std::initializer_list<Field> fields) noexcept {
  TextBuffer out(g_diagnostic, kDiagnosticCapacity);
  compose_message(out, number, fields);
  if (g_call_chain_wanted) append_call_chain(out);
  g_diagnostic_size = out.size();
}

void write_diagnostic() {
  // Output the program has already printed goes out first, so it precedes the diagnostic where
  // both streams share a terminal.
  std::fflush(stdout);
  if (g_diagnostic_capture != nullptr) {
    g_diagnostic_capture->append(g_diagnostic, g_diagnostic_size);
  } else {
    std::fwrite(g_diagnostic, 1, g_diagnostic_size, stderr);
    std::fflush(stderr);
  }
}

}  // namespace

// The diagnostic has to be composed before the throw: unwinding would remove the frames that the
// call chain is to show.
void raise_fatal(int number, std::initializer_list<Field> fields) {
  compose_diagnostic(number, fields);
  RunFailure failure;
  failure.number = number;
  throw failure;
}

void raise_file_error(int number, int unit, std::string_view file) {
  compose_diagnostic(number, {unit, file});
  RunFailure failure;
  failure.number = number;
  failure.unit = unit;
  failure.file = std::string(file);
  throw failure;
}

// The record and the refused value travel only in the RunFailure; the message itself shows just
// unit and file.
void raise_read_error(int number, int unit, std::string_view file, long record,
                      std::string_view value) {
  compose_diagnostic(number, {unit, file});
  RunFailure failure;
  failure.number = number;
  failure.unit = unit;
  failure.file = std::string(file);
  failure.record = record;
  failure.value = std::string(value);
  throw failure;
}

// The view points into this thread's buffer, so the next diagnostic composed on the thread changes
// what it shows.
std::string_view last_diagnostic() noexcept {
  return {g_diagnostic, g_diagnostic_size};
}

void write_last_diagnostic() {
  write_diagnostic();
}

void write_fatal(int number, std::initializer_list<Field> fields) {
  compose_diagnostic(number, fields);
  write_diagnostic();
}

void end_with_diagnostic(const RunFailure& failure) {
  write_diagnostic();
  end_process(failure.number);
}

void end_fatal(int number, std::initializer_list<Field> fields) {
  compose_diagnostic(number, fields);
  write_diagnostic();
  end_process(number);
}

void set_call_chain_wanted(bool wanted) noexcept {
  g_call_chain_wanted = wanted;
}

// The pointer is kept without ownership: the string must live until the capture is switched back
// with nullptr.
void capture_diagnostics(std::string* sink) noexcept {
  g_diagnostic_capture = sink;
}

void stop_without_text() {
  throw QuietStop{};
}

void stop_with_lines(std::string lines) {
  throw QuietStop{std::move(lines)};
}

void set_finish_hook(FinishHook hook) noexcept {
  g_finish_hook = hook;
}

void set_failing_end_hook(FinishHook hook) noexcept {
  g_failing_end_hook = hook;
}

// The hooks are not cleared after they run. A shell that calls this must return its status rather
// than go on to end_process, or they would run twice.
void finish_run(int status) {
  if (g_finish_hook != nullptr) g_finish_hook();
  std::fflush(stdout);
  if (status != 0 && g_failing_end_hook != nullptr) g_failing_end_hook();
}

void end_process(int status) {
  finish_run(status);
#if defined(RERO_CATCHABLE_END)
  throw ProcessEnd{status};
#else
  std::exit(status);
#endif
}

}  // namespace rerorev
