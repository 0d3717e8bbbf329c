// The compiled core of the Python package `rerorev` (rerorev._rerorev): the analysis
// mode's figures on files, on arrays and on sweeps, as dicts with the JSON output's keys
// and values; the package's __init__.py gives them their public names.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis_mode/option_table.h"
#include "analysis_mode/options.h"
#include "analysis_mode/result_format.h"
#include "analysis_mode/run_settings.h"
#include "analysis_mode/sweep_steps.h"
#include "diagnostics/fatal.h"
#include "formats/formats.h"
#include "formats/signal_unit.h"
#include "formats/sweep_file.h"
#include "formats/table_input.h"
#include "model/quantities.h"
#include "python/keywords.h"
#include "python/results.h"
#include "python/sweep.h"
#include "table_analysis/analyse.h"
#include "table_analysis/columns.h"
#include "table_analysis/joined.h"
#include "util/shortest.h"

namespace py = pybind11;

namespace rerorev::python {

namespace {

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The settings of a parsed command line: the output capacitances read, then the control
// file and the --soa file.
AnalysisSettings settings_of(Options* options) {
  AnalysisSettings settings;
  std::string error;
  // options->coss is looked at just when a breakdown was asked for. The two pointers lead into the
  // options' own breakdown, so the capacitances have to be in place before run_settings gets the
  // same options. Callers run this inside without_gil; a Failure holds a plain C++ string, so it
  // can be thrown there and is raised again once the GIL is back.
  if (options->analysis.breakdown &&
      !load_coss(options->coss, &options->analysis.breakdown->low_coss,
                 &options->analysis.breakdown->high_coss, &error)) {
    throw Failure(error);
  }
  if (!run_settings(options, &settings, &error)) throw Failure(error);
  return settings;
}

// Adds the reading keywords shared by read_file and list_columns as command-line words, so that
// the option parser checks them with its own rules and messages. Call it before the "--" word is
// pushed: what follows that word is taken as a table, not as an option.
void add_read_words(std::vector<std::string>* w, const py::object& input_format,
                    const py::object& raw_plot, bool decimal_comma) {
  add_value(w, "input_format", "--input-format", input_format);
  add_value(w, "raw_plot", "--raw-plot", raw_plot);
  add_flag(w, "--decimal-comma", decimal_comma);
}

// The tables `path` names: one file, or with join a list of them.
std::vector<std::string> table_paths(const py::object& path, bool join) {
  std::vector<std::string> tables;
  // None falls through both branches and gives an empty list. A list or tuple without join is
  // refused whatever its length, even when it holds a single table.
  if (py::isinstance<py::list>(path) || py::isinstance<py::tuple>(path)) {
    for (const py::handle p : path) tables.push_back(path_text("path", p));
    if (!join) {
      throw Failure(
          "path: a list of tables is one table only with join=True "
          "(analyse_many analyses several)");
    }
  } else if (!path.is_none()) {
    tables.push_back(path_text("path", path));
  }
  return tables;
}

// Works by writing the call as a command line, so that Python and the console share one set of
// rules: keywords become words, parsed() turns them into Options, and the analysis then runs
// without the GIL. Building words, warning and making dicts touch Python objects and therefore
// stay outside the lambda.
py::list analyse(const py::object& path, const py::kwargs& given) {
  std::vector<std::string> w = {"rerorev"};
  add_keywords(&w, "analyse", kOnFiles, given);
  const bool join = flag_value(given, "join");
  // The "--" ends the options, so that a table whose name begins with a dash, such as "-5V.csv",
  // is still taken as a path.
  w.push_back("--");
  for (std::string& table : table_paths(path, join)) w.push_back(std::move(table));
  Options options = parsed(w);
  // These keywords go straight into the parsed options instead of through the words, so this has
  // to come after parsed() and before settings_of reads the options.
  apply_own_keywords(given, &options.analysis);
  std::vector<TableResult> results = without_gil([&] {
    const AnalysisSettings settings = settings_of(&options);
    if (join) return std::vector<TableResult>{analyse_joined(options.tables, settings)};
    // front() needs a table in the list. With path=None the words held none, so it has to come
    // from the control file, and a joined run has already returned above.
    const std::string& table = options.tables.front();
    // A stepped run's values from the log beside it, as the command line gives them.
    const std::vector<std::vector<Parameter>> steps = read_step_log(table);
    std::vector<TableResult> got = analyse_table(table, settings);
    // The highest step number among the results, to be compared with the steps of the log: results
    // numbered 1, 2 and 3 give 3. It stays 0 when no result has a positive step.
    int run_steps = 0;
    for (const TableResult& r : got) run_steps = std::max(run_steps, r.step);
    for (TableResult& r : got) add_step_values(steps, &r);
    warn_extra_steps(steps, run_steps, &got);
    return got;
  });
  // Done after the step log has been dealt with, so that a warning added there counts too.
  // result_dicts still issues the warnings of a result failed here before it raises the failure.
  if (options.strict) {
    for (TableResult& r : results) fail_on_warnings(&r);
  }
  return result_dicts(results);
}

// The arrays' own column list: each quantity numbered in the arguments' order, none where
// it is left out, the gates when they are given; so that the command line's rules (vm
// is needed, --bus or vdhi, --gate-level needs the gates) and messages hold for them.
std::string array_columns(const std::array<py::object, kAllQuantities>& given) {
  std::string list;
  for (std::size_t q = 0; q < kAllQuantities; ++q) {
    // The first kQuantities entries are written even when left out, as "=none", while the gates
    // and the bus's quantities are simply skipped. The number is the argument's position, not a
    // count of the arrays given: with vdhi None, the third entry ends in "=none" and id1 still
    // gets 4.
    if (q >= kQuantities && given[q].is_none()) continue;
    list += (list.empty() ? "" : ",") + std::string(kQuantityKeys[q]) + "=" +
            (given[q].is_none() ? std::string("none") : std::to_string(q + 1));
  }
  return list;
}

// An argument as a 1-D array of float64: a contiguous float64 array as it is, any other
// array of integers or reals converted once here.
Array numbers_of(const std::string& table, const char* key, const py::object& given) {
  // asarray returns a numpy array as it is and builds one from a list or another sequence, so the
  // checks below deal with arrays alone.
  const py::object as_array = py::module_::import("numpy").attr("asarray")(given);
  const std::string kind = py::str(as_array.attr("dtype").attr("kind"));
  // Floats, signed and unsigned integers pass; booleans, complex numbers, text and objects do not.
  // The test has to precede the conversion, because forcecast would let numpy turn booleans into 0
  // and 1 or drop a complex number's imaginary part.
  if (kind != "f" && kind != "i" && kind != "u") {
    throw Failure(table + ": " + key + " is not an array of numbers (its dtype is " +
                  std::string(py::str(as_array.attr("dtype"))) + ")");
  }
  // ensure gives a null array instead of throwing when the conversion fails. No Python error may
  // stay set when the Failure is thrown in its place.
  Array a = Array::ensure(as_array);
  if (!a) {
    PyErr_Clear();
    throw Failure(table + ": " + key + " is not an array of numbers");
  }
  // A plain number becomes an array of 0 dimensions and is refused here as well, as is a table of
  // several columns passed as one argument.
  if (a.ndim() != 1) {
    throw Failure(table + ": " + key + " has " + std::to_string(a.ndim()) +
                  " dimensions: one value per row is needed");
  }
  return a;
}

// A masked array's masked values are no values: refused, never read as numbers.
void refuse_masked(const std::string& table, const char* key, const py::object& given) {
  const py::module_ numpy = py::module_::import("numpy");
  if (!py::isinstance(given, numpy.attr("ma").attr("MaskedArray"))) return;
  // getmaskarray gives a full array of booleans even where the masked array carries no mask, so
  // the count below works for both. A masked array with nothing masked is accepted.
  const py::object mask = numpy.attr("ma").attr("getmaskarray")(given);
  const auto masked = numpy.attr("count_nonzero")(mask).cast<std::size_t>();
  if (masked == 0) return;
  // argmax on booleans gives the index of the first True, counted from 0. A mask of False, True,
  // True is reported as 2 masked values, the first at row 2.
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
  // A type that takes no weak references makes this fail with a Python error set; it is cleared
  // because the caller answers false by copying.
  PyObject* reference = PyWeakref_NewRef(object.ptr(), nullptr);
  if (reference == nullptr) {
    PyErr_Clear();
    return false;
  }
  // PyWeakref_NewRef hands over a new reference, so it is stolen, not borrowed. Its release needs
  // the GIL, which is why the list lives in analyse_arrays, outside the part that runs without it.
  holds->push_back(py::reinterpret_steal<py::object>(reference));
  return true;
}

// Whether the arrays must be copied: a quantity left out is filled in, a probe correction
// or a time unit changes the values; else they are read where they are.
bool arrays_copied(const AnalysisSettings& settings, const ColumnIndices& columns) {
  // Index 0 marks a quantity left out. The loop stops at kQuantities, so leaving out the gates,
  // ibus or vbus does not force a copy.
  for (std::size_t q = 0; q < kQuantities; ++q) {
    if (columns[q] == 0) return true;
  }
  // A factor of 1 with an offset of 0 changes no value and costs no copy. A new setting that
  // alters samples in place has to be added to this function, since the uncopied path works on the
  // caller's own memory.
  for (const ProbeCorrection& c : settings.corrections) {
    if (c.factor != 1 || c.offset != 0) return true;
  }
  return settings.bus.has_value() || settings.time_exponent.has_value();
}

// Passes arrays through the same option rules as a file: a column list is made up for them and
// parsed with the keywords. The arrays are then checked, held and described by raw spans while the
// GIL is still held, and the analysis works from those spans without it. Everything that keeps the
// spans' memory alive has to outlive the lambda.
py::dict analyse_arrays(const py::object& time, const py::object& vm, const py::object& vdhi,
                        const py::object& id1, const py::object& id2, const py::object& vload,
                        const py::object& iload, const py::kwargs& given) {
  const std::string table =
      given.contains("name") ? path_text("name", given["name"]) : std::string("arrays");
  // An optional quantity's array (the gates, the bus's), None when not given.
  const auto optional = [&](const char* key) {
    // A dict lookup gives a borrowed reference, so a reference is added for the object kept in the
    // array below.
    return given.contains(key) ? py::reinterpret_borrow<py::object>(given[key])
                               : py::object(py::none());
  };
  // The order is fixed by what shares the index q: kQuantityKeys, the spans, the column numbers
  // and samples_of. Moving an argument here without the others would pair an array with another
  // quantity's name.
  const std::array<py::object, kAllQuantities> arguments = {time,
                                                            vm,
                                                            vdhi,
                                                            id1,
                                                            id2,
                                                            vload,
                                                            iload,
                                                            optional("vgs1"),
                                                            optional("vgs2"),
                                                            optional("ibus"),
                                                            optional("vbus")};
  // The two places after the first kQuantities are vgs1 and vgs2. The test is true when exactly
  // one of them is None.
  if (arguments[kQuantities].is_none() != arguments[kQuantities + 1].is_none()) {
    throw Failure(table + ": vgs1 and vgs2: give both gates or neither");
  }
  std::vector<std::string> w = {"rerorev"};
  add_keywords(&w, "analyse_arrays", kOnArrays, given);
  w.push_back("--columns");
  w.push_back(array_columns(arguments));
  w.push_back("--");
  // The name stands where a table's path would in the command line, and heads the messages about
  // the arrays.
  w.push_back(table);
  Options options = parsed(w);
  apply_own_keywords(given, &options.analysis);
  // Owns the numpy arrays the spans point into. A converted or copied array may have no other
  // owner, so dropping it from here would leave its span dangling.
  std::vector<Array> arrays;
  std::vector<py::object> holds;  // kept until the analysis is done
  std::array<std::span<const double>, kAllQuantities> spans{};
  ColumnIndices columns{};
  for (std::size_t q = 0; q < kAllQuantities; ++q) {
    if (arguments[q].is_none()) continue;
    // Has to come before numbers_of: asarray there gives back the plain data without its mask, and
    // masked entries would then pass as ordinary numbers.
    refuse_masked(table, kQuantityKeys[q], arguments[q]);
    Array a = numbers_of(table, kQuantityKeys[q], arguments[q]);
    // The argument and the converted array may be one object or two, and both are held. If either
    // cannot be, the analysis reads a fresh copy that the caller has no reference to.
    if (!hold_in_place(arguments[q], &holds) || !hold_in_place(a, &holds)) {
      a = Array::ensure(a.attr("copy")());  // cannot be held: a copy of our own
    }
    spans[q] = {a.data(), static_cast<std::size_t>(a.size())};
    columns[q] = static_cast<int>(q + 1);
    // Moving the handle does not move numpy's buffer, so the span taken above stays valid.
    arrays.push_back(std::move(a));
    // Time is q 0, so its length is known before another array is compared with it. With 1000
    // times and 999 values of vm, the message gives both lengths.
    if (spans[q].size() != spans[0].size()) {
      throw Failure(table + ": " + kQuantityKeys[q] + " holds " + std::to_string(spans[q].size()) +
                    " values and time " + std::to_string(spans[0].size()) +
                    ": every column needs one per row");
    }
  }
  std::vector<TableResult> results(1);
  TableResult& result = results[0];
  result.table = table;
  without_gil([&] {
    const AnalysisSettings settings = settings_of(&options);
    result.columns = columns;
    // The view holds spans into the numpy arrays themselves, so this path is taken just when
    // nothing has to be filled in or changed. An optional quantity not given leaves an empty span.
    if (!arrays_copied(settings, columns)) {
      WaveformView view;
      for (std::size_t q = 0; q < kAllQuantities; ++q) samples_of(view, q) = spans[q];
      analyse_view(settings, view, &result);
      return 0;
    }
    // Copies the analysis may change, as a table's columns just read.
    for (std::size_t q = 0; q < kAllQuantities; ++q) {
      samples_of(result.waveforms, q).assign(spans[q].begin(), spans[q].end());
    }
    // The second argument is true when no time unit was given, which means the times are in
    // seconds as they stand.
    analyse_read_columns(settings, !settings.time_exponent.has_value(), &result);
    return 0;
  });
  if (options.strict) fail_on_warnings(&result);
  // The vector was made with one result, so the list has one dict unless a failure or a warning
  // turned into an exception has been raised.
  return result_dicts(results)[0].cast<py::dict>();
}

// A column of values handed to numpy without a copy: the array owns the vector.
py::array_t<double> numpy_column(std::vector<double>&& values) {
  // Moving the vector to the heap keeps its buffer and gives it an owner numpy can hold. The
  // capsule is passed as the array's base: without a base pybind11 would copy the data, and with
  // it the vector is deleted when the last array using it goes.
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
    // Numbers are the trace's place in the file, from 1, not its place among the traces asked for.
    // Three traces all named "a" give "a", "a (2)" and "a (3)"; an unnamed third trace gives "3".
    std::string key = k < names.size() && !names[k].empty() ? names[k] : std::to_string(k + 1);
    for (const std::string& earlier : keys) {
      if (earlier == key) key += " (" + std::to_string(k + 1) + ")";
    }
    keys.push_back(key);
  }
  return keys;
}

// What read_columns hands back to read_file. It holds plain C++ values, so it can be built without
// the GIL. keys[k] names columns[k], and read_file walks both by the same index.
struct ReadColumns {
  std::vector<std::string> keys;
  std::vector<std::vector<double>> columns;
  std::vector<std::string> warnings;
};

// Reads one table, or one step of a stepped run, without touching Python. A step of 0 means that
// none was asked for. Free-format text yields the quantities' columns; other formats yield the
// chosen columns, or every trace when none were chosen.
ReadColumns read_columns(const std::string& path, const Options& options, int step) {
  ReadColumns out;
  std::string error;
  TableInput input;  // the table is opened once, for its names and its values
  if (!open_table(path, options.analysis.read, &input, &error)) throw Failure(error);
  const ColumnList& list = input.list();
  const bool text = list.format == InputFormat::kText;
  const bool chosen = !options.analysis.columns.empty();
  ColumnIndices columns{};
  // Free-format text needs column numbers even when none were chosen, and then falls back on
  // columns 1 to 7. The other formats resolve them just when `columns` was given.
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
      // Column numbers count from 1 and the reader's indexes from 0, so column 3 becomes index 2.
      wanted.push_back(static_cast<std::size_t>(columns[q] - 1));
    }
  } else if (chosen) {
    for (std::size_t q = 0; q < quantities_read(columns); ++q) {
      const int c = columns[q];
      // Checked before reading, so that an index past the names is never asked of the reader:
      // column 9 of a file with 8 traces is refused here.
      if (static_cast<std::size_t>(c) > list.names.size()) {
        throw Failure(path + ": column " + std::to_string(c) + " lies past the file's " +
                      std::to_string(list.names.size()) + " traces");
      }
      wanted.push_back(static_cast<std::size_t>(c - 1));
    }
  } else {
    for (std::size_t k = 0; k < list.names.size(); ++k) wanted.push_back(k);
  }
  std::vector<ColumnData> data;
  // The thread setting is passed on for free-format text; the other formats are read with one
  // thread.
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
  // Comes before the step checks, so that data has at least one entry when it is indexed at the
  // end.
  if (data.empty()) throw Failure(path + ": the file holds no points");
  const bool stepped = input.stepped();
  // A stepped run has no default step. The caller is told the range instead, for example step=1 to
  // 3 for a run of three.
  if (stepped && step == 0) {
    throw Failure(path + ": a stepped run of " + std::to_string(data.size()) +
                  " steps: give step=1 to " + std::to_string(data.size()));
  }
  // The sign is tested before the cast to an unsigned type, where a negative step would turn into
  // a huge one. A file that is not stepped refuses even step 1.
  if (step < 0 || static_cast<std::size_t>(step) > data.size() || (step > 0 && !stepped)) {
    throw Failure(path + ": no step " + std::to_string(step) +
                  (stepped ? " (the run has " + std::to_string(data.size()) + ")"
                           : " (the file is not a stepped run)"));
  }
  out.keys = key_names(list.names, wanted);
  // Step 1 is the first entry, index 0. A step of 0 gets here just for a file that is not stepped,
  // and takes the first entry too.
  out.columns = std::move(data[step > 0 ? static_cast<std::size_t>(step - 1) : 0].columns);
  return out;
}

