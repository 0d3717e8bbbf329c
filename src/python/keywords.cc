#include "python/keywords.h"

#include <algorithm>
#include <iterator>

#include "analysis/columns.h"
#include "cli/result_format.h"
#include "python/results.h"
#include "util/ascii.h"
#include "util/shortest.h"

namespace py = pybind11;

namespace rerorev::python {

namespace {

[[noreturn]] void wrong_type(const char* keyword, const py::handle& value, const char* wanted) {
  throw py::type_error(std::string(keyword) + ": " + wanted + " expected, not " +
                       std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

std::string value_text(const char* keyword, const py::handle& value) {
  // bool is an int in Python; True as a time or a level is a mistake.
  if (py::isinstance<py::bool_>(value)) wrong_type(keyword, value, "a number or a str");
  if (py::isinstance<py::int_>(value)) return std::string(py::str(value));
  if (py::isinstance<py::float_>(value)) return shortest_text(value.cast<double>());
  if (py::isinstance<py::str>(value) || py::hasattr(value, "__fspath__")) {
    return path_text(keyword, value);
  }
  // numpy's scalars and anything else that converts to a float without loss of meaning.
  if (py::hasattr(value, "__float__") && !py::hasattr(value, "__len__")) {
    return shortest_text(py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>());
  }
  wrong_type(keyword, value, "a number or a str");
}

}  // namespace

namespace {

// A file name as the system takes it: one that holds a NUL would name a shorter one.
std::string without_nul(const char* keyword, std::string text) {
  if (text.find('\0') != std::string::npos) {
    throw Failure(std::string(keyword) + ": the name holds a NUL character");
  }
  return text;
}

}  // namespace

std::string path_text(const char* keyword, const py::handle& path) {
  if (py::isinstance<py::str>(path)) return without_nul(keyword, path.cast<std::string>());
  if (py::hasattr(path, "__fspath__")) {
    py::object text = py::module_::import("os").attr("fspath")(path);
    if (py::isinstance<py::str>(text)) return without_nul(keyword, text.cast<std::string>());
  }
  wrong_type(keyword, path, "a str or a path");
}

void add_value(std::vector<std::string>* words, const char* keyword, const char* option,
               const py::handle& value) {
  if (value.is_none()) return;
  words->push_back(option);
  words->push_back(value_text(keyword, value));
}

void add_flag(std::vector<std::string>* words, const char* option, bool flag) {
  if (flag) words->push_back(option);
}

void add_conduction(std::vector<std::string>* words, const char* keyword, const char* option,
                    const py::handle& value) {
  if (value.is_none()) return;
  if (!py::isinstance<py::dict>(value)) {
    add_value(words, keyword, option, value);
    return;
  }
  for (auto [side, given] : value.cast<py::dict>()) {
    const std::string name = py::isinstance<py::str>(side) ? side.cast<std::string>() : "";
    if (name != "low" && name != "high") {
      throw py::type_error(std::string(keyword) + ": the keys are 'low' and 'high', not " +
                           std::string(py::repr(side)));
    }
    words->push_back(option);
    words->push_back(name + "=" + value_text(keyword, given));
  }
}

void add_columns(std::vector<std::string>* words, const py::handle& columns) {
  if (columns.is_none()) return;
  if (!py::isinstance<py::dict>(columns)) wrong_type("columns", columns, "a dict");
  std::string list;
  for (auto [key, column] : columns.cast<py::dict>()) {
    if (!py::isinstance<py::str>(key)) wrong_type("columns", key, "a str key");
    // A key is a quantity's, never more of the list ("vm=3,id1").
    const std::string quantity = key.cast<std::string>();
    if (std::none_of(std::begin(kQuantityKeys), std::end(kQuantityKeys),
                     [&](const char* k) { return equals_ignoring_case(quantity, k); })) {
      throw Failure("columns: " + std::string(py::repr(key)) +
                    " is not a quantity (time, vm, vdhi, id1, id2, vload, iload, "
                    "vgs1, vgs2)");
    }
    std::string text;
    if (py::isinstance<py::int_>(column) && !py::isinstance<py::bool_>(column)) {
      text = std::string(py::str(column));
    } else if (py::isinstance<py::str>(column)) {
      // Quoted, so that a name may hold commas or an equals sign.
      const std::string name = column.cast<std::string>();
      if (name.find('\'') != std::string::npos && name.find('"') != std::string::npos) {
        throw Failure("columns: the name " + std::string(py::repr(column)) +
                      " holds both quotes: give its column's number");
      }
      const char quote = name.find('\'') == std::string::npos ? '\'' : '"';
      text = quote + name + quote;
    } else {
      wrong_type("columns", column, "a column number or name");
    }
    list += (list.empty() ? "" : ",") + quantity + "=" + text;
  }
  if (list.empty()) return;
  words->push_back("--columns");
  words->push_back(list);
}

}  // namespace rerorev::python
