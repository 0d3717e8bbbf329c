// The console run's waveform table as the analysis mode's format detection sees it: one
// heading line, then rows of seven values each in the console run's value-list grammar
// (blanks, tabs or commas between values; null values, repeat counts, slashes, D and Q
// exponents, INF and NAN words, parenthesised pairs), a row free to run over several lines
// and whatever follows its seventh value on its last line unread.
#ifndef RERO_FORMATS_TEXT_PROBE_H_
#define RERO_FORMATS_TEXT_PROBE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rerorev {

struct TableProbe {
  bool reads = true;         // the console run reads every row of the text
  std::size_t bad_line = 0;  // else the 1-based line where its reading fails
};

// Reads `text` as the console run reads its table, without converting anything. When
// `cut` is set, `text` is only the beginning of the file: its last line, if it has no line
// end, is not looked at, and a value the end of the text interrupts does not count as a
// failure.
TableProbe probe_console_table(std::string_view text, bool cut);

// The words of the heading line (the first line, which a line feed or a CR alone ends):
// separated by blanks, tabs or commas (not a comma inside brackets: "v(a,b)"); a word in double or
// single quotes loses them (a quoted word may hold blanks); a UTF-8 byte-order mark before the line
// is not part of the first word; a unit in brackets after a name stays with it ("Time (us)").
std::vector<std::string> heading_words(std::string_view text);

}  // namespace rerorev

#endif  // RERO_FORMATS_TEXT_PROBE_H_
