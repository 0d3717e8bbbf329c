// The waveform files of the analysis mode beyond the console run's table: ngspice raw files
// (ASCII and binary), LTspice raw files (UTF-16 header; binary or ASCII values; stepped
// runs), delimited text (comma, semicolon or tab; preamble rows; quoted headings;
// decimal comma) and oscilloscopes' binary captures (scope_capture.h). A file's format is
// found from its content, never its name.
//
// Every function reports failure as false plus one line in *error that begins with the
// file's name as given ("wave.csv:12: value 3 'n/a' is not a number", "run.raw: ..."), and
// never ends the process. Binary raw values are read through a memory map of the file.
// A path is opened once, by open_table (table_input.h), which the functions below on paths
// call.
#ifndef RERO_FORMATS_FORMATS_H_
#define RERO_FORMATS_FORMATS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/signal_unit.h"

namespace rerorev {

enum class InputFormat {
  kAuto,        // detect from the content
  kText,        // the console run's free-format table (read by the text table reader)
  kDelimited,   // delimited text: comma, semicolon or tab separated, with a heading
  kNgspiceRaw,  // ngspice raw file, ASCII or binary
  kLtspiceRaw,  // LTspice raw file, binary or ASCII
  // Oscilloscopes' binary captures (scope_capture.h): each family by its own signature.
  kTekWfm,       // Tektronix .wfm
  kTekIsf,       // Tektronix .isf: a text preamble and one binary curve block
  kLecroyTrc,    // Teledyne LeCroy .trc
  kKeysightBin,  // Keysight/Agilent "AG" and Rigol "RG" .bin containers
  kRsBin,        // Rohde & Schwarz .bin metadata with its .Wfm.bin samples
  kScopeHdf5,    // HDF5 captures (.h5)
  // Detected only, never asked for: bytes that no reader reads (a NUL, control codes),
  // an error "not a table: binary data at byte N".
  kBinary,
};

// "auto", "text", "delimited", "ngspice-raw", "ltspice-raw", a capture family's name
// ("tek-wfm", ...), "binary"; and back (nullopt when none, and for "binary").
std::string_view format_name(InputFormat format) noexcept;
std::optional<InputFormat> format_from_name(std::string_view name) noexcept;
// The names a user may give, in order: "auto, text, ... or ltspice-raw".
std::string format_names_text();

struct ReadOptions {
  InputFormat format = InputFormat::kAuto;
  // Raw files with several plots: the plot to read, by its Plotname (any case) or its
  // 1-based number in the file. Empty: the first transient plot.
  std::string raw_plot;
  // Delimited text: the comma is the decimal mark (and never a separator). With kAuto, a
  // file detected as kText is then read as kDelimited.
  bool force_decimal_comma = false;
};

// How many leading bytes detect_format looks at when a path is given.
inline constexpr std::size_t kDetectBytes = std::size_t{64} * 1024;

// The format of content that begins with `head` (the whole content, or its first
// kDetectBytes). Never kAuto.
//  - UTF-16 text: kLtspiceRaw (its reader names the file if it is not a raw file), but
//    kBinary when its first characters hold a control code (binary samples that merely
//    look like UTF-16);
//  - "Title:" first and a "No. Variables:" line: a raw file; kLtspiceRaw when its Command
//    line names LTspice, else kNgspiceRaw;
//  - text that the console run reads as a table: kText, except a tab-separated table with
//    decimal commas (which the console run would split into two values each) and a table
//    of fewer than seven columns whose heading names each row's values (which the console
//    run would read seven values at a time across its lines);
//  - text that the console run cannot read but the delimited reader can (semicolons,
//    quoted values, preamble rows before the heading, decimal commas): kDelimited;
//  - anything else: kText, whose reader names the value that is wrong.
// Before the text rules: a capture family's signature (scope_capture.h) gives that family,
// and NUL bytes and control codes that no text holds (binary_data_at) give kBinary.
InputFormat detect_format(std::string_view head);

// Where `head` (the first kDetectBytes at most) holds binary data rather than text: the
// offset of its first NUL byte or control code other than tab, line and page ends, escape
// and the end-of-text mark, when such bytes are more than a stray one (at least two, and
// more than one in 128); nullopt for text.
std::optional<std::size_t> binary_data_at(std::string_view head);

// The error for a kBinary file: "PATH: not a table: binary data at byte N".
std::string binary_data_error(const std::string& path, std::string_view head);

// The format `options` asks for, or the detected one, after force_decimal_comma.
InputFormat resolve_format(std::string_view head, const ReadOptions& options);

// A capture's shape as --list-columns shows it.
struct CaptureShape {
  std::string family;         // "Tektronix .wfm"
  std::string version;        // as the file gives it; may be empty
  std::uint64_t samples = 0;  // per channel and segment
  double interval = 0;        // seconds between samples
  std::size_t segments = 0;   // 1, or the FastFrame frames, the sequence's segments
};

struct ColumnList {
  InputFormat format = InputFormat::kAuto;
  // names[0] is the first column (time, or the first one); users number them from 1.
  // A delimited file without a heading row gives empty names.
  std::vector<std::string> names;
  // One per name: the column's unit where the file gives one (a units row, a unit inside a
  // heading's name, a raw file's variable type); the values read are in that unit.
  std::vector<SignalUnit> units;
  int steps = 0;  // stepped raw runs: the number of steps; else 0
  // Raw files: the Plotname of every plot in the file, and the 0-based plot listed.
  std::vector<std::string> plots;
  std::size_t plot = 0;
  std::optional<CaptureShape> capture;  // an oscilloscope's capture
};

// The columns of a file (open_table, table_input.h, for its header alone). kText gives the
// heading line's words (separated by blanks, tabs or commas, quotes removed).
bool list_columns(const std::string& path, const ReadOptions& options, ColumnList* out,
                  std::string* error);

struct ColumnData {
  int step = 0;                              // 0: not a stepped run; else the 1-based step number
  std::vector<std::vector<double>> columns;  // one per wanted column, in the order asked
};

// The values of the columns `wanted` (0-based indexes into ColumnList::names, in any order,
// repeats allowed): one ColumnData, or one per step of a stepped run. Raw files give the
// time of a compressed LTspice point as its absolute value. Warnings (plausible but odd
// content) are appended to *warnings, each a line that names the file. kText is not read
// here (false, with a message).
bool read_columns(const std::string& path, const ReadOptions& options,
                  const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
                  std::vector<std::string>* warnings, std::string* error);

// The same on content already in memory; `name` is the file name the messages give.
bool list_columns_in(std::string_view content, const std::string& name, const ReadOptions& options,
                     ColumnList* out, std::string* error);
bool read_columns_in(std::string_view content, const std::string& name, const ReadOptions& options,
                     const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
                     std::vector<std::string>* warnings, std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_FORMATS_H_
