// The headers of a simulator's raw file: one or more plots, each a header of "Key: value"
// lines (Title, Date, Plotname, Flags, No. Variables, No. Points, Variables with one line
// per trace, and optional Offset, Command, Option, Dimensions, Backannotation lines) and
// then "Binary:" and the values as bytes, or "Values:" and the values as text. ngspice
// writes 8-bit text and 8-byte values; LTspice writes the text in UTF-16LE and its traces
// after the first as 4-byte values unless the flags say "double".
#ifndef RERO_FORMATS_RAW_HEADER_H_
#define RERO_FORMATS_RAW_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rerorev {

enum class RawDialect { kNgspice, kLtspice };

struct RawVariable {
  std::string name;  // such as time, v(sw), V(n001), I(R1)
  std::string type;  // such as time, voltage, current, device_current
};

struct RawPlot {
  std::string plotname;  // such as "Transient Analysis"
  bool complex = false;
  bool stepped = false;      // LTspice: a .step run, the steps one after another
  bool all_double = false;   // LTspice: every value 8 bytes
  bool fast_access = false;  // LTspice: the values trace by trace, not point by point
  bool binary = true;        // "Binary:", else "Values:" (text)
  bool utf16 = false;        // the header (and text values) in UTF-16LE
  std::size_t points = 0;
  std::vector<RawVariable> variables;
  std::size_t data_begin = 0;   // byte offset of the values
  std::size_t data_end = 0;     // one past them
  std::size_t values_line = 0;  // text values: the line they begin on; 0 when not known
};

// Bytes one value of variable `index` takes in a binary plot.
std::size_t raw_value_width(const RawPlot& plot, RawDialect dialect, std::size_t index);

// Every plot of the file, in order. False with a message naming the file and the line (or
// byte) when a header is malformed, a header names fewer traces than it counts, or a binary
// plot holds fewer bytes than its points need.
bool parse_raw_plots(std::string_view bytes, RawDialect dialect, const std::string& name,
                     std::vector<RawPlot>* plots, std::string* error);

// The same from the file's first bytes `head` alone, for a file of `file_size` bytes: the
// headers of plots whose binary values lie past `head` are known from their counts. A plot
// whose values run past `head` with more of the file after them fails ("not enough memory
// to read the file past the values of plot N"): what follows is not at hand.
bool parse_raw_headers(std::string_view head, std::uint64_t file_size, RawDialect dialect,
                       const std::string& name, std::vector<RawPlot>* plots, std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_RAW_HEADER_H_
