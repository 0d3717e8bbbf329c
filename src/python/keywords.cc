/*
 * Turns Python keyword arguments into the words of a command line, so that the option parser
 * judges most values. add_keywords looks each name up in a table joined from the conversions here
 * and the option rows, then appends the option and its text according to the keyword's kind;
 * parsed runs the parser over the words. A keyword without an option is left to the calling
 * function. The edges flag is set on settings that must already have their breakdown, so
 * apply_own_keywords comes after parsing. Signatures, docstrings and spelling suggestions are read
 * from the same table.
 */
#include "python/keywords.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "analysis_mode/option_table.h"
#include "analysis_mode/result_format.h"
#include "model/quantities.h"
#include "python/results.h"
#include "util/ascii.h"
#include "util/shortest.h"

namespace py = pybind11;

namespace rerorev::python {

namespace {

// Being noreturn lets functions that return a value end with this call. A list given to rds_on
// reads "rds_on: a number or a str expected, not list".
[[noreturn]] void wrong_type(const char* keyword, const py::handle& value, const char* wanted) {
  throw py::type_error(std::string(keyword) + ": " + wanted + " expected, not " +
                       std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

// Gives one Python value as the text of an option. The order of the tests matters: exact types
// come first, and the conversion through __float__ is the last resort. None is refused here, so
// callers that allow it test for it beforehand.
std::string value_text(const char* keyword, const py::handle& value) {
  // bool is an int in Python; True as a time or a level is a mistake.
  if (py::isinstance<py::bool_>(value)) wrong_type(keyword, value, "a number or a str");
  // Python's own decimal text keeps every digit of an int, however large; a cast to a C++ integer
  // or a double could overflow or round.
  if (py::isinstance<py::int_>(value)) return std::string(py::str(value));
  if (py::isinstance<py::float_>(value)) return shortest_text(value.cast<double>());
  // Strings and paths share one branch because the same keyword may take a number or a file, as
  // coss does. Through path_text, a plain text value is also refused when it holds a NUL.
  if (py::isinstance<py::str>(value) || py::hasattr(value, "__fspath__")) {
    return path_text(keyword, value);
  }
  // numpy's scalars and anything else that converts to a float without loss of meaning.
  if (py::hasattr(value, "__float__") && !py::hasattr(value, "__len__")) {
    // Arrays have __float__ too, but also __len__, so the test above sends them to the error even
    // when they hold one element.
    return shortest_text(py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>());
  }
  wrong_type(keyword, value, "a number or a str");
}

}  // namespace

namespace {

// A file name as the system takes it: one that holds a NUL would name a shorter one.
std::string without_nul(const char* keyword, std::string text) {
  // A std::string can hold a NUL, but parsed hands the words on as C strings, which end at the
  // first one.
  if (text.find('\0') != std::string::npos) {
    throw Failure(std::string(keyword) + ": the name holds a NUL character");
  }
  return text;
}

// A dict's or a list's key: a quantity's, never more of the list it goes into ("vm=3,id1").
std::string quantity_key(const char* keyword, const py::handle& key) {
  if (!py::isinstance<py::str>(key)) wrong_type(keyword, key, "a str key");
  const std::string text = key.cast<std::string>();
  // The whole key has to match, so "vm=3,id1" fails although it starts with a known quantity. Case
  // is ignored in the comparison, and the key goes on in the spelling it was given.
  if (std::none_of(std::begin(kQuantityKeys), std::end(kQuantityKeys),
                   [&](const char* k) { return equals_ignoring_case(text, k); })) {
    throw Failure(std::string(keyword) + ": " + std::string(py::repr(key)) +
                  " is not a quantity (time, vm, vdhi, id1, id2, vload, iload, vgs1, vgs2)");
  }
  return text;
}

}  // namespace

// Takes a str directly and asks os.fspath for any other path object. A __fspath__ that returns
// bytes falls through to the TypeError, which names the type of the object given, not bytes.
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
  // None means "not given": no word is added, and the option keeps the parser's default.
  if (value.is_none()) return;
  words->push_back(option);
  words->push_back(value_text(keyword, value));
}

void add_flag(std::vector<std::string>* words, const char* option, bool flag) {
  if (flag) words->push_back(option);
}

// Writes one option per side, while add_per_switch joins both sides into one word. With the option
// --rds-on, {"low": "5m", "high": "6m"} becomes --rds-on low=5m --rds-on high=6m. An empty dict
// adds nothing.
void add_conduction(std::vector<std::string>* words, const char* keyword, const char* option,
                    const py::handle& value) {
  if (value.is_none()) return;
  if (!py::isinstance<py::dict>(value)) {
    add_value(words, keyword, option, value);
    return;
  }
  for (auto [side, given] : value.cast<py::dict>()) {
    // A key that is not a str becomes the empty name, so it ends in the same error as a misspelt
    // side instead of a failed cast.
    const std::string name = py::isinstance<py::str>(side) ? side.cast<std::string>() : "";
    if (name != "low" && name != "high") {
      throw py::type_error(std::string(keyword) + ": the keys are 'low' and 'high', not " +
                           std::string(py::repr(side)));
    }
    // Only the dict as a whole may be None; a side that is None raises TypeError in value_text, so
    // leave the side out instead.
    words->push_back(option);
    words->push_back(name + "=" + value_text(keyword, given));
  }
}

void add_per_switch(std::vector<std::string>* words, const char* keyword, const char* option,
                    const py::handle& value) {
  if (value.is_none()) return;
  if (!py::isinstance<py::dict>(value)) {
    add_value(words, keyword, option, value);
    return;
  }
  std::string joined;
  for (auto [side, given] : value.cast<py::dict>()) {
    const std::string name = py::isinstance<py::str>(side) ? side.cast<std::string>() : "";
    if (name != "low" && name != "high") {
      throw py::type_error(std::string(keyword) + ": the keys are 'low' and 'high', not " +
                           std::string(py::repr(side)));
    }
    joined += (joined.empty() ? "" : ",") + name + "=" + value_text(keyword, given);
  }
  // The option is added only after the loop, so an error in either side leaves the words as they
  // were. An empty dict still adds the option, followed by an empty word.
  words->push_back(option);
  words->push_back(joined);
}

// Collects the dict into one --columns word. {"vm": "V(sw)", "id1": 3, "id2": None} becomes
// vm='V(sw)',id1=3,id2=none. Quantities are checked here; the range of a column number is not.
void add_columns(std::vector<std::string>* words, const py::handle& columns) {
  if (columns.is_none()) return;
  if (!py::isinstance<py::dict>(columns)) wrong_type("columns", columns, "a dict");
  std::string list;
  for (auto [key, column] : columns.cast<py::dict>()) {
    const std::string quantity = quantity_key("columns", key);
    std::string text;
    if (column.is_none() ||
        (py::isinstance<py::str>(column) && column.cast<std::string>() == "none")) {
      // The str "none" is therefore reserved and stays unquoted; a quoted 'none' would be a trace
      // name. The comparison is exact, so "None" as a str is taken as a name.
      text = "none";  // the table does not hold it, as KEY=none says
    } else if (py::isinstance<py::int_>(column) && !py::isinstance<py::bool_>(column)) {
      // A bool is kept out of this branch because Python counts it as an int: True would otherwise
      // be written as a column. It ends in the TypeError below.
      text = std::string(py::str(column));
    } else if (py::isinstance<py::str>(column)) {
      // Quoted, so that a name may hold commas or an equals sign.
      const std::string name = column.cast<std::string>();
      // The name is wrapped in a quote that it does not contain itself. With both kinds inside,
      // neither can enclose it, which leaves only the column's number.
      if (name.find('\'') != std::string::npos && name.find('"') != std::string::npos) {
        throw Failure("columns: the name " + std::string(py::repr(column)) +
                      " holds both quotes: give its column's number");
      }
      // Single quotes are preferred; a name such as it's gets double quotes.
      const char quote = name.find('\'') == std::string::npos ? '\'' : '"';
      text = quote + name + quote;
    } else {
      wrong_type("columns", column, "a column number or name");
    }
    list += (list.empty() ? "" : ",") + quantity + "=" + text;
  }
  // An empty dict counts as not given, so no option is left without a value.
  if (list.empty()) return;
  words->push_back("--columns");
  words->push_back(list);
}

}  // namespace rerorev::python

namespace rerorev::python {

namespace {

using Kind = KeywordKind;

// "id1,id2" or a list of keys, as one comma-separated word.
std::string keys_text(const char* keyword, const py::handle& value) {
  // A str is passed on whole, without the check of each key that a list gets below; splitting it
  // is left to the parser.
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  if (!py::isinstance<py::list>(value) && !py::isinstance<py::tuple>(value)) {
    wrong_type(keyword, value, "a str or a list of keys");
  }
  std::string list;
  for (const py::handle key : value) list += (list.empty() ? "" : ",") + quantity_key(keyword, key);
  return list;
}

// {"vm": 10, "id1": 0.1} as "vm=10,id1=0.1".
std::string key_values_text(const char* keyword, const py::handle& value) {
  // Unlike keys_text, this takes no ready-made str: the pairs have to come as a dict, so that
  // quantity_key sees every key.
  if (!py::isinstance<py::dict>(value)) wrong_type(keyword, value, "a dict");
  std::string list;
  for (auto [key, given] : value.cast<py::dict>()) {
    list +=
        (list.empty() ? "" : ",") + quantity_key(keyword, key) + "=" + value_text(keyword, given);
  }
  return list;
}

// Finds a likely spelling by stripping the common start and the common end of both names and
// measuring what is left between them. The first match in table order is returned, not the closest
// one; an empty string means there is none. Only keywords the function accepts are considered.
std::string nearest_keyword(unsigned use, const std::string& name) {
  for (const Keyword& k : keyword_table()) {
    if ((k.use & use) == 0) continue;
    const std::string_view candidate = k.name;
    // A letter more, less or changed, or two swapped: the likely slips of typing.
    std::size_t same_front = 0;
    while (same_front < name.size() && same_front < candidate.size() &&
           name[same_front] == candidate[same_front]) {
      ++same_front;
    }
    // The end is counted only in the letters the start has left over. For "cos" against "coss" the
    // start takes three letters, so nothing remains for the end; counting the s twice would make
    // the unsigned subtraction below wrap around.
    std::size_t same_back = 0;
    while (same_back < name.size() - same_front && same_back < candidate.size() - same_front &&
           name[name.size() - 1 - same_back] == candidate[candidate.size() - 1 - same_back]) {
      ++same_back;
    }
    // "strat" against "start" shares "st" and "t", which leaves two letters on each side and is
    // accepted. "colums" against "columns" leaves none and one.
    const std::size_t left = name.size() - same_front - same_back;
    const std::size_t right = candidate.size() - same_front - same_back;
    // Two differing letters are too many for a keyword of three: "end" would be suggested for
    // anything of that length that shares its first letter.
    if (std::max(left, right) <= 2 && candidate.size() > 3) return std::string(candidate);
  }
  return {};
}

}  // namespace

// The command line of `words` parsed as the program parses it.
Options parsed(const std::vector<std::string>& words) {
  // The pointers borrow from words, which has to stay unchanged until parse_options returns.
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& w : words) argv.push_back(w.c_str());
  Options options;
  std::string text;
  // Every outcome other than kRun becomes a Failure that carries the parser's text, so a caller
  // that gets Options back always has something to run.
  if (parse_options(static_cast<int>(argv.size()), argv.data(), &options, &text) !=
      ParseOutcome::kRun) {
    throw Failure(without_program_name(text));
  }
  return options;
}

// The module's own handling of keywords the command line takes as files: the edges go
// into the results.
void apply_own_keywords(const py::dict& given, AnalysisSettings* settings) {
  // Works on settings that are already parsed: the breakdown exists only when it was asked for,
  // and list_edges is a member of it.
  if (!flag_value(given, "edges")) return;
  if (!settings->breakdown) throw Failure("edges needs breakdown=True");
  settings->breakdown->list_edges = true;
}

// How each keyword takes its value and which functions take it; the option it stands for
// is the one whose row in the options' table names it.
struct Conversion {
  // The fields have to stay in the order of the rows below, which are initialised by position. The
  // option is not repeated here; keyword_table looks it up.
  const char* name;
  KeywordKind kind;
  unsigned use;
  const char* doc;
};

const std::vector<Keyword>& keyword_table() {
  // The order of the rows is visible outside: signatures and docstrings follow it, and
  // nearest_keyword returns the first row that fits. A new row needs an option row naming it, or a
  // function that reads the value itself.
  static const Conversion conversions[] = {
      {"control", Kind::kPath, kOnFiles | kOnSweeps,
       "a control file in input.txt's format: its window start, column numbers and (without a "
       "table) its table"},
      {"sweep", Kind::kPath, kOnSweeps,
       "a sweep file (CSV): a table column, an optional step column and the parameters each "
       "result carries"},
      {"columns", Kind::kColumns, kOnFiles | kOnSweeps,
       "dict of quantity to column number (from 1) or trace name: {\"vm\": \"V(sw)\", \"id1\": "
       "3}; None (or \"none\") leaves vdhi, id1, id2, vload or iload out; vgs1 and vgs2 read the "
       "gates"},
      {"join", Kind::kFlag, kOnFiles,
       "`path` is a list of files whose channels make one table (resampled onto the first "
       "file's time)"},
      {"start", Kind::kValue, kOnAll,
       "window start, in the table's time: a number or a str such as \"100u\"; default the "
       "first row"},
      {"end", Kind::kValue, kOnAll, "window end; default the last row"},
      {"rule", Kind::kValue, kOnAll,
       "\"trapezoid\" (default: the mean of the instantaneous powers) or \"legacy\" (the "
       "console run's rule)"},
      {"bus", Kind::kValue, kOnAll, "a constant high-side drain voltage in place of a vdhi column"},
      {"time_unit", Kind::kValue, kOnAll,
       "the time's unit, \"s\", \"ms\", \"us\" or \"ns\", whatever the table says"},
      {"breakdown", Kind::kFlag, kOnAll,
       "add the loss breakdown per switching cycle under \"breakdown\""},
      {"edges", Kind::kFlag, kOnAll,
       "with breakdown: every turn-on and turn-off under each switch's \"edges\""},
      {"on_level", Kind::kValue, kOnAll,
       "the breakdown's on level: 10 (in % of the bus), \"10%\" or \"20V\""},
      {"off_level", Kind::kValue, kOnAll, "the breakdown's off level: 90, \"90%\" or \"380V\""},
      {"gate_level", Kind::kValue, kOnAll,
       "with the gates: the level they switch at, 50 (in % of each gate's swing) or \"4.5V\""},
      {"rds_on", Kind::kConduction, kOnAll,
       "conduction from the current, i^2*R: a value for both switches or {\"low\": R, "
       "\"high\": R}"},
      {"vce_sat", Kind::kConduction, kOnAll,
       "conduction from the current, V*|i|: a value or {\"low\": V, \"high\": V}"},
      {"soa", Kind::kPath, kOnAll,
       "a safe operating area file: drain voltage and the largest forward current; a warning "
       "for each switch with rows of the window outside it"},
      {"coss", Kind::kPerSwitch, kOnAll,
       "with breakdown: the switches' output capacitance, a value (150e-12, \"150p\") or a "
       "datasheet curve file (str or path), or {\"low\": C, \"high\": C}; the phases are "
       "then the channel's own, \"terminal_...\" the terminals'"},
      {"device", Kind::kPerSwitch, kOnAll,
       "the switches' datasheet, a device JSON file of the open transistor database (str or "
       "path), or {\"low\": FILE, \"high\": FILE}: its safe operating area, output "
       "capacitance, channel curve, switching energies and thermal network"},
      {"zth", Kind::kPath, kOnAll,
       "the junction-to-case network: a file of R_K_per_W,tau_s rows (or R_K_per_W,C_J_per_K "
       "under that heading, a Cauer ladder)"},
      {"case_temp", Kind::kValue, kOnAll,
       "with breakdown and a network: each switch's junction temperature, the case at this "
       "°C"},
      {"heatsink_temp", Kind::kValue, kOnAll,
       "... or the case at the heatsink's °C plus the switch's loss through rth_cs"},
      {"rth_cs", Kind::kValue, kOnAll, "the case-to-heatsink resistance in K/W"},
      {"deskew", Kind::kValue, kOnAll,
       "the current probes' delay in seconds: the currents shifted by it first"},
      {"invert", Kind::kKeys, kOnAll, "reversed probes: \"id1,id2\" or [\"id1\", \"id2\"]"},
      {"scale", Kind::kKeyValues, kOnAll, "probe ratios: {\"vm\": 10, \"id1\": 0.1}"},
      {"offset", Kind::kKeyValues, kOnAll, "values added after the ratios: {\"id2\": -0.05}"},
      {"strict", Kind::kFlag, kOnAll,
       "a result with warnings fails (analyse_many: a failed result; else rerorev.Error)"},
      {"input_format", Kind::kValue, kOnFiles | kOnSweeps,
       "\"auto\", \"text\", \"delimited\", \"ngspice-raw\" or \"ltspice-raw\""},
      {"raw_plot", Kind::kValue, kOnFiles | kOnSweeps, "a raw file's plot by name or number"},
      {"decimal_comma", Kind::kFlag, kOnFiles | kOnSweeps, "delimited text with a decimal comma"},
      {"threads", Kind::kValue, kOnFiles | kOnSweeps,
       "threads in all (default: one per processor): several tables at once, a large table "
       "on several"},
      {"vgs1", Kind::kOwn, kOnArrays,
       "the low-side gate-source voltage (with vgs2: the dead times)"},
      {"vgs2", Kind::kOwn, kOnArrays, "the high-side gate-source voltage"},
      {"ibus", Kind::kOwn, kOnArrays,
       "the bus supply's current into the half bridge: the input power, the efficiency and "
       "the power budget"},
      {"vbus", Kind::kOwn, kOnArrays, "the bus voltage (default: vdhi)"},
      {"name", Kind::kOwn, kOnArrays,
       "the table's name in messages and in the \"table\" key (default \"arrays\")"},
      {"progress", Kind::kOwn, kOnSweeps,
       "called as progress(done, total, table) as tables start and end (table: the one "
       "started last)"},
      {"as_frame", Kind::kFlag, kOnSweeps,
       "give the results as rerorev.frame() gives them: a pandas.DataFrame"},
  };
  // Built once, on the first call, and never changed afterwards, so the references that
  // find_keyword returns stay valid. The conversions are static as well, which lets the lambda use
  // them without a capture.
  static const std::vector<Keyword> table = [] {
    std::vector<Keyword> keywords;
    for (const Conversion& c : conversions) {
      Keyword k{c.name, std::string(), c.kind, c.use, c.doc};
      for (const OptionRow& row : option_rows()) {
        // A keyword that no option row names keeps an empty option, the mark by which add_keywords
        // leaves it to the function. If two rows named the same keyword, the later one would win.
        if (row.python == c.name) k.option = std::string(long_name(row));
      }
      keywords.push_back(std::move(k));
    }
    return keywords;
  }();
  return table;
}

// A keyword that exists but belongs to another function is refused like an unknown one: vbus is
// accepted for arrays only. The wording follows Python's own message for an unexpected argument.
const Keyword& find_keyword(const char* function, unsigned use, const std::string& name) {
  for (const Keyword& k : keyword_table()) {
    if ((k.use & use) != 0 && name == k.name) return k;
  }
  const std::string nearest = nearest_keyword(use, name);
  throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" + name +
                       "'" + (nearest.empty() ? "" : ": did you mean '" + nearest + "'?"));
}

