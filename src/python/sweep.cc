#include "python/sweep.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "analysis_mode/ordered_pool.h"
#include "analysis_mode/result_format.h"
#include "analysis_mode/run_plan.h"
#include "analysis_mode/sweep_steps.h"
#include "formats/sweep_file.h"
#include "platform/allocator.h"
#include "platform/processors.h"
#include "python/keywords.h"
#include "python/results.h"
#include "table_analysis/analyse.h"

namespace py = pybind11;

namespace rerorev::python {

namespace {

// The most tables analysed at once, as in the program.
constexpr std::size_t kMostWorkers = 256;

// Thrown on the caller's thread to stop the pool when Python has an exception pending (a
// callback raised, Ctrl-C): the workers finish the tables at hand, then it is raised.
struct PythonStop {};

// One line's results with its parameters, its waveforms let go; memory that runs out is
// its error.
std::vector<TableResult> line_results(const RunPlan& plan, std::size_t i,
                                      const AnalysisSettings& settings) {
  const SweepEntry& entry = plan.sweep.entries[i];
  std::vector<TableResult> results;
  try {
    if (i < plan.read_once.size() && !plan.read_once[i].empty()) {  // a stream read before
      TableResult failed;
      failed.table = entry.table;
      failed.error = plan.read_once[i];
      results = {failed};
    } else {
      results = analyse_table(entry.table, settings);
    }
  } catch (const std::bad_alloc&) {
    TableResult failed;
    failed.table = entry.table;
    failed.error = entry.table + ": not enough memory to analyse the table";
    results = {failed};
  }
  int run_steps = 0;  // the run's steps, whichever one the line asks for
  for (const TableResult& r : results) run_steps = std::max(run_steps, r.step);
  if (entry.step > 0) results = pick_step(std::move(results), entry);
  for (TableResult& r : results) {
    r.parameters = entry.parameters;
    add_step_values(plan.step_values[i], &r);
    r.waveforms = Waveforms();
  }
  warn_extra_steps(plan.step_values[i], run_steps, &results);
  return results;
}

// The Python call back on the caller's thread with the GIL; an exception it raises stops
// the sweep.
template <class Call>
void with_gil(Call&& call) {
  const py::gil_scoped_acquire held;
  try {
    call();
  } catch (py::error_already_set& e) {
    e.restore();
    throw PythonStop{};
  }
  if (PyErr_CheckSignals() != 0) throw PythonStop{};
}

}  // namespace

py::object analyse_many(const py::object& tables, const py::kwargs& given) {
  std::vector<std::string> w = {"rerorev"};
  add_keywords(&w, "analyse_many", kOnSweeps, given);
  w.push_back("--");
  std::size_t given_tables = 0;
  if (!tables.is_none()) {
    if (py::isinstance<py::str>(tables) || py::hasattr(tables, "__fspath__")) {
      throw py::type_error("tables: a list of tables expected, not one (analyse() takes one)");
    }
    for (const py::handle t : py::iter(tables)) {
      w.push_back(path_text("tables", t));
      ++given_tables;
    }
  }
  // No table, no sweep and no control file is an empty sweep, not a usage error.
  const bool nothing = !tables.is_none() && given_tables == 0 && !given.contains("sweep") &&
                       !given.contains("control");
  const bool as_frame = flag_value(given, "as_frame");
  const py::object progress = given.contains("progress")
                                  ? py::reinterpret_borrow<py::object>(given["progress"])
                                  : py::object(py::none());
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) {
    throw py::type_error("progress: a callable expected, not " +
                         std::string(py::str(py::type::handle_of(progress).attr("__name__"))));
  }
  py::list out;
  std::vector<std::string> parameter_names;
  bool breakdown = false;
  if (!nothing) {
    // The program's own plan of the run: the sweep file, the control file, the logs' step
    // values, the parameters' names.
    std::vector<const char*> argv;
    argv.reserve(w.size());
    for (const std::string& word : w) argv.push_back(word.c_str());
    RunPlan plan;
    const std::optional<PlanStop> stop =
        without_gil([&] { return plan_run(static_cast<int>(argv.size()), argv.data(), &plan); });
    if (stop) throw Failure(without_program_name(stop->text));
    apply_own_keywords(given, &plan.settings);
    breakdown = plan.settings.breakdown.has_value();
    parameter_names = plan.parameter_names;
    bool stopped = false;
    without_gil([&] {
      const AnalysisSettings& settings = plan.settings;
      const std::size_t count = plan.sweep.entries.size();
      std::vector<std::vector<TableResult>> done(count);
      const int total_threads = settings.threads > 0 ? settings.threads : available_processors();
      const int workers = static_cast<int>(
          std::min<std::size_t>({static_cast<std::size_t>(total_threads), count, kMostWorkers}));
      if (count > 1) keep_table_sized_blocks();  // one table's blocks serve the next's
      auto analyse = [&](std::size_t i, int threads) {
        AnalysisSettings mine = settings;
        mine.threads = threads;
        done[i] = line_results(plan, i, mine);
      };
      auto emit = [&](std::size_t i) {
        with_gil([&] {
          for (TableResult& r : done[i]) {
            if (plan.options.strict) fail_on_warnings(&r);
            for (const std::string& warning : r.warnings) warn(warning);
            out.append(result_dict(r));
          }
        });
        done[i].clear();
      };
      auto show = [&](const PoolProgress& now) {
        if (progress.is_none()) return;
        with_gil([&] { progress(now.done, now.total, py::str(plan.tables[now.current])); });
      };
      try {
        run_in_order(count, workers, total_threads, 4 * static_cast<std::size_t>(workers), analyse,
                     emit, show);
      } catch (const PythonStop&) {
        stopped = true;
      }
      return 0;
    });
    if (stopped) throw py::error_already_set();
  }
  if (!as_frame) return out;
  py::list names;
  for (const std::string& n : parameter_names) names.append(n);
  return py::module_::import("rerorev.frames")
      .attr("frame")(out, py::arg("parameters") = names, py::arg("breakdown") = breakdown);
}

}  // namespace rerorev::python
