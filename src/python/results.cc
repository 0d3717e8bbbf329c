/*
 * Turns analysis results into Python dicts, warnings and exceptions, and carries a signal's
 * exception from a waiting read back to the code that released the GIL. A dict is made by writing
 * the result as JSON text and parsing that with Python's json module, so both outputs share one
 * source. define_errors has to run before warn, which uses the category it creates. The wait check
 * sets a flag for its thread, which without_gil tests after the read and clears when it throws.
 */
#include "python/results.h"

#include "analysis_mode/result_format.h"
#include "formats/heading_text.h"
#include "formats/shown_text.h"
#include "platform/wait_check.h"

namespace py = pybind11;

namespace rerorev::python {

namespace {

// Made at import and kept for the interpreter's life, as Python's own categories are.
PyObject* g_warning = nullptr;

// Kept per thread because Python's pending exception belongs to a thread as well: another thread's
// read must not throw it.
thread_local bool t_interrupted = false;

}  // namespace

std::string python_message(std::string_view message) {
  return valid_utf8(shown_text(message, message.size()), "\\x%x");
}

std::string python_name(std::string_view name) {
  return valid_utf8(name, "\xEF\xBF\xBD");
}

void check_signals_while_waiting() {
  set_wait_check([] {
    const py::gil_scoped_acquire held;
    // Signal handlers run on Python's main thread alone; on another thread this returns 0 and the
    // read goes on waiting.
    if (PyErr_CheckSignals() == 0) return false;
    t_interrupted = true;  // the exception stays set for without_gil to raise
    return true;
  });
}

bool interrupted() noexcept {
  return t_interrupted;
}

// Clears the flag as it reports it, so that the next analysis on this thread does not start out as
// interrupted.
bool take_interruption() noexcept {
  const bool was = t_interrupted;
  t_interrupted = false;
  return was;
}

void define_errors(py::module_& module) {
  py::register_exception<Failure>(module, "Error", PyExc_ValueError);
  module.attr("Error").attr("__doc__") =
      "A table, a control file or an argument that cannot be analysed. The message is the "
      "command line's: it names the file and the place ('wave.txt:12: value 3 ...').";
  g_warning = PyErr_NewExceptionWithDoc(
      "rerorev.AnalysisWarning",
      "Figures that are plausible but suspect (time that does not increase, a reversed "
      "current probe, a breakdown without complete cycles...). Turn them into errors with "
      "warnings.simplefilter('error', rerorev.AnalysisWarning).",
      PyExc_UserWarning, nullptr);
  // A null category means Python has set an error, which is passed on and makes the import fail.
  if (g_warning == nullptr) throw py::error_already_set();
  module.attr("AnalysisWarning") = py::handle(g_warning);
}

void warn(const std::string& message) {
  if (PyErr_WarnEx(g_warning, python_message(message).c_str(), 1) != 0) {
    throw py::error_already_set();
  }
}

py::list result_dicts(const std::vector<TableResult>& results) {
  for (const TableResult& r : results) {
    for (const std::string& warning : r.warnings) warn(warning);
  }
  // A second loop, so that the warnings of later results are issued before an earlier one's
  // failure ends the call.
  for (const TableResult& r : results) {
    if (!r.ok) throw Failure(r.error);
  }
  py::object loads = py::module_::import("json").attr("loads");
  py::list dicts;
  for (const TableResult& r : results) dicts.append(loads(json_object(r)));
  return dicts;
}

py::dict result_dict(const TableResult& r) {
  return py::module_::import("json").attr("loads")(json_object(r));
}

void fail_on_warnings(TableResult* r) {
  // A result that has already failed keeps its own error. One with two warnings gets "2 warnings
  // with --strict" after its name.
  if (!r->ok || r->warnings.empty()) return;
  r->ok = false;
  r->error = result_name(*r) + ": " + std::to_string(r->warnings.size()) +
             (r->warnings.size() == 1 ? " warning" : " warnings") + " with --strict";
}

std::string without_program_name(const std::string& message) {
  const std::string prefix = "rerorev: ";
  // rfind from position 0 matches at the start alone, so the same words later in a message stay.
  return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace rerorev::python
