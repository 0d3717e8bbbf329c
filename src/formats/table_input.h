// One table, opened once: the file is opened, its first bytes read and its format found
// from them, and its header parsed, once; the values are then read from the same open
// file. A stream (a pipe, a FIFO, standard input) is read once, from its start: the
// bytes read to find the format are the first bytes of the table.
//
//   TableInput input;
//   if (!open_table(path, options, &input, &error)) ...;   // input.list(): the names
//   read_table(input, wanted, threads, &data, &warnings, &error);
//
// Failures are false plus one line naming the file, as in formats.h; running out of memory
// is a failure too ("not enough memory ..."), never an exception.
#ifndef RERO_FORMATS_TABLE_INPUT_H_
#define RERO_FORMATS_TABLE_INPUT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "formats/delimited.h"
#include "formats/formats.h"
#include "formats/raw_header.h"
#include "formats/scope_capture.h"
#include "formats/text_table.h"
#include "platform/mapped_file.h"

namespace rerorev {

enum class TableNeed;

class TableInput {
 public:
  const std::string& path() const noexcept { return path_; }
  InputFormat format() const noexcept { return list_.format; }
  // The traces as --list-columns shows them: a text table's heading words (quotes
  // removed), a delimited heading's names, a raw plot's variables. `steps` is left 0
  // until count_steps.
  const ColumnList& list() const noexcept { return list_; }
  // The names a column given by name is looked for among: the text table's heading split
  // at blanks, tabs and commas as the rows are, else list().names.
  const std::vector<std::string>& column_names() const noexcept;
  // A raw plot of a stepped run, or a raw file's transient plots read as a sweep
  // (read_table gives one ColumnData per step).
  // A capture of several segments likewise.
  bool stepped() const noexcept {
    return !sweep_.empty() || (!plots_.empty() && plots_[plot_].stepped) ||
           (capture_ && capture_->segment_x0.size() > 1);
  }
  // A text table without a single line: the failure its rows give ("... is empty ..."),
  // which comes before any column is looked for; else empty.
  const std::string& empty_error() const noexcept { return text_error_; }

 private:
  friend bool open_table(const std::string&, const ReadOptions&, TableInput*, std::string*,
                         TableNeed);
  friend bool count_steps(TableInput*, std::string*);
  friend bool read_table(TableInput*, const std::vector<std::size_t>&, int,
                         std::vector<ColumnData>*, std::vector<std::string>*, std::string*);

  std::string path_;
  ColumnList list_;
  std::unique_ptr<TextTable> text_;  // kText
  std::string text_error_;           // kText: an empty file, told when the rows are read
  MappedFile bytes_;                 // the other formats
  RawDialect dialect_ = RawDialect::kNgspice;
  std::vector<RawPlot> plots_;
  std::size_t plot_ = 0;
  std::vector<std::size_t> sweep_;  // the transient plots read as the steps of a sweep
  DelimitedLayout layout_;
  std::unique_ptr<Capture> capture_;        // an oscilloscope's capture
  std::vector<std::string> open_warnings_;  // given with the values
};

// What the table is opened for: its values, or its header alone (--list-columns), for
// which a raw file too large for memory is read only as far as its headers.
enum class TableNeed { kValues, kHeader };

// Opens `path` and reads what the format and the names need.
bool open_table(const std::string& path, const ReadOptions& options, TableInput* input,
                std::string* error, TableNeed need = TableNeed::kValues);

// list().steps of a stepped raw run (its time trace decoded); nothing for other tables
// (a capture's segments are counted when it is opened).
bool count_steps(TableInput* input, std::string* error);

// The values of the traces `wanted` (0-based; for a text table each row takes as many
// values as the highest wanted, at least seven): one ColumnData, or one per step of a
// stepped run. `threads` convert a large text table (1: in sequence). A mapped file that
// changed under the read fails ("... changed while it was read").
bool read_table(TableInput* input, const std::vector<std::size_t>& wanted, int threads,
                std::vector<ColumnData>* out, std::vector<std::string>* warnings,
                std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_TABLE_INPUT_H_
