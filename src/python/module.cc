// The Python module `rerorev`: the analysis mode's figures on files and on arrays, as
// dicts with the JSON output's keys and values.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/columns.h"
#include "checks/fatal.h"
#include "cli/options.h"
#include "cli/run_settings.h"
#include "cli/step_values.h"
#include "formats/formats.h"
#include "formats/sweep_file.h"
#include "formats/table_input.h"
#include "python/keywords.h"
#include "python/results.h"

namespace py = pybind11;

namespace rerorev::python {

namespace {

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The command line of `words` parsed as the program parses it.
Options parsed(const std::vector<std::string>& words) {
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& w : words) argv.push_back(w.c_str());
  Options options;
  std::string text;
  if (parse_options(static_cast<int>(argv.size()), argv.data(), &options, &text) !=
      ParseOutcome::kRun) {
    throw Failure(without_program_name(text));
  }
  return options;
}

// The options the analysis of a file and of arrays share.
void add_analysis_words(std::vector<std::string>* w, const py::object& start, const py::object& end,
                        const py::object& rule, bool breakdown, const py::object& on_level,
                        const py::object& off_level, const py::object& rds_on,
                        const py::object& vce_sat, const py::object& deskew,
                        const py::object& soa) {
  add_value(w, "start", "--from", start);
  add_value(w, "end", "--to", end);
  add_value(w, "rule", "--rule", rule);
  add_flag(w, "--breakdown", breakdown);
  add_value(w, "on_level", "--on-level", on_level);
  add_value(w, "off_level", "--off-level", off_level);
  add_conduction(w, "rds_on", "--rds-on", rds_on);
  add_conduction(w, "vce_sat", "--vce-sat", vce_sat);
  add_value(w, "deskew", "--deskew", deskew);
  add_value(w, "soa", "--soa", soa);
}

void add_read_words(std::vector<std::string>* w, const py::object& input_format,
                    const py::object& raw_plot, bool decimal_comma) {
  add_value(w, "input_format", "--input-format", input_format);
  add_value(w, "raw_plot", "--raw-plot", raw_plot);
  add_flag(w, "--decimal-comma", decimal_comma);
}

py::list analyse(const py::object& path, const py::object& control, const py::object& columns,
                 const py::object& start, const py::object& end, const py::object& rule,
                 bool breakdown, const py::object& on_level, const py::object& off_level,
                 const py::object& rds_on, const py::object& vce_sat, const py::object& deskew,
                 const py::object& soa, const py::object& input_format, const py::object& raw_plot,
                 bool decimal_comma, const py::object& threads) {
  std::vector<std::string> w = {"rerorev"};
  if (!control.is_none()) {
    w.push_back("--control");
    w.push_back(path_text("control", control));
  }
  add_columns(&w, columns);
  add_analysis_words(&w, start, end, rule, breakdown, on_level, off_level, rds_on, vce_sat, deskew,
                     soa);
  add_read_words(&w, input_format, raw_plot, decimal_comma);
  add_value(&w, "threads", "--threads", threads);
  if (!path.is_none()) {
    w.push_back("--");
    w.push_back(path_text("path", path));
  }
  Options options = parsed(w);
  AnalysisSettings settings;
  const std::vector<TableResult> results = without_gil([&] {
    std::string error;
    if (!run_settings(&options, &settings, &error)) throw Failure(error);
    const std::string& table = options.tables.front();
    // A stepped run's values from the log beside it, as the command line gives them.
    const std::vector<std::vector<Parameter>> steps = read_step_log(table);
    std::vector<TableResult> got = analyse_table(table, settings);
    int run_steps = 0;
    for (const TableResult& r : got) run_steps = std::max(run_steps, r.step);
    for (TableResult& r : got) add_step_values(steps, &r);
    warn_extra_steps(steps, run_steps, &got);
    return got;
  });
  return result_dicts(results);
}

// A masked array's masked values are no values: refused, never read as numbers.
void refuse_masked(const std::string& table, const char* key, const py::object& given) {
  const py::module_ numpy = py::module_::import("numpy");
  if (!py::isinstance(given, numpy.attr("ma").attr("MaskedArray"))) return;
  const py::object mask = numpy.attr("ma").attr("getmaskarray")(given);
  const auto masked = numpy.attr("count_nonzero")(mask).cast<std::size_t>();
  if (masked == 0) return;
  const auto first = numpy.attr("argmax")(numpy.attr("ravel")(mask)).cast<std::size_t>();
  throw Failure(table + ": " + key + " has " + std::to_string(masked) + " masked " +
                (masked == 1 ? "value" : "values") + " (the first at row " +
                std::to_string(first + 1) +
                "): fill them (numpy.ma.filled) or leave their rows out");
}

// Keeps an array that is read where it is from being resized or freed while the analysis
// runs without the GIL: numpy refuses to resize an array that a weak reference points to.
// False when `object` takes no weak reference (it is then copied).
bool hold_in_place(const py::handle& object, std::vector<py::object>* holds) {
  const py::module_ numpy = py::module_::import("numpy");
  if (!py::isinstance(object, numpy.attr("ndarray"))) return true;  // not numpy's: converted
  PyObject* reference = PyWeakref_NewRef(object.ptr(), nullptr);
  if (reference == nullptr) {
    PyErr_Clear();
    return false;
  }
  holds->push_back(py::reinterpret_steal<py::object>(reference));
  return true;
}

py::dict analyse_arrays(const py::object& time, const py::object& vm, const py::object& vdhi,
                        const py::object& id1, const py::object& id2, const py::object& vload,
                        const py::object& iload, const py::object& start, const py::object& end,
                        const py::object& rule, bool breakdown, const py::object& on_level,
                        const py::object& off_level, const py::object& rds_on,
                        const py::object& vce_sat, const py::object& deskew, const py::object& soa,
                        const py::object& name) {
  const std::string table = path_text("name", name);
  std::vector<std::string> w = {"rerorev"};
  add_analysis_words(&w, start, end, rule, breakdown, on_level, off_level, rds_on, vce_sat, deskew,
                     soa);
  w.push_back("--");
  w.push_back(table);
  Options options = parsed(w);
  // A contiguous float64 array is taken as it is; anything else is converted once here.
  const py::object* given[kQuantities] = {&time, &vm, &vdhi, &id1, &id2, &vload, &iload};
  std::vector<Array> arrays;
  std::vector<py::object> holds;  // kept until the analysis is done
  std::span<const double> spans[kQuantities];
  for (std::size_t q = 0; q < kQuantities; ++q) {
    refuse_masked(table, kQuantityKeys[q], *given[q]);
    Array a = Array::ensure(*given[q]);
    if (!a) {
      PyErr_Clear();
      throw Failure(table + ": " + kQuantityKeys[q] + " is not an array of numbers");
    }
    if (a.ndim() != 1) {
      throw Failure(table + ": " + kQuantityKeys[q] + " has " + std::to_string(a.ndim()) +
                    " dimensions: one value per row is needed");
    }
    if (!hold_in_place(*given[q], &holds) || !hold_in_place(a, &holds)) {
      a = Array::ensure(a.attr("copy")());  // cannot be held: a copy of our own
    }
    spans[q] = {a.data(), static_cast<std::size_t>(a.size())};
    arrays.push_back(std::move(a));
  }
  WaveformView view;
  view.time = spans[0];
  view.vm = spans[1];
  view.vdhi = spans[2];
  view.id1 = spans[3];
  view.id2 = spans[4];
  view.vload = spans[5];
  view.iload = spans[6];
  std::vector<TableResult> results(1);
  results[0].table = table;
  without_gil([&] {
    AnalysisSettings settings;
    std::string error;
    if (!run_settings(&options, &settings, &error)) throw Failure(error);
    results[0].columns = settings.defaults;
    analyse_view(settings, view, &results[0]);
    return 0;
  });
  return result_dicts(results)[0].cast<py::dict>();
}

// A column of values handed to numpy without a copy: the array owns the vector.
py::array_t<double> numpy_column(std::vector<double>&& values) {
  auto* owned = new std::vector<double>(std::move(values));
  py::capsule free(owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  return py::array_t<double>(static_cast<py::ssize_t>(owned->size()), owned->data(), free);
}

// The names a file's traces get as dict keys: its own, or the number where it has none;
// a name given twice gets its number after it.
std::vector<std::string> key_names(const std::vector<std::string>& names,
                                   const std::vector<std::size_t>& indexes) {
  std::vector<std::string> keys;
  for (std::size_t k : indexes) {
    std::string key = k < names.size() && !names[k].empty() ? names[k] : std::to_string(k + 1);
    for (const std::string& earlier : keys) {
      if (earlier == key) key += " (" + std::to_string(k + 1) + ")";
    }
    keys.push_back(key);
  }
  return keys;
}

struct ReadColumns {
  std::vector<std::string> keys;
  std::vector<std::vector<double>> columns;
  std::vector<std::string> warnings;
};

ReadColumns read_columns(const std::string& path, const Options& options, int step) {
  ReadColumns out;
  std::string error;
  TableInput input;  // the table is opened once, for its names and its values
  if (!open_table(path, options.analysis.read, &input, &error)) throw Failure(error);
  const TraceList& list = input.list();
  const bool text = list.format == InputFormat::kText;
  const bool chosen = !options.analysis.columns.empty();
  ColumnIndices columns{};
  if (chosen || text) {
    if (!resolve_columns(options.analysis.columns, ColumnIndices{1, 2, 3, 4, 5, 6, 7}, list.names,
                         path, &columns, &error)) {
      throw Failure(error);
    }
  }
  std::vector<std::size_t> wanted;
  if (text) {
    // The console run's table gives the seven quantities' columns.
    for (std::size_t q = 0; q < quantities_read(columns); ++q) {
      wanted.push_back(static_cast<std::size_t>(columns[q] - 1));
    }
  } else if (chosen) {
    for (std::size_t q = 0; q < quantities_read(columns); ++q) {
      const int c = columns[q];
      if (static_cast<std::size_t>(c) > list.names.size()) {
        throw Failure(path + ": column " + std::to_string(c) + " lies past the file's " +
                      std::to_string(list.names.size()) + " traces");
      }
      wanted.push_back(static_cast<std::size_t>(c - 1));
    }
  } else {
    for (std::size_t k = 0; k < list.names.size(); ++k) wanted.push_back(k);
  }
  std::vector<TraceData> data;
  if (!read_table(&input, wanted, text ? options.analysis.threads : 1, &data, &out.warnings,
                  &error)) {
    throw Failure(error);
  }
  if (text && step > 0) {
    throw Failure(path + ": no step " + std::to_string(step) + " (the file is not a stepped run)");
  }
  if (text) {
    out.keys = key_names(input.column_names(), wanted);
    out.columns = std::move(data.front().columns);
    return out;
  }
  if (data.empty()) throw Failure(path + ": the file holds no points");
  const bool stepped = input.stepped();
  if (stepped && step == 0) {
    throw Failure(path + ": a stepped run of " + std::to_string(data.size()) +
                  " steps: give step=1 to " + std::to_string(data.size()));
  }
  if (step < 0 || static_cast<std::size_t>(step) > data.size() || (step > 0 && !stepped)) {
    throw Failure(path + ": no step " + std::to_string(step) +
                  (stepped ? " (the run has " + std::to_string(data.size()) + ")"
                           : " (the file is not a stepped run)"));
  }
  out.keys = key_names(list.names, wanted);
  out.columns = std::move(data[step > 0 ? static_cast<std::size_t>(step - 1) : 0].columns);
  return out;
}

py::dict read_file(const py::object& path, const py::object& columns,
                   const py::object& input_format, const py::object& raw_plot, bool decimal_comma,
                   const py::object& step) {
  std::vector<std::string> w = {"rerorev"};
  add_columns(&w, columns);
  add_read_words(&w, input_format, raw_plot, decimal_comma);
  w.push_back("--");
  const std::string table = path_text("path", path);
  w.push_back(table);
  const Options options = parsed(w);
  int which = 0;
  if (!step.is_none()) {
    if (!py::isinstance<py::int_>(step) || py::isinstance<py::bool_>(step)) {
      throw py::type_error("step: an int expected, not " +
                           std::string(py::str(py::type::handle_of(step).attr("__name__"))));
    }
    const auto given = step.cast<long long>();
    if (given < 1 || given > 1'000'000'000) {
      throw Failure(table + ": no step " + std::to_string(given) +
                    (given < 1 ? " (steps count from 1)" : ""));
    }
    which = static_cast<int>(given);
  }
  ReadColumns got = without_gil([&] { return read_columns(table, options, which); });
  for (const std::string& warning : got.warnings) warn(warning);
  py::dict out;
  for (std::size_t k = 0; k < got.keys.size(); ++k) {
    out[py::str(python_name(got.keys[k]))] = numpy_column(std::move(got.columns[k]));
  }
  return out;
}

py::list list_columns(const py::object& path, const py::object& input_format,
                      const py::object& raw_plot, bool decimal_comma) {
  std::vector<std::string> w = {"rerorev"};
  add_read_words(&w, input_format, raw_plot, decimal_comma);
  w.push_back("--");
  const std::string table = path_text("path", path);
  w.push_back(table);
  const Options options = parsed(w);
  const TraceList list = without_gil([&] {
    TraceList got;
    std::string error;
    if (!list_traces(table, options.analysis.read, &got, &error)) throw Failure(error);
    return got;
  });
  py::list names;
  for (const std::string& n : list.names) names.append(python_name(n));
  return names;
}

}  // namespace

}  // namespace rerorev::python

