/*
 * Reads a table of numbers from a text file into the seven columns of a Waveforms. open connects
 * the file and splits its heading line into names_; read then takes rows from the same connection
 * up to the end of the file, so open has to succeed first. A RunFailure thrown on the way becomes
 * a message in *error and a false result, while rows that are merely too short or too long are
 * counted and reported as warnings after the last row.
 */
#include "analysis/text_table.h"

#include <algorithm>
#include <new>

#include "analysis/input_file.h"
#include "checks/catalogue.h"
#include "checks/fatal.h"
#include "textio/list_reader.h"

namespace rerorev {

namespace {

constexpr int kTableUnit = 192;
// Rows read before the bytes per row are measured to size the columns.
constexpr std::size_t kSampleRows = 1024;

// Builds the message for a failure caught in open or read. item is the value's place in its row,
// counted from 1, and appears only where the text was not a number.
std::string read_failure_text(const RunFailure& failure, const std::string& path, int item) {
  const std::string place = path + ":" + std::to_string(failure.record) + ": ";
  switch (failure.number) {
    case msg::kSyntax:
    case msg::kConversion:
      return place + "value " + std::to_string(item) + " '" + failure.value + "' is not a number";
    case msg::kBufferMemory:
      return place + "the line is too long to hold in memory";
    case msg::kReadError:
      return path + ": the file cannot be read (error after line " +
             std::to_string(failure.record) + ")";
    default:
      return place + "the row cannot be read (" + std::to_string(failure.number) + ")";
  }
}

void reserve_all(Waveforms* w, std::size_t rows) {
  for (std::vector<double>* c :
       {&w->time, &w->vm, &w->vdhi, &w->id1, &w->id2, &w->vload, &w->iload}) {
    c->reserve(rows);
  }
}

}  // namespace

// Spaces, tabs and commas all separate, and a run of them counts as one, so "a,,b" gives "a" and
// "b" with no empty word for the gap.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

TextTable::~TextTable() {
  connection_.disconnect();
}

bool TextTable::open(const std::string& path, std::string* error) {
  path_ = path;
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  size_ = file.size;
  connection_.connect(kTableUnit, path, file.handle, true);
  try {
    std::optional<std::string_view> heading = connection_.next_record();
    if (!heading) {
      *error = path + ": the file is empty: a table needs a heading line and rows";
      return false;
    }
    names_ = split_words(*heading);
  } catch (const RunFailure& failure) {
    *error = read_failure_text(failure, path, 0);
    return false;
  }
  return true;
}

bool TextTable::read(const ColumnIndices& columns, Waveforms* out,
                     std::vector<std::string>* warnings, std::string* error) {
  // Column indices count from 1, so the largest is the number of values each row has to deliver,
  // with seven as the least: columns up to 5 give a width of 7, a column 9 gives 9.
  const int width = std::max(7, *std::max_element(columns.begin(), columns.end()));
  // The row buffer keeps its values from row to row: a null value or a row that ends its
  // list early leaves the previous row's values standing, as in the console run.
  std::vector<double> row(static_cast<std::size_t>(width), 0.0);
  *out = Waveforms();
  const std::uint64_t after_heading = connection_.offset();
  long short_rows = 0;
  long first_short_line = 0;
  long long_rows = 0;
  long first_long_line = 0;
  bool heading_names_rows = false;
  // Declared outside the loop so that the handler below can name the value being read when the
  // failure was thrown.
  int item = 0;
  bool incomplete = false;
  try {
    for (;;) {
      ListReader reader(connection_, true);
      // Taken before the row is read, so it is the row's first line; the comparison further down
      // uses it to see whether the row ran on.
      const long line = connection_.records() + 1;
      if (reader.begin() == ReadStatus::kEndOfFile) break;
      if (out->rows() == 0 && first_row_values_ == 0) {
        first_row_values_ = static_cast<int>(split_words(reader.current_record()).size());
        heading_names_rows = static_cast<int>(names_.size()) == first_row_values_;
        // Past the seven values of the console run's rows, a row is its line.
        if (width > 7 && first_row_values_ > 0 && width > first_row_values_) {
          *error = path_ + ":" + std::to_string(line) + ": column " + std::to_string(width) +
                   " lies past the row's " + std::to_string(first_row_values_) + " values";
          return false;
        }
      }
      bool complete = true;
      for (item = 1; item <= width; ++item) {
        if (reader.transfer(row[static_cast<std::size_t>(item - 1)]) == ReadStatus::kEndOfFile) {
          complete = false;
          break;
        }
      }
      // A row cut off by the end of the file leaves before any push_back, so the seven columns
      // keep equal lengths.
      if (!complete) {
        incomplete = true;
        break;
      }
      // Extra values count only if the heading has as many names as the first row has values and
      // width covers them all: with nine named columns and a width of 7, the two unread ones are
      // expected and raise no warning.
      if (connection_.records() > line) {
        if (short_rows++ == 0) first_short_line = line;
      } else if (heading_names_rows && width >= first_row_values_ && reader.record_has_more()) {
        if (long_rows++ == 0) first_long_line = line;
      }
      reader.finish();
      out->time.push_back(row[static_cast<std::size_t>(columns[0] - 1)]);
      out->vm.push_back(row[static_cast<std::size_t>(columns[1] - 1)]);
      out->vdhi.push_back(row[static_cast<std::size_t>(columns[2] - 1)]);
      out->id1.push_back(row[static_cast<std::size_t>(columns[3] - 1)]);
      out->id2.push_back(row[static_cast<std::size_t>(columns[4] - 1)]);
      out->vload.push_back(row[static_cast<std::size_t>(columns[5] - 1)]);
      out->iload.push_back(row[static_cast<std::size_t>(columns[6] - 1)]);
      if (out->rows() == kSampleRows && size_ > 0) {
        // Size the columns once for the whole file, so they are not regrown as they fill.
        const std::uint64_t used = connection_.offset() - after_heading;
        // Dividing before multiplying keeps the products small. At 100 bytes a row, used is
        // 102400, and a total of 10000000 gives 97 * 1024 + 672 + 1024 = 101024, one sample above
        // the 100000 rows expected.
        const auto total = static_cast<std::uint64_t>(size_) - after_heading;
        if (used > 0)
          reserve_all(out,
                      static_cast<std::size_t>(total / used * kSampleRows +
                                               total % used * kSampleRows / used + kSampleRows));
      }
    }
  } catch (const RunFailure& failure) {
    *error = read_failure_text(failure, path_, item);
    // Rows stored so far stay in *out, and the counts of short and long rows are dropped, since
    // warnings are written only below.
    return false;
  } catch (const std::bad_alloc&) {
    *error = path_ + ": not enough memory for " + std::to_string(out->rows()) + " rows";
    return false;
  }
  if (incomplete) {
    warnings->push_back(path_ + ": the last row ends before its " + std::to_string(width) +
                        " values and is left out");
  }
  if (short_rows > 0) {
    warnings->push_back(path_ + ":" + std::to_string(first_short_line) + ": " +
                        std::to_string(short_rows) +
                        (short_rows == 1 ? " row holds" : " rows hold") + " fewer than " +
                        std::to_string(width) + " values on its line and runs on to the next");
  }
  if (long_rows > 0) {
    warnings->push_back(path_ + ":" + std::to_string(first_long_line) + ": " +
                        std::to_string(long_rows) + (long_rows == 1 ? " row holds" : " rows hold") +
                        " more values than the heading names; the rest are ignored");
  }
  return true;
}

}  // namespace rerorev
