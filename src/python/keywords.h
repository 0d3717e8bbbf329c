// The Python functions' keyword arguments as the analysis mode's command-line words, so
// that each keyword takes what its option takes, with the option's rules and messages.
#ifndef RERO_PYTHON_KEYWORDS_H_
#define RERO_PYTHON_KEYWORDS_H_

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "analysis_mode/options.h"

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

// The functions that take a keyword.
enum KeywordUse : unsigned {
  kOnFiles = 1,   // analyse()
  kOnArrays = 2,  // analyse_arrays()
  kOnSweeps = 4,  // analyse_many()
  kOnAll = 7,
};

enum class KeywordKind {
  kValue,       // a number or a str: a time, a level, a name
  kPath,        // a str or a path
  kFlag,        // True or False
  kConduction,  // a value for both switches, or {"low": R, "high": R}
  kPerSwitch,   // the same as one argument: low=C,high=C
  kColumns,     // a dict of quantity to column number or name (None: left out)
  kKeys,        // quantities' keys: "id1,id2" or ["id1", "id2"]
  kKeyValues,   // a dict of quantity's key to a number: {"vm": 10, "id1": 0.1}
  kOwn,         // the function's own argument (no option: a flag or a value)
};

// One keyword of the analysis functions: the command-line option whose row in the options'
// table names it, so that it takes what the option takes, with its rules and messages.
struct Keyword {
  const char* name;
  std::string option;  // the long option ("--from"); empty: the function's own
  KeywordKind kind;
  unsigned use;  // KeywordUse bits
  const char* doc;
};

// Every keyword, in the order help() shows them.
const std::vector<Keyword>& keyword_table();

// The command line of `words` parsed as the program parses it; Failure with its message.
Options parsed(const std::vector<std::string>& words);

// What the module does itself for keywords whose option names a file: edges=True puts
// the edges into the results. Failure when it lacks what it needs.
void apply_own_keywords(const pybind11::dict& given, AnalysisSettings* settings);

// The keyword `name` of `function` (which takes the keywords of `use`); TypeError naming
// the function when it takes none of that name.
const Keyword& find_keyword(const char* function, unsigned use, const std::string& name);

// Appends the words of the keywords in `given` that stand for options; the function's own
// are left for it to read.
void add_keywords(std::vector<std::string>* words, const char* function, unsigned use,
                  const pybind11::dict& given);

// A flag keyword's value: false when not given; TypeError for anything but a bool.
bool flag_value(const pybind11::dict& given, const char* name);

// The keywords of `use` as a signature's keyword part (", *, control=None, ...") and as
// the lines of a docstring.
std::string keyword_signature(unsigned use);
std::string keyword_docs(unsigned use);

}  // namespace rerorev::python

#endif  // RERO_PYTHON_KEYWORDS_H_
