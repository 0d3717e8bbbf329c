// A sweep's description: the tables of a sweep with the parameters of each (a CSV file
// with a `table` column), and the step values a simulator logs beside a stepped run.
#ifndef RERO_FORMATS_SWEEP_FILE_H_
#define RERO_FORMATS_SWEEP_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rerorev {

// One named value of a result: a finite decimal number, or else the text as written.
struct Parameter {
  std::string name;
  bool is_number = false;
  double number = 0;
  std::string text;  // as written (trimmed)
};

// `text` trimmed; a number when the whole of it is a finite decimal (a leading + allowed).
Parameter make_parameter(std::string name, std::string_view text);

struct SweepEntry {
  std::string table;  // as written; relative names are taken from the sweep file's folder
  int step = 0;       // the `step` column: one step of a stepped run; 0: every step
  std::size_t line = 0;
  std::vector<Parameter> parameters;  // in the heading's order, empty fields left out
};

struct Sweep {
  std::vector<std::string> names;  // the parameter columns, in order (not table, step)
  std::vector<SweepEntry> entries;
};

// Reads a sweep from CSV text: a heading line naming the columns (one of them `table`,
// any case; `step` optional), then one line per table; fields separated by commas,
// quoted with "" for a quote; blank lines and a UTF-8 byte-order mark ignored. False with
// a message naming `path` and the line.
bool parse_sweep(std::string_view text, const std::string& path, Sweep* sweep, std::string* error);

// Reads the sweep file at `path` (opened once). Relative table names are made relative
// to the file's folder.
bool read_sweep_file(const std::string& path, Sweep* sweep, std::string* error);

// The step values of a simulator log: one list per `.step a=1 b=2` line (blanks allowed
// around '='), in order, so that list N is step N's; an empty list for a line whose values
// cannot be read. The log may be UTF-16LE (with or without its byte-order mark) or 8-bit,
// its lines ended by LF, CR LF or a CR alone.
std::vector<std::vector<Parameter>> parse_step_log(std::string_view content);

// The log beside a raw file (`run.raw` -> `run.log`, any case), read when it is there;
// nothing for a file not named .raw, when there is no log or it lists no step.
std::vector<std::vector<Parameter>> read_step_log(const std::string& raw_path);

}  // namespace rerorev

#endif  // RERO_FORMATS_SWEEP_FILE_H_
