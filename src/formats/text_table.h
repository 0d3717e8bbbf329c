// The console run's table format read without its limits: one heading record, then rows
// of values in the free format (blanks, tabs or commas between values, a row may run over
// several lines, null values keep the previous row's value), as many rows as the file
// holds. The values are the console run's bits. Lines end as the file's first line ends:
// at LF or CR LF (a CR that ends the file ends its last line too), or at a CR alone.
#ifndef RERO_FORMATS_TEXT_TABLE_H_
#define RERO_FORMATS_TEXT_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/table_rows.h"
#include "model/waveforms.h"
#include "platform/input_file.h"
#include "textio/file_units.h"

namespace rerorev {

class TextTable {
 public:
  TextTable() = default;
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;
  ~TextTable();

  // Opens the file and reads its heading. False with a message naming the file.
  bool open(const std::string& path, std::string* error);
  // The same on a file open_input_file opened, whose first bytes `head` were already read
  // off it: a regular file is read again from its start, a stream goes on after them. The
  // handle is the table's from here on, whatever the outcome.
  bool open(const std::string& path, const InputFile& file, std::string_view head,
            std::string* error);
  // After a failed open: the file holds no line at all.
  bool empty() const noexcept { return empty_; }

  // The heading's words (split at blanks, tabs and commas), as column names.
  const std::vector<std::string>& names() const noexcept { return names_; }
  // The values on the first row's line (0 before read, or when the table has no row).
  int first_row_values() const noexcept { return first_row_values_; }

  // Reads every row into `out`. Each row takes as many values as the highest column asked
  // for, at least seven. False with a message naming the file, line and value; `warnings`
  // gets what is plausible but suspect; on a failure `out` is left empty. With `threads` above 1, a
  // large file is cut at line ends and converted by that many threads (parallel_table.h), with the
  // same rows, warnings and messages; when they run out of memory, the file is read again on
  // half as many, down to one.
  bool read(const ColumnIndices& columns, Waveforms* out, std::vector<std::string>* warnings,
            std::string* error, int threads = 1);

 private:
  std::string path_;
  UnitConnection connection_;
  FileHandle file_ = kNoFile;  // the connection's
  std::int64_t size_ = -1;
  std::vector<std::string> names_;
  int first_row_values_ = 0;
  bool empty_ = false;

  bool read_rows(const ColumnIndices& columns, Waveforms* out, std::vector<std::string>* warnings,
                 std::string* error, int threads);
  bool restart();
};

// Splits a heading or a row's line into its words at blanks, tabs and commas.
std::vector<std::string> split_words(std::string_view line);

}  // namespace rerorev

#endif  // RERO_FORMATS_TEXT_TABLE_H_