PYBIND11_MODULE(rerorev, m) {
  using namespace rerorev::python;
  // Messages name files and places; the call chain belongs to the console run's diagnostics.
  rerorev::set_call_chain_wanted(false);
  m.doc() = R"doc(The switch losses of a half-bridge LLC resonant converter from waveforms.

The figures are those of the program's analysis mode (`rerorev --format json`): each
result is a dict with the keys and values of one JSON object. Files are read in every
format the program reads (its free-format tables, delimited text, ngspice and LTspice raw
files); arrays are read where they are.

  analyse(path, ...)          the figures of a file: a list of dicts, one per step
  analyse_arrays(time, ...)   the figures of seven arrays: one dict
  read(path, ...)             a file's traces: a dict of name to numpy array
  list_columns(path, ...)     a file's trace names

Failures raise rerorev.Error (a ValueError) with the program's message; figures that are
plausible but suspect give a rerorev.AnalysisWarning. The core runs without the GIL, so
several threads can analyse at once.)doc";
  define_errors(m);
  check_signals_while_waiting();  // control-C stops a read that waits on a FIFO
  const py::none none;

  m.def("analyse", &analyse, py::arg("path"), py::kw_only(), py::arg("control") = none,
        py::arg("columns") = none, py::arg("start") = none, py::arg("end") = none,
        py::arg("rule") = "trapezoid", py::arg("breakdown") = false, py::arg("on_level") = none,
        py::arg("off_level") = none, py::arg("rds_on") = none, py::arg("vce_sat") = none,
        py::arg("deskew") = none, py::arg("soa") = none, py::arg("input_format") = "auto",
        py::arg("raw_plot") = none, py::arg("decimal_comma") = false, py::arg("threads") = none,
        R"doc(The figures of one table file: a list with one dict per result (a stepped run
gives one per step), each with the keys and values of the program's JSON output.

