// What the rows' tests and the fuzz target share: a table read by the row reader as it
// stands (whole lines of plain numbers by the short cut) and again with every value
// through the transfers, and the check that both give the same rows bit for bit, the
// same outcome, the same warnings and the same refusal.
#ifndef RERO_FORMATS_TABLE_ROWS_CHECK_TEST_H_
#define RERO_FORMATS_TABLE_ROWS_CHECK_TEST_H_

#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/fatal.h"
#include "formats/table_rows.h"
#include "model/quantities.h"
#include "model/waveforms.h"
#include "textio/file_units.h"

namespace rerorev::table_rows_check {

struct RowsRead {
  std::vector<TableRowReader::Outcome> outcomes;
  Waveforms rows;
  std::vector<std::string> warnings;
  std::string failure;  // the refusal's message, empty when none
};

// The rows of the file on `unit` after its heading line, of `heading_words` names.
inline RowsRead read_rows(int unit, const ColumnIndices& columns, std::size_t heading_words,
                          bool transfers_only) {
  RowsRead read;
  TableRowReader reader(columns, heading_words);
  if (transfers_only) reader.read_by_transfers_only();
  UnitConnection* connection = units().find(unit);
  if (connection == nullptr || !connection->next_record()) return read;
  try {
    for (;;) {
      const TableRowReader::Outcome outcome = reader.read_row(*connection, &read.rows);
      read.outcomes.push_back(outcome);
      if (outcome != TableRowReader::Outcome::kRow) break;
    }
  } catch (const RunFailure& failure) {
    read.failure = reader.failure_text(failure, "t");
  }
  reader.add_warnings("t", &read.warnings);
  return read;
}

// Where the two readings part, or empty when they agree.
inline std::string difference(RowsRead& a, RowsRead& b) {
  if (a.outcomes != b.outcomes) return "the outcomes differ";
  if (a.failure != b.failure) return "refusals '" + a.failure + "' and '" + b.failure + "'";
  if (a.warnings != b.warnings) return "the warnings differ";
  for (std::size_t q = 0; q < kAllQuantities; ++q) {
    const std::vector<double>& x = samples_of(a.rows, q);
    const std::vector<double>& y = samples_of(b.rows, q);
    if (x.size() != y.size()) return "quantity " + std::to_string(q) + ": row counts differ";
    if (!x.empty() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) != 0) {
      return "quantity " + std::to_string(q) + ": values differ";
    }
  }
  return {};
}

}  // namespace rerorev::table_rows_check

#endif  // RERO_FORMATS_TABLE_ROWS_CHECK_TEST_H_
