// Delimited text as oscilloscopes and spreadsheets write it: values separated by commas,
// semicolons, tabs (or runs of blanks); any number of preamble rows; a heading row, the last
// row that holds no number before the first row of numbers (a row after the heading that
// holds a number among other text is a row of values that fails, never preamble); values
// optionally in double quotes
// ("" inside for one quote). A semicolon- or tab-separated table may write its numbers with a
// decimal comma (1,5E-3) or a decimal point, one or the other in each number.
//
// Instruments' layouts beside that: a units row under the heading (`TIME,CH1` then `s,V`);
// units inside the heading's names (`Time (us)`); the time given by a start and an
// increment beside the heading (`X,CH1,Start,Increment` then `Sequence,Volt,-6e-3,2e-6`,
// the first column a sample number); the settings in the first three columns of the first
// rows beside the time and the value in the fourth and fifth of every row, without a
// heading (`Record Length,2500,,-0.025,-0.12`, `Source,CH1,,...`, `Vertical Units,V,,...`).
#ifndef RERO_FORMATS_DELIMITED_H_
#define RERO_FORMATS_DELIMITED_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "formats/real_field.h"
#include "formats/signal_unit.h"

namespace rerorev {

struct DelimitedLayout {
  char separator = ',';  // ',', ';', '\t', or ' ' for runs of blanks and tabs
  DecimalMark mark = DecimalMark::kPoint;
  std::size_t heading_line = 0;     // 1-based; 0 when the file has none
  std::size_t first_data_line = 0;  // 1-based
  std::size_t data_offset = 0;      // byte where that line begins
  std::vector<std::string> names;   // one per column ("" where the heading names none)
  std::vector<SignalUnit> units;    // one per column (dimension kUnknown where none is given)
  bool decimal_comma_seen = false;  // the first data row writes a number with a comma
  std::size_t skipped_fields = 0;   // fields before the data in every row (settings beside it)
  // Column 1 holds a sample number n, the time is start + n * increment.
  bool time_from_index = false;
  double start = 0;
  double increment = 0;
  std::size_t heading_count = 0;  // the names the heading row itself gives
  // delimited_head_reads: every row of the head holds one value per name of the heading.
  bool rows_agree = false;
  // The first column whose units row and heading give different units (the message).
  std::string unit_conflict;
  // The preamble times the sample numbers by an interval or from an origin that is no
  // finite time (an interval of 0): the layout is delimited text all the same.
  bool bad_setting = false;
};

// The layout from the beginning of `text`: false when no row of numbers is found (or the
// heading row is malformed, or a sample interval that would time the rows is no time above
// 0), with a message naming the file (and the line).
bool find_delimited_layout(std::string_view text, bool force_decimal_comma, const std::string& name,
                           DelimitedLayout* layout, std::string* error);

// Whether `head`, the beginning of a file (cut: its last line may be incomplete), reads as
// delimited text: a layout, and every full line after the heading a row of numbers. The
// layout found is stored when `layout` is given.
bool delimited_head_reads(std::string_view head, bool cut, DelimitedLayout* layout = nullptr);

// delimited_head_reads in its two steps, for a caller that may need only the first: the
// layout of the head (false when it has none), then whether every full line after the
// heading is a row of numbers under that layout (which sets its rows_agree).
bool delimited_head_layout(std::string_view head, bool cut, DelimitedLayout* layout);
bool delimited_head_rows_read(std::string_view head, bool cut, DelimitedLayout* layout);

bool list_delimited_columns(std::string_view text, const std::string& name,
                            const ReadOptions& options, ColumnList* out, std::string* error);

// The rows after a layout find_delimited_layout gave for the same text.
bool read_delimited_rows(std::string_view text, const std::string& name,
                         const DelimitedLayout& layout, const std::vector<std::size_t>& wanted,
                         std::vector<ColumnData>* out, std::vector<std::string>* warnings,
                         std::string* error);

bool read_delimited_columns(std::string_view text, const std::string& name,
                            const ReadOptions& options, const std::vector<std::size_t>& wanted,
                            std::vector<ColumnData>* out, std::vector<std::string>* warnings,
                            std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_DELIMITED_H_
