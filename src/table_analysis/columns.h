// Which table column holds each quantity: `--columns vm=2,vdhi='V(drain_hi)',...`, by
// number (counted from 1) or by a heading's name, matched without regard to case.
#ifndef RERO_TABLE_ANALYSIS_COLUMNS_H_
#define RERO_TABLE_ANALYSIS_COLUMNS_H_

#include <string>
#include <string_view>
#include <vector>

#include "formats/text_table.h"

namespace rerorev {

struct ColumnChoice {
  int quantity = 0;  // index into kQuantityTable (model/quantities.h)
  int number = 0;    // the column's number, 0 when chosen by name, kNoColumn for none
  std::string name;
  bool bare = false;  // a number written alone (2), which a column's name may be too
};

// A quantity the table does not hold (`--columns id2=none`): its column number is 0 in
// ColumnIndices, and resolve_columns gives 0 for it.
inline constexpr int kNoColumn = -1;

// Parses a LIST of key=column pairs; a column is a number (#2 says it is one), a name,
// which may be quoted with ' or " (and then may hold commas) or written name:NAME (a name
// that is a number: name:2), or none (unquoted) for vdhi, id1, id2, vload and iload. False
// with a message.
bool parse_column_list(std::string_view list, std::vector<ColumnChoice>* choices,
                       std::string* error);

// The columns 1 to 7 in the order of kQuantityKeys, then each choice in turn over them.
// The gates are read only when both are chosen (else their columns are 0).
// A name is looked up in `names` (a table's heading or trace names), without regard to case
// (its case decides between names that differ in it alone), else without the unit inside
// the names ("CH1" for "CH1(V)"). False with a message that names the table, also when a
// name is held by several columns.
// A number written alone that another column's name is too (channels named 1, 2 by a
// scope) takes the column of that number; with `notes` given, a note says so and how to
// choose the other.
bool resolve_columns(const std::vector<ColumnChoice>& choices, const ColumnIndices& defaults,
                     const std::vector<std::string>& names, const std::string& table,
                     ColumnIndices* columns, std::string* error,
                     std::vector<std::string>* notes = nullptr);

// The 0-based index of `name` in `names`, matched without regard to case, or -1.
int find_name(const std::vector<std::string>& names, std::string_view name);

}  // namespace rerorev

#endif  // RERO_TABLE_ANALYSIS_COLUMNS_H_
