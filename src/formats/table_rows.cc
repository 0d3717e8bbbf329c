/*
 * Turns the lines of a free-format table into samples, one row per call, and words the messages
 * for what goes wrong. Each row fills a buffer that outlives it, by a quick scan of the whole line
 * or else value by value through the list reader; the chosen columns are then appended to the
 * caller's waveforms. The first row fixes what later rows are measured against.
 */
#include "formats/table_rows.h"

#include <algorithm>

#include "diagnostics/catalogue.h"
#include "formats/shown_text.h"
#include "formats/text_table.h"
#include "textio/list_reader.h"

namespace rerorev {

std::string table_failure_text(const RunFailure& failure, const std::string& path, int item) {
  const std::string place = path + ":" + std::to_string(failure.record) + ": ";
  switch (failure.number) {
    case msg::kSyntax:
    case msg::kConversion:
      return place + "value " + std::to_string(item) + " '" + shown_text(failure.value, 200) +
             "' is not a number";
    case msg::kBufferMemory:
      return place + "the line is too long to hold in memory";
    case msg::kReadError:
      return path + ": the file cannot be read (error after line " +
             std::to_string(failure.record) + ")";
    default:
      return place + "the row cannot be read (" + std::to_string(failure.number) + ")";
  }
}

std::array<std::vector<double>*, kAllQuantities> quantity_columns(Waveforms* w) noexcept {
  std::array<std::vector<double>*, kAllQuantities> columns{};
  for (std::size_t q = 0; q < columns.size(); ++q) columns[q] = &samples_of(*w, q);
  return columns;
}

// The width is the highest column but at least seven: a highest column of 9 gives 9, one of 5
// still gives 7. The buffer starts at zeros, which a null value in the first row leaves standing.
TableRowReader::TableRowReader(const ColumnIndices& columns, std::size_t heading_words)
    : columns_(columns),
      quantities_(quantities_read(columns)),
      width_(std::max(7, *std::max_element(columns.begin(), columns.end()))),
      heading_words_(heading_words),
      row_(static_cast<std::size_t>(width_), 0.0) {}

TableRowReader::Outcome TableRowReader::read_row(UnitConnection& connection, Waveforms* out) {
  ListReader reader(connection, true);
  const long line = connection.records() + 1;
  if (reader.begin() == ReadStatus::kEndOfFile) return Outcome::kEnd;
  if (rows_ == 0 && first_row_values_ == 0) {
    first_row_values_ = static_cast<int>(split_words(reader.current_record()).size());
    heading_names_rows_ = heading_words_ == static_cast<std::size_t>(first_row_values_);
    first_row_line_ = line;
    // Past the seven values of the console run's rows, a row is its line.
    if (width_ > 7 && first_row_values_ > 0 && width_ > first_row_values_) {
      // With column 9 wanted and seven values on the first line, reading stops here with nothing
      // stored; at width 7 a first line of five values runs on to the next line instead.
      return Outcome::kColumnPastValues;
    }
  }
  if (rows_ == 0 || !whole_lines_ || !read_plain_line(reader.current_record(), line)) {
    // The loop counts in a member so that a refusal thrown by a transfer leaves the value's number
    // for failure_text.
    for (item_ = 1; item_ <= width_; ++item_) {
      if (reader.transfer(row_[static_cast<std::size_t>(item_ - 1)]) == ReadStatus::kEndOfFile) {
        incomplete_ = true;
        return Outcome::kIncomplete;
      }
    }
    // A row that ran over several lines counts as short only, even when its last line holds more
    // than it needed.
    if (connection.records() > line) {
      if (short_rows_++ == 0) first_short_line_ = line;
    } else if (counts_long_rows() && reader.record_has_more()) {
      if (long_rows_++ == 0) first_long_line_ = line;
    }
  }
  reader.finish();
  if (out != targets_of_) {
    targets_ = quantity_columns(out);
    targets_of_ = out;
  }
  // Appending waits until the whole row is in, so a row cut off or refused leaves no partial
  // samples behind.
  for (std::size_t q = 0; q < quantities_; ++q) {
    targets_[q]->push_back(row_[static_cast<std::size_t>(columns_[q] - 1)]);
  }
  ++rows_;
  return Outcome::kRow;
}

// The line as the transfers would read it when each of its values is a plain number the
// short cut takes: the same values into the row, from the same places, and the same count
// of rows with more values. A value the short cut leaves alone stops it with nothing
// stored at or past that value; the transfers then read the line again from its start,
// storing what it stored before.
bool TableRowReader::read_plain_line(std::string_view record, long line) noexcept {
  const char* p = record.data();
  const char* const end = p + record.size();
  bool value_before = false;
  for (double& value : row_) {
    p = scan_plain_real(p, end, value_before, value);
    if (p == nullptr) return false;
  }
  // Counted only after every value is taken, so a line handed back to the transfers is not counted
  // twice. After seven values, a trailing " , ," adds nothing, while " 8 9" adds one row.
  if (counts_long_rows()) {
    for (; p < end; ++p) {
      if (*p != ' ' && *p != '\t' && *p != ',') {
        if (long_rows_++ == 0) first_long_line_ = line;
        break;
      }
    }
  }
  return true;
}

// Refreshes only the buffer places the quantities come from. Once rows_ is above zero, the next
// line skips the first-row checks and may take the short cut.
void TableRowReader::take_rows(const RowQuantities& last, std::size_t count) noexcept {
  for (std::size_t q = 0; q < quantities_; ++q) {
    row_[static_cast<std::size_t>(columns_[q] - 1)] = last[q];
  }
  rows_ += static_cast<long>(count);
}

std::string TableRowReader::column_error(const std::string& path) const {
  return path + ":" + std::to_string(first_row_line_) + ": column " + std::to_string(width_) +
         " lies past the row's " + std::to_string(first_row_values_) + " values";
}

void TableRowReader::add_warnings(const std::string& path,
                                  std::vector<std::string>* warnings) const {
  if (incomplete_) {
    warnings->push_back(path + ": the last row ends before its " + std::to_string(width_) +
                        " values and is left out");
  }
  if (short_rows_ > 0) {
    warnings->push_back(
        path + ":" + std::to_string(first_short_line_) + ": " + std::to_string(short_rows_) +
        (short_rows_ == 1 ? " row holds" : " rows hold") + " fewer than " + std::to_string(width_) +
        (short_rows_ == 1 ? " values on its line and runs on to the next"
                          : " values on their lines and run on to the next"));
  }
  if (long_rows_ > 0) {
    warnings->push_back(path + ":" + std::to_string(first_long_line_) + ": " +
                        std::to_string(long_rows_) +
                        (long_rows_ == 1 ? " row holds" : " rows hold") +
                        " more values than the heading names; the rest are ignored");
  }
}

}  // namespace rerorev