// Builds and parses a command line as analyse does, checks `step` on the Python side, reads
// without the GIL and then wraps the columns as numpy arrays.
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
    // In Python a bool is an int, so True would otherwise pass as step 1. A numpy integer is not a
    // Python int and raises the TypeError too.
    if (!py::isinstance<py::int_>(step) || py::isinstance<py::bool_>(step)) {
      throw py::type_error("step: an int expected, not " +
                           std::string(py::str(py::type::handle_of(step).attr("__name__"))));
    }
    long long given = 0;
    try {
      given = step.cast<long long>();
    } catch (const py::cast_error&) {  // past a long long: no run has so many steps
      throw Failure(table + ": no step " + std::string(py::str(step)));
    }
    // Refusing 0 keeps it free to mean "no step given" in read_columns. The upper bound keeps the
    // value within a 32-bit int, so the cast below cannot change it.
    if (given < 1 || given > 1'000'000'000) {
      throw Failure(table + ": no step " + std::to_string(given) +
                    (given < 1 ? " (steps count from 1)" : ""));
    }
    which = static_cast<int>(given);
  }
  ReadColumns got = without_gil([&] { return read_columns(table, options, which); });
  // Warnings need the GIL, so they wait until the read is over. If the filter turns one into an
  // exception, the columns read are dropped and no dict is returned.
  for (const std::string& warning : got.warnings) warn(warning);
  py::dict out;
  for (std::size_t k = 0; k < got.keys.size(); ++k) {
    out[py::str(python_name(got.keys[k]))] = numpy_column(std::move(got.columns[k]));
  }
  return out;
}

