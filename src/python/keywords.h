// The Python functions' keyword arguments as the analysis mode's command-line words, so
// that each keyword takes what its option takes, with the option's rules and messages.
#ifndef RERO_PYTHON_KEYWORDS_H_
#define RERO_PYTHON_KEYWORDS_H_

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace rerorev::python {

// Appends `option VALUE` when `value` is not None: a float as the shortest text that reads
// back to the same double, an int in decimal, a str or a path (os.PathLike) as it is.
// Anything else raises TypeError naming `keyword`.
void add_value(std::vector<std::string>* words, const char* keyword, const char* option,
               const pybind11::handle& value);

// Appends `option` when `flag` is true.
void add_flag(std::vector<std::string>* words, const char* option, bool flag);

// --rds-on / --vce-sat: a value for both switches, or a dict {"low": R, "high": R}.
void add_conduction(std::vector<std::string>* words, const char* keyword, const char* option,
                    const pybind11::handle& value);

// --coss: a value or a file for both switches, or a dict {"low": C, "high": C} as one
// argument, low=C,high=C.
void add_per_switch(std::vector<std::string>* words, const char* keyword, const char* option,
                    const pybind11::handle& value);

// --columns from a dict of quantity to column number (from 1) or name.
void add_columns(std::vector<std::string>* words, const pybind11::handle& columns);

// A path or a str as text (os.fspath); TypeError naming `keyword` for anything else.
std::string path_text(const char* keyword, const pybind11::handle& path);

}  // namespace rerorev::python

#endif  // RERO_PYTHON_KEYWORDS_H_