void add_keywords(std::vector<std::string>* words, const char* function, unsigned use,
                  const py::dict& given) {
  for (auto [key, value] : given) {
    const std::string name = key.cast<std::string>();
    const Keyword& k = find_keyword(function, use, name);
    // The name has been looked up by now, so a misspelt keyword is an error even when its value is
    // None.
    if (value.is_none() || k.option.empty()) continue;  // the function's own
    switch (k.kind) {
      case Kind::kValue:
        add_value(words, k.name, k.option.c_str(), value);
        break;
      case Kind::kPath:
        // None was skipped above, so path_text always gets a real value here. The same holds for
        // the other cases that push the option themselves.
        words->push_back(k.option);
        words->push_back(path_text(k.name, value));
        break;
      case Kind::kFlag:
        // --edges names a file; here the edges go into the results, which the caller sees to.
        if (flag_value(given, k.name) && k.option != "--edges") {
          words->push_back(k.option);
        }
        break;
      case Kind::kConduction:
        add_conduction(words, k.name, k.option.c_str(), value);
        break;
      case Kind::kPerSwitch:
        add_per_switch(words, k.name, k.option.c_str(), value);
        break;
      case Kind::kColumns:
        add_columns(words, value);
        break;
      case Kind::kKeys:
        words->push_back(k.option);
        words->push_back(keys_text(k.name, value));
        break;
      case Kind::kKeyValues:
        words->push_back(k.option);
        words->push_back(key_values_text(k.name, value));
        break;
      case Kind::kOwn:
        // Reached only if an option row names a keyword of this kind; the value stays with the
        // function even then.
        break;
    }
  }
}