// Gives the names without reading values into arrays. The reading keywords go through the option
// parser first, as in read_file.
py::list list_columns(const py::object& path, const py::object& input_format,
                      const py::object& raw_plot, bool decimal_comma) {
  std::vector<std::string> w = {"rerorev"};
  add_read_words(&w, input_format, raw_plot, decimal_comma);
  w.push_back("--");
  const std::string table = path_text("path", path);
  w.push_back(table);
  const Options options = parsed(w);
  const ColumnList list = without_gil([&] {
    ColumnList got;
    std::string error;
    // This is the reader's function of the same name, chosen by its C++ arguments, not a call of
    // this function to itself.
    if (!list_columns(table, options.analysis.read, &got, &error)) throw Failure(error);
    return got;
  });
  py::list names;
  for (const std::string& n : list.names) names.append(python_name(n));
  return names;
}

// The CSV output's columns, in order, without a sweep's parameters (they follow `table`).
py::list csv_columns(bool breakdown) {
  std::string heading = csv_heading(breakdown);
  heading.pop_back();  // the line end
  py::list names;
  // Splits at each comma, with no regard to quotes, so a heading name must not contain one. "a,b"
  // gives "a" from position 0, then "b" from position 2, where no further comma is found and the
  // loop ends.
  for (std::size_t at = 0;;) {
    const std::size_t comma = heading.find(',', at);
    names.append(heading.substr(at, comma == std::string::npos ? comma : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return names;
}

// The keyword table: (keyword, the option it stands for or None, the functions taking it).
py::list keyword_options() {
  py::list out;
  for (const Keyword& k : keyword_table()) {
    py::list functions;
    // k.use is a set of bits, one per function, so a keyword can be listed for several. The order
    // of the pairs fixes the order of the names in the result.
    for (auto [bit, name] : {std::pair{kOnFiles, "analyse"}, std::pair{kOnArrays, "analyse_arrays"},
                             std::pair{kOnSweeps, "analyse_many"}}) {
      if ((k.use & bit) != 0) functions.append(name);
    }
    out.append(py::make_tuple(k.name, k.option.empty() ? py::object(py::none()) : py::str(k.option),
                              functions));
  }
  return out;
}

}  // namespace

}  // namespace rerorev::python

namespace rerorev::python {
namespace {

// The options' table as Python sees it.
py::list option_list() {
  py::list rows;
  for (const OptionRow& row : option_rows()) {
    py::dict d;
    d["option"] = std::string(long_name(row));
    d["names"] = std::string(row.names);
    d["value"] = std::string(row.value);
    // A kind that is neither a flag nor a single value is shown as "values", so a new OptionKind
    // would come out under that word until it gets a case here.
    d["kind"] = row.kind == OptionKind::kFlag    ? "flag"
                : row.kind == OptionKind::kValue ? "value"
                                                 : "values";
    d["group"] = group_name(row.group);
    d["keyword"] = row.python.empty() ? py::object(py::none()) : py::object(py::str(row.python));
    rows.append(std::move(d));
  }
  return rows;
}

// The quantities a table gives, as Python sees them.
py::list quantity_list() {
  py::list rows;
  for (const Quantity& quantity : kQuantityTable) {
    py::dict d;
    d["key"] = quantity.key;
    d["description"] = quantity.description;
    d["unit"] = std::string(base_unit_symbol(quantity.dimension));
    // Columns count from 1, so a default of 0 or less means the quantity has none and is given as
    // None.
    d["default_column"] = quantity.default_column > 0
                              ? py::object(py::int_(quantity.default_column))
                              : py::object(py::none());
    rows.append(std::move(d));
  }
  return rows;
}

}  // namespace
}  // namespace rerorev::python

// Runs once at import. The exception classes and the wait check are set up before the functions
// are added, because warn() needs the category define_errors creates. The long docstrings are put
// together from the keyword table, so a keyword added there shows up in them without a change
// here.
PYBIND11_MODULE(_rerorev, m) {
  using namespace rerorev::python;
  // Messages name files and places; the call chain belongs to the console run's diagnostics.
  rerorev::set_call_chain_wanted(false);
  m.doc() = "The compiled core of the rerorev package: import rerorev, not this.";
  define_errors(m);
  check_signals_while_waiting();  // control-C stops a read that waits on a FIFO
  const py::none none;
  // Each function's first docstring line is its signature, with the keywords of the table.
  py::options options;
  // Keeps pybind11 from putting its own signature above each docstring. The first line followed by
  // "--" is the form Python's inspect module reads a signature from, and it works only at the very
  // start. The setting lasts as long as this object lives.
  options.disable_function_signatures();
  const std::string analyse_doc = "analyse(path" + keyword_signature(kOnFiles) + R"doc()
--

The figures of one table file: a list with one dict per result (a stepped run
gives one per step), each with the keys and values of the program's JSON output.

path          the table (str or path); None takes the one `control` names; with
              join, a list of files
)doc" + keyword_docs(kOnFiles) + R"doc(
Each keyword stands for the command-line option in brackets and takes what it takes:
times as numbers (seconds) or as the option's text ("100u"). Raises rerorev.Error with
the program's message ("wave.txt:12: value 3 'n/a' is not a number"); each warning of the
JSON "warnings" list also goes to warnings.warn as a rerorev.AnalysisWarning.)doc";
  // Only `path` is named: the function's last parameter is py::kwargs, which collects the other
  // keywords for add_keywords to deal with.
  m.def("analyse", &analyse, py::arg("path"), analyse_doc.c_str());

  const std::string arrays_doc = "analyse_arrays(time, vm, vdhi, id1, id2, vload, iload" +
                                 keyword_signature(kOnArrays) +
                                 R"doc()
--

The figures of waveforms of one length: one dict with the keys and values of the
program's JSON output ("columns" numbers the arrays 1 to 7 in this order, the gates 8
and 9).

