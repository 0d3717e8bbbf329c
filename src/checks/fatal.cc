/*
 * Builds the text of one diagnostic and ends the run with it. raise_fatal fills a static buffer
 * with the message line and the call chain, sends it to standard error or to the capture string,
 * and hands over to end_process, which runs the hooks and ends with the status.
 */
#include "checks/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "checks/call_chain.h"
#include "checks/catalogue.h"

namespace rerorev {

namespace {

FinishHook g_finish_hook = nullptr;
FinishHook g_failing_end_hook = nullptr;
std::string* g_diagnostic_capture = nullptr;

// Message and call chain together; a full path is at most 256 characters and the
// chain has a bounded number of rows, so this always holds the whole block.
constexpr std::size_t kDiagnosticCapacity = 32768;
char g_diagnostic[kDiagnosticCapacity];

void append_template(TextBuffer& out, const char* text, std::initializer_list<Field> fields) {
  // Fields are used up in order, one per conversion. A conversion with no field left prints
  // nothing, and a percent sign before another character stays as text. With fields 5 and a.dat,
  // "unit %d, file %s" becomes "unit 5, file a.dat".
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
    p = conversion;
  }
}

}  // namespace

void compose_message(TextBuffer& out, int number, std::initializer_list<Field> fields) noexcept {
  const CatalogueEntry* entry = find_message(number);
  // A number without a catalogue entry still gets its line: severe, with nothing after the colon.
  Severity severity = entry != nullptr ? entry->severity : Severity::kSevere;
  out.append(severity == Severity::kError ? "forrtl: error (" : "forrtl: severe (");
  out.append_int(number);
  out.append("): ");
  if (entry != nullptr) append_template(out, entry->text, fields);
  out.append('\n');
}

void raise_fatal(int number, std::initializer_list<Field> fields) {
  TextBuffer out(g_diagnostic, kDiagnosticCapacity);
  compose_message(out, number, fields);
  append_call_chain(out);
  // Flushed before the diagnostic is written, so that on a shared terminal the run's results
  // appear ahead of it.
  std::fflush(stdout);
  if (g_diagnostic_capture != nullptr) {
    g_diagnostic_capture->append(out.view());
  } else {
    std::fwrite(out.view().data(), 1, out.size(), stderr);
    std::fflush(stderr);
  }
  end_process(number);
}

void raise_file_error(int number, int unit, std::string_view file) {
  raise_fatal(number, {unit, file});
}

void capture_diagnostics(std::string* sink) noexcept {
  g_diagnostic_capture = sink;
}

void stop_without_text() {
  end_process(1);
}

void set_finish_hook(FinishHook hook) noexcept {
  g_finish_hook = hook;
}

void set_failing_end_hook(FinishHook hook) noexcept {
  g_failing_end_hook = hook;
}

void end_process(int status) {
  // Comes before the flush, so text the hook leaves in stdout's buffer still goes out.
  if (g_finish_hook != nullptr) g_finish_hook();
  std::fflush(stdout);
  if (status != 0 && g_failing_end_hook != nullptr) g_failing_end_hook();
#if defined(RERO_CATCHABLE_END)
  throw ProcessEnd{status};
#else
  std::exit(status);
#endif
}

}  // namespace rerorev
