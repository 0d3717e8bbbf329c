// The rows of the free-format table, one at a time, by the console run's list rules: a
// row takes max(7, highest column) values into the row buffer, may run over several lines
// and drops the rest of its last line; the buffer keeps its values from row to row, so a
// null value or a row that ends its list early (a slash) leaves the previous row's values
// standing. Counts what the table's warnings report.
#ifndef RERO_FORMATS_TABLE_ROWS_H_
#define RERO_FORMATS_TABLE_ROWS_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/fatal.h"
#include "model/quantities.h"
#include "model/waveforms.h"
#include "textio/file_units.h"

namespace rerorev {

// The quantities in the order of model/quantities.h, each with the 1-based table column
// it comes from: time, vm, vdhi, id1, id2, vload, iload, then the optional gate voltages
// vgs1 and vgs2 and the bus's ibus and vbus, whose column is 0 when they are not read. The
// seven come first and always.
using ColumnIndices = std::array<int, kAllQuantities>;
using RowQuantities = std::array<double, kAllQuantities>;

// The quantities read for `columns`: the seven, then each optional one up to the last that
// has a column (the gates when both have one). An optional quantity within them that has
// no column is read from the time's and left out after the read.
inline std::size_t quantities_read(const ColumnIndices& columns) noexcept {
  std::size_t read = kQuantities;
  for (int q = kQuantities; q < kAllQuantities; ++q) {
    const bool given = is_gate(q) ? columns[kLowGate] > 0 && columns[kHighGate] > 0
                                  : columns[static_cast<std::size_t>(q)] > 0;
    if (given) read = static_cast<std::size_t>(q) + 1;
  }
  return read;
}

// The columns of `w` in the order of the quantities.
std::array<std::vector<double>*, kAllQuantities> quantity_columns(Waveforms* w) noexcept;

// The message of a read's refusal in the table at `path`, `item` the value being read
// (from 1; 0 for the heading): "FILE:LINE: value K 'TEXT' is not a number" and the like.
std::string table_failure_text(const RunFailure& failure, const std::string& path, int item);

class TableRowReader {
 public:
  // `heading_words`: the names the heading gives, to tell a row with more values.
  TableRowReader(const ColumnIndices& columns, std::size_t heading_words);

  enum class Outcome {
    kRow,               // a row read and appended
    kEnd,               // no line left where a row would begin
    kIncomplete,        // the file ends within the row, which is left out
    kColumnPastValues,  // the first row: a column past its line's values (column_error)
  };

  // Reads the row that begins at the connection's next line and appends its quantities to
  // `out`. A value the list rules refuse throws RunFailure (failure_text words it).
  Outcome read_row(UnitConnection& connection, Waveforms* out);

  // Values each row takes.
  int width() const noexcept { return width_; }
  // The values on the first row's line (0 until a row was read).
  int first_row_values() const noexcept { return first_row_values_; }
  // Whether a row whose line holds more than its values counts as a row with more values
  // than the heading names (known once the first row was read).
  bool counts_long_rows() const noexcept {
    return heading_names_rows_ && width_ >= first_row_values_;
  }
  const ColumnIndices& columns() const noexcept { return columns_; }
  // The quantities each row gives (quantities_read of the columns).
  std::size_t quantities() const noexcept { return quantities_; }

  // Every value through the transfers, never a whole line by the short cut: the reading
  // the whole-line short cut is checked against.
  void read_by_transfers_only() noexcept { whole_lines_ = false; }

  // `count` rows read elsewhere, each one line of plain numbers with nothing past its
  // values that counts: the last one's quantities stand in the buffer for the rows after.
  void take_rows(const RowQuantities& last, std::size_t count) noexcept;

  // table_failure_text for the value the row was at.
  std::string failure_text(const RunFailure& failure, const std::string& path) const {
    return table_failure_text(failure, path, item_);
  }
  // The message of kColumnPastValues.
  std::string column_error(const std::string& path) const;
  // The warnings for what the rows read so far held.
  void add_warnings(const std::string& path, std::vector<std::string>* warnings) const;

 private:
  ColumnIndices columns_;
  std::size_t quantities_;
  int width_;
  std::size_t heading_words_;
  std::vector<double> row_;
  long rows_ = 0;
  int first_row_values_ = 0;
  bool heading_names_rows_ = false;
  long first_row_line_ = 0;
  bool read_plain_line(std::string_view record, long line) noexcept;

  int item_ = 0;  // the value being read, for a refusal's message
  bool incomplete_ = false;
  long short_rows_ = 0;
  long first_short_line_ = 0;
  long long_rows_ = 0;
  long first_long_line_ = 0;
  bool whole_lines_ = true;
  // The columns of the Waveforms the rows go to, looked up once.
  Waveforms* targets_of_ = nullptr;
  std::array<std::vector<double>*, kAllQuantities> targets_{};
};

}  // namespace rerorev

#endif  // RERO_FORMATS_TABLE_ROWS_H_