time   time of each row, in seconds (or in `time_unit`)
vm     switch-node (mid-point) voltage: the low-side switch's voltage
vdhi   high-side drain voltage (the supply); None with `bus`
id1    current of the low-side switch
id2    current of the high-side switch
vload  load voltage
iload  load current

Each is a 1-D array-like of numbers (integers or reals); None leaves vdhi, id1, id2, vload
or iload out, as --columns KEY=none does: the figures that need it are None. A
C-contiguous float64 numpy array is read where it is, without a copy, unless a quantity is
left out or a probe correction, `bus` or `time_unit` is given (then the arrays are copied
once; with `deskew`, the three currents are copied before they are shifted).
)doc" + keyword_docs(kOnArrays) +
                                 R"doc(
The other keywords are analyse()'s. Raises rerorev.Error naming the argument (an array of
another length, of text, of more dimensions); warns with rerorev.AnalysisWarning.)doc";
  // The seven arrays have no defaults, so a caller leaves one out by passing None, not by omitting
  // it.
  m.def("analyse_arrays", &analyse_arrays, py::arg("time"), py::arg("vm"), py::arg("vdhi"),
        py::arg("id1"), py::arg("id2"), py::arg("vload"), py::arg("iload"), arrays_doc.c_str());

  const std::string many_doc = "analyse_many(tables=None" + keyword_signature(kOnSweeps) +
                               R"doc()
