// What the Python functions give back: each result as the JSON output's object (the same
// keys, the same values), warnings through Python's warnings module, failures as the
// module's Error with the command line's message.
#ifndef RERO_PYTHON_RESULTS_H_
#define RERO_PYTHON_RESULTS_H_

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "diagnostics/fatal.h"
#include "table_analysis/analyse.h"

namespace rerorev::python {

// A message as Python takes it: UTF-8 whatever bytes a file or a name put into it (a byte
// that is not is shown as \xNN, and so is a control character), so that no message is
// lost to decoding or cut short.
std::string python_message(std::string_view message);

// A name (a trace's, a table's) as a Python str: a byte that is not UTF-8 becomes U+FFFD,
// as in the JSON output.
std::string python_name(std::string_view name);

// Raised as rerorev.Error (a ValueError): a message that names the file and the place.
struct Failure : std::runtime_error {
  explicit Failure(const std::string& message) : std::runtime_error(python_message(message)) {}
};

// Asks Python, every 100 ms that a read waits on a FIFO or a pipe, whether a signal
// (control-C) is to be answered: the read is then given up and the signal's exception
// raised (without_gil throws it).
void check_signals_while_waiting();

// Adds Error and AnalysisWarning (a UserWarning) to the module.
void define_errors(pybind11::module_& module);

// Warns with AnalysisWarning; the warnings filter may turn it into an exception.
void warn(const std::string& message);

// Each result's warnings as AnalysisWarning (which the warnings filter may turn into an
// exception), then Failure for the first result that failed; else one dict per result.
pybind11::list result_dicts(const std::vector<TableResult>& results);

// --strict: a result with warnings fails, with the program's message.
void fail_on_warnings(TableResult* result);

// One result as the JSON output's object, warnings and failure included.
pybind11::dict result_dict(const TableResult& result);

// A usage message of the command line without the program's name in front.
std::string without_program_name(const std::string& message);

// Runs the analysis `body` without the GIL; a reader's raised failure or a lack of memory
// becomes a Failure.
// Whether a signal's exception is pending on this thread (the wait check gave a read up),
// and the same while it is cleared.
bool interrupted() noexcept;
bool take_interruption() noexcept;

template <class Body>
auto without_gil(Body&& body) {
  std::string failed;
  {
    const pybind11::gil_scoped_release released;
    try {
      if constexpr (std::is_void_v<decltype(body())>) {
        body();
        if (!interrupted()) return;
      } else {
        auto result = body();
        if (!interrupted()) return result;
      }
    } catch (const std::bad_alloc&) {
      failed = "out of memory";
    } catch (const RunFailure& f) {
      failed = f.file + (f.record > 0 ? ":" + std::to_string(f.record) : std::string()) +
               ": the read failed (message " + std::to_string(f.number) + ")";
    } catch (const QuietStop&) {
      failed = "the analysis stopped";
    } catch (const std::exception& e) {
      failed = e.what();
    }
  }
  if (take_interruption()) throw pybind11::error_already_set();  // KeyboardInterrupt
  throw Failure(failed);
}

}  // namespace rerorev::python

#endif  // RERO_PYTHON_RESULTS_H_