// Absent and None both count as false. Only a real Python bool passes: 1, "yes" and numpy's own
// bool raise TypeError, so a value meant for another keyword is not taken as true.
bool flag_value(const py::dict& given, const char* name) {
  if (!given.contains(name)) return false;
  const py::object value = given[name];
  if (value.is_none()) return false;
  if (!py::isinstance<py::bool_>(value)) wrong_type(name, value, "True or False");
  return value.cast<bool>();
}

// The text starts with a comma because it continues a parameter list, and the bare * makes
// everything after it keyword-only. The kind alone picks the default shown: as_frame=False,
// name=None.
std::string keyword_signature(unsigned use) {
  std::string out = ", *";
  for (const Keyword& k : keyword_table()) {
    if ((k.use & use) == 0) continue;
    out += std::string(", ") + k.name + "=" + (k.kind == Kind::kFlag ? "False" : "None");
  }
  return out;
}

// Lays out each keyword as a name followed by its text from column 14 on. The column is counted
// from the last line break, in bytes.
std::string keyword_docs(unsigned use) {
  constexpr std::size_t kIndent = 14;
  constexpr std::size_t kWidth = 88;
  std::string out;
  for (const Keyword& k : keyword_table()) {
    if ((k.use & use) == 0) continue;
    std::string line = k.name;
    std::size_t column = line.size();
    // A name of 14 letters would leave no gap before its text; decimal_comma, with 13, still gets
    // one space.
    if (column >= kIndent) {
      line += "\n";  // a long name on a line of its own
      column = 0;
    }
    std::string text = k.doc;
    if (!k.option.empty()) text += " (" + k.option + ")";
    // Wrapped at kWidth columns, each line of the text under the first.
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t space = text.find(' ', at);
      if (space == std::string::npos) space = text.size();
      const std::string word = text.substr(at, space - at);
      // True only before the first word, where the padding replaces the separating space. At
      // column 80, a word of 7 letters ends exactly at 88 and stays, while one of 8 moves to the
      // next line. Words are never split, so a very long one may exceed the width.
      if (column <= kIndent) {
        line += std::string(kIndent - column, ' ');
      } else if (column + 1 + word.size() > kWidth) {
        line += "\n" + std::string(kIndent, ' ');
      } else {
        line += ' ';
      }
      line += word;
      column = line.size() - (line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1);
      // After the last word, space equals the text's size, so this steps past the end and stops
      // the loop.
      at = space + 1;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace rerorev::python