--

Many tables at once, as the program's sweep: the tables on a pool of threads (without the
GIL), the results in the tables' order, one dict per result (a stepped run gives one per
step) with the program's JSON keys. A table that fails is a result too: a dict with
"table" and "error" (and its "parameters"), never an exception.

tables        a list of tables (str or path); with `sweep` or `control` it may be None
)doc" + keyword_docs(kOnSweeps) +
                               R"doc(
Warnings go to warnings.warn as for analyse(). Interrupted (Ctrl-C) between tables: the
tables at hand finish, then KeyboardInterrupt. Raises rerorev.Error for what stops the
whole sweep (an unreadable sweep, control or SOA file, a bad keyword's value).)doc";
  m.def("analyse_many", &analyse_many, py::arg("tables") = none, many_doc.c_str());

  // The signature in this docstring is written by hand, so its defaults have to be kept equal to
  // the py::arg values above it. Arguments after kw_only() are refused by position.
  m.def(
      "read", &read_file, py::arg("path"), py::kw_only(), py::arg("columns") = none,
      py::arg("input_format") = "auto", py::arg("raw_plot") = none,
      py::arg("decimal_comma") = false, py::arg("step") = none,
      R"doc(read(path, *, columns=None, input_format='auto', raw_plot=None, decimal_comma=False, step=None)
--

A file's traces as a dict of name to numpy array, in the file's order, for
plotting: every trace of a raw file or of delimited text; the seven quantities' columns of
a free-format table (or, with `columns` as in analyse(), just those seven). A trace without
a name is keyed by its number (from 1). A stepped run needs `step` (from 1).
Raises rerorev.Error with the program's message.)doc");

  m.def("_options", &option_list,
        R"doc(_options()
--

The program's options, one dict per option in --help's order: "option" (its
long name), "names", "value" (the value's name, empty for a flag), "kind" ("flag",
"value" or "values": one value each time, given again to add more), "group" and "keyword"
(the keyword of the analysis functions that gives it, None for the command line
only; rerorev._rerorev._keywords() tells which functions take it).)doc");

  m.def("_quantities", &quantity_list,
        R"doc(The quantities a table gives the analysis, one dict each in the order of
analyse_arrays() and of the JSON "columns" object: "key" (as --columns and `columns` name
it), "description", "unit" (of its values once read) and "default_column" (from 1; None
when it is read only when given).)doc");

  // The Python name of the three-argument-and-flag wrapper above; its defaults appear both here
  // and in the docstring's first line, and the two have to agree.
  m.def("list_columns", &list_columns, py::arg("path"), py::kw_only(),
        py::arg("input_format") = "auto", py::arg("raw_plot") = none,
        py::arg("decimal_comma") = false,
        R"doc(list_columns(path, *, input_format='auto', raw_plot=None, decimal_comma=False)
--

A file's trace or column names, in order (the first is column 1), as
`rerorev --list-columns` prints them. Raises rerorev.Error.)doc");

  // For the package's DataFrames: the CSV's columns and its numbers' text.
  m.def("_csv_columns", &csv_columns, py::arg("breakdown"),
        "_csv_columns(breakdown)\n--\n\nThe CSV output's column names, a sweep's parameters "
        "left out (they follow \"table\").");
  m.def("_shortest", &rerorev::shortest_text, py::arg("value"),
        "_shortest(value)\n--\n\nA float as the outputs write it: the shortest text that "
        "reads back to it.");
  m.def("_keywords", &keyword_options,
        "_keywords()\n--\n\nThe keywords: (name, the option it stands for or None, the "
        "functions that take it).");
}