path          the table (str or path); None takes the one `control` names
control       a control file in input.txt's format: its window start, column numbers
              and (without `path`) its table (-c)
columns       dict of quantity to column number (from 1) or trace name:
              {"vm": "V(sw)", "id1": 3}; quantities time, vm, vdhi, id1, id2, vload,
              iload (--columns)
start, end    the window, in the table's time: a number or a str such as "100u"
              (--from, --to); default the first and the last row
rule          "trapezoid" (default: the mean of the instantaneous powers) or "legacy"
              (the console run's rule) (--rule)
breakdown     add the loss breakdown per switching cycle under "breakdown" (--breakdown)
on_level, off_level
              the breakdown's reference levels: 10 (in %), "10%" or "20V"
rds_on, vce_sat
              conduction from the current: a value for both switches or
              {"low": R, "high": R} (--rds-on, --vce-sat)
deskew        the current probes' delay in seconds (--deskew)
soa           a safe operating area file (str or path): two columns, drain voltage and
              the largest forward current; a warning for each switch with rows of the
              window outside it (--soa)
input_format  "auto", "text", "delimited", "ngspice-raw" or "ltspice-raw"
raw_plot      a raw file's plot by name or number (--raw-plot)
decimal_comma delimited text with a decimal comma (--decimal-comma)
threads       threads that convert a large text table (default: one per processor)

Raises rerorev.Error with the program's message ("wave.txt:12: value 3 'n/a' is not a
number"); each warning of the JSON "warnings" list also goes to warnings.warn as a
rerorev.AnalysisWarning.)doc");

  m.def("analyse_arrays", &analyse_arrays, py::arg("time"), py::arg("vm"), py::arg("vdhi"),
        py::arg("id1"), py::arg("id2"), py::arg("vload"), py::arg("iload"), py::kw_only(),
        py::arg("start") = none, py::arg("end") = none, py::arg("rule") = "trapezoid",
        py::arg("breakdown") = false, py::arg("on_level") = none, py::arg("off_level") = none,
        py::arg("rds_on") = none, py::arg("vce_sat") = none, py::arg("deskew") = none,
        py::arg("soa") = none, py::arg("name") = "arrays",
        R"doc(The figures of seven waveforms of one length: one dict with the keys and values
of the program's JSON output ("columns" numbers the arrays 1 to 7 in this order).

time   time of each row, in seconds
vm     switch-node (mid-point) voltage: the low-side switch's voltage
vdhi   high-side drain voltage (the supply)
id1    current of the low-side switch
id2    current of the high-side switch
vload  load voltage
iload  load current

Each is a 1-D array-like of numbers; a C-contiguous float64 numpy array is read where it
is, without a copy (with `deskew`, the three currents are copied before they are shifted).
The other keywords are analyse()'s; `name` is the table's name in messages and in the
"table" key. Raises rerorev.Error; warns with rerorev.AnalysisWarning.)doc");

  m.def("read", &read_file, py::arg("path"), py::kw_only(), py::arg("columns") = none,
        py::arg("input_format") = "auto", py::arg("raw_plot") = none,
        py::arg("decimal_comma") = false, py::arg("step") = none,
        R"doc(A file's traces as a dict of name to numpy array, in the file's order, for
plotting: every trace of a raw file or of delimited text; the seven quantities' columns of
a free-format table (or, with `columns` as in analyse(), just those seven). A trace without
a name is keyed by its number (from 1). A stepped run needs `step` (from 1).
Raises rerorev.Error with the program's message.)doc");

  m.def("list_columns", &list_columns, py::arg("path"), py::kw_only(),
        py::arg("input_format") = "auto", py::arg("raw_plot") = none,
        py::arg("decimal_comma") = false,
        R"doc(A file's trace or column names, in order (the first is column 1), as
`rerorev --list-columns` prints them. Raises rerorev.Error.)doc");
}
