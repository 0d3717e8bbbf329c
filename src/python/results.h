// What the Python functions give back: each result as the JSON output's object (the same
// keys, the same values), warnings through Python's warnings module, failures as the
// module's Error with the command line's message.
#ifndef RERO_PYTHON_RESULTS_H_
#define RERO_PYTHON_RESULTS_H_

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "checks/fatal.h"

namespace rerorev::python {

// Raised as rerorev.Error (a ValueError): a message that names the file and the place.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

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
template <class Body>
auto without_gil(Body&& body) {
  std::string failed;
  {
    const pybind11::gil_scoped_release released;
    try {
      return body();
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
  throw Failure(failed);
}

}  // namespace rerorev::python

#endif  // RERO_PYTHON_RESULTS_H_
