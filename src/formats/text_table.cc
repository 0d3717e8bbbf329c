#include "formats/text_table.h"

#include <algorithm>
#include <new>

#include "diagnostics/fatal.h"
#include "formats/parallel_table.h"
#include "formats/signal_unit.h"
#include "formats/text_probe.h"
#include "platform/input_file.h"
#include "textio/control_values.h"

namespace rerorev {

namespace {

// Rows read before the bytes per row are measured to size the columns.
constexpr std::size_t kSampleRows = 1024;

void reserve_all(Waveforms* w, std::size_t quantities, std::size_t rows) {
  const auto columns = quantity_columns(w);
  for (std::size_t q = 0; q < quantities; ++q) columns[q]->reserve(rows);
}

}  // namespace

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  join_bracketed_units(&words);
  return words;
}

TextTable::~TextTable() {
  connection_.disconnect();
}

bool TextTable::open(const std::string& path, std::string* error) {
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    path_ = path;
    *error = path + ": " + reason;
    return false;
  }
  return open(path, file, {}, error);
}

bool TextTable::open(const std::string& path, const InputFile& file, std::string_view head,
                     std::string* error) {
  path_ = path;
  empty_ = false;
  size_ = file.size;
  file_ = file.handle;
  connection_.connect(kTableUnit, path, file.handle, true);
  connection_.set_line_ends(LineEnds::kFileOwn);
  try {
    if (size_ >= 0 && !head.empty()) {
      if (!seek_input_file(file_, 0)) {
        *error = path + ": the file cannot be read from its start again";
        return false;
      }
    } else {
      connection_.prime(head);
    }
    std::optional<std::string_view> heading = connection_.next_record();
    if (!heading) {
      empty_ = true;
      *error = path + ": the file is empty: a table needs a heading line and rows";
      return false;
    }
    // The names by the rule the listing shows them: quotes taken off, a byte-order mark
    // passed over.
    names_ = heading_words(*heading);
  } catch (const RunFailure& failure) {
    *error = table_failure_text(failure, path, 0);
    return false;
  }
  return true;
}

// A regular file from its start again, past its heading, for a read on fewer threads.
bool TextTable::restart() {
  if (size_ < 0 || !seek_input_file(file_, 0)) return false;
  connection_.connect(kTableUnit, path_, file_, true);
  connection_.set_line_ends(LineEnds::kFileOwn);
  return connection_.next_record().has_value();
}

bool TextTable::read(const ColumnIndices& columns, Waveforms* out,
                     std::vector<std::string>* warnings, std::string* error, int threads) {
  for (;;) {
    try {
      return read_rows(columns, out, warnings, error, threads);
    } catch (const std::bad_alloc&) {
      *out = Waveforms();
      if (threads <= 1 || !restart()) {
        *error = path_ + ": not enough memory for the table's rows";
        return false;
      }
      threads /= 2;
    }
  }
}

bool TextTable::read_rows(const ColumnIndices& columns, Waveforms* out,
                          std::vector<std::string>* warnings, std::string* error, int threads) {
  bool parallel = false;
  TableRowReader rows(columns, names_.size());
  *out = Waveforms();
  const std::uint64_t after_heading = connection_.offset();
  try {
    for (;;) {
      const TableRowReader::Outcome outcome = rows.read_row(connection_, out);
      first_row_values_ = rows.first_row_values();
      if (outcome == TableRowReader::Outcome::kColumnPastValues) {
        *error = rows.column_error(path_);
        *out = Waveforms();
        return false;
      }
      if (outcome != TableRowReader::Outcome::kRow) break;
      // The threads cut the file at line feeds: a table whose lines end with a CR alone is
      // read in sequence.
      if (out->rows() == 1 && threads > 1 && !connection_.lines_end_at_cr() &&
          worth_reading_in_parallel(size_, connection_.offset())) {
        parallel = true;
        read_rows_in_parallel({path_, size_, &connection_, file_}, threads, &rows, out);
        break;
      }
      if (out->rows() == kSampleRows && size_ > 0) {
        // Size the columns once for the whole file, so they are not regrown as they fill;
        // a sixteenth more, as the rows sampled may be shorter than the rest.
        const std::uint64_t used = connection_.offset() - after_heading;
        const auto total = static_cast<std::uint64_t>(size_) - after_heading;
        if (used > 0) {
          const std::uint64_t estimate =
              total / used * kSampleRows + total % used * kSampleRows / used + kSampleRows;
          try {
            reserve_all(out, rows.quantities(), static_cast<std::size_t>(estimate + estimate / 16));
          } catch (const std::bad_alloc&) {
            // No room to size them ahead: they grow as they fill, as far as memory allows.
          }
        }
      }
    }
  } catch (const RunFailure& failure) {
    *error = rows.failure_text(failure, path_);
    *out = Waveforms();
    return false;
  } catch (const std::bad_alloc&) {
    if (parallel) throw;  // read again on fewer threads
    *error = path_ + ": not enough memory for " + std::to_string(out->rows()) + " rows";
    *out = Waveforms();
    return false;
  }
  rows.add_warnings(path_, warnings);
  return true;
}

}  // namespace rerorev
