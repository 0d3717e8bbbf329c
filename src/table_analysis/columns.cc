/*
 * Turns the text of --columns into a column number for each quantity, in two steps.
 * parse_column_list needs no table: it splits the text into choices by number, by name or none,
 * and refuses what is wrong in the text itself. resolve_columns then lays those choices over the
 * default columns for one table, looking the names up in that table's headings, so a list parsed
 * once can serve several tables. Both return false with a message when they fail.
 */
#include "table_analysis/columns.h"

#include <charconv>
#include <utility>

#include "formats/signal_unit.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

int quantity_of(std::string_view key) {
  for (int q = 0; q < kAllQuantities; ++q) {
    if (equals_ignoring_case(key, kQuantityKeys[q])) return q;
  }
  return -1;
}

std::string key_list() {
  std::string keys;
  for (int q = 0; q < kAllQuantities; ++q) {
    if (q > 0) keys += ", ";
    keys += kQuantityKeys[q];
  }
  return keys;
}

// The columns `name` may mean: those whose name it is (without regard to case; the one
// that matches its case too when several do), else those whose name it is without the
// unit inside ("CH1" for "CH1(V)").
std::vector<std::size_t> matching_columns(const std::vector<std::string>& names,
                                          std::string_view name) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (equals_ignoring_case(names[i], name)) found.push_back(i);
  }
  // Several names equal but for their case: the exact spelling decides if one column alone has it.
  // With "v(sw)" and "V(SW)" in the table, V(SW) gives the second; V(sw) gives both, which
  // resolve_columns reports as ambiguous.
  if (found.size() > 1) {
    std::vector<std::size_t> exact;
    for (std::size_t i : found) {
      if (names[i] == name) exact.push_back(i);
    }
    if (exact.size() == 1) return exact;
  }
  if (!found.empty()) return found;
  // Tried last, so a full name wins: with columns "CH1" and "CH1(V)", CH1 means the first and is
  // not ambiguous.
  std::string base;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (unit_in_name(names[i], &base) && equals_ignoring_case(base, name)) found.push_back(i);
  }
  return found;
}

}  // namespace

// Stops at the first match, whereas matching_columns keeps all the matches and lets the exact case
// decide.
int find_name(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (equals_ignoring_case(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

// Each pass starts with i at a key and ends with it past the following comma, so an empty list and
// a trailing comma are both accepted. On failure the choices parsed before the fault stay in
// *choices.
bool parse_column_list(std::string_view list, std::vector<ColumnChoice>* choices,
                       std::string* error) {
  std::size_t i = 0;
  while (i < list.size()) {
    const std::size_t equals = list.find('=', i);
    if (equals == std::string_view::npos) {
      *error = "--columns: '" + std::string(list.substr(i)) + "' is not KEY=COLUMN";
      return false;
    }
    const std::string_view key = list.substr(i, equals - i);
    const int quantity = quantity_of(key);
    if (quantity < 0) {
      *error = "--columns: unknown quantity '" + std::string(key) + "' (the keys are " +
               key_list() + ")";
      return false;
    }
    // *choices is not cleared on entry, so a quantity already in it counts as given too.
    for (const ColumnChoice& earlier : *choices) {
      if (earlier.quantity == quantity) {
        *error = "--columns: " + std::string(key) + " is given twice";
        return false;
      }
    }
    i = equals + 1;
    std::string value;
    bool quoted = false;
    if (i < list.size() && (list[i] == '\'' || list[i] == '"')) {
      const char quote = list[i];
      // The name ends at the next quote of the same kind, with no escapes: a name that holds ' has
      // to be written between ", and the other way round.
      const std::size_t close = list.find(quote, i + 1);
      if (close == std::string_view::npos) {
        *error = "--columns: the name for " + std::string(key) + " has no closing quote";
        return false;
      }
      value = std::string(list.substr(i + 1, close - i - 1));
      i = close + 1;
      quoted = true;
      if (i < list.size() && list[i] != ',') {
        *error = "--columns: a comma must follow the quoted name for " + std::string(key);
        return false;
      }
    } else {
      // A trace name such as v(g_hi,sw) holds a comma inside its parentheses: the name
      // runs to the first comma outside them.
      std::size_t stop = i;
      // In "v(g_hi,sw),id1=4" the depth is 1 at the first comma and 0 at the second, where the
      // name ends. A stray ')' leaves the depth at 0, and a '(' never closed takes in the rest of
      // the list.
      for (int depth = 0; stop < list.size() && (list[stop] != ',' || depth > 0); ++stop) {
        if (list[stop] == '(') ++depth;
        if (list[stop] == ')' && depth > 0) --depth;
      }
      value = std::string(list.substr(i, stop - i));
      i = stop;
    }
    if (i < list.size()) ++i;  // the comma
    if (value.empty()) {
      *error = "--columns: no column given for " + std::string(key);
      return false;
    }
    ColumnChoice choice;
    choice.quantity = quantity;
    // Quoted, 'none' is the name of a column.
    if (!quoted && equals_ignoring_case(value, "none")) {
      // Relies on the order of kQuantityKeys, which puts the time and the switch node first.
      if (quantity <= 1) {
        *error = "--columns: " + std::string(kQuantityKeys[quantity]) +
                 " cannot be none (the time and the switch node are always needed)";
        return false;
      }
      choice.number = kNoColumn;
      choices->push_back(std::move(choice));
      continue;
    }
    // #2: a number whatever the names; name:2 a name whatever it looks like.
    const bool hashed = !quoted && value.size() > 1 && value.front() == '#';
    // The length tests here and for '#' leave "name:" and "#" alone to be taken as plain names.
    if (!quoted && value.size() > 5 && starts_with_ignoring_case(value, "name:")) {
      choice.name = value.substr(5);
      choices->push_back(std::move(choice));
      continue;
    }
    const std::string digits = hashed ? value.substr(1) : value;
    int number = 0;
    // The number must use up the whole text: 2 is column 2 but 2nd is a name, and so is a quoted
    // '2'. A number too large for an int becomes a name as well or, after '#', an error. 0 and -1
    // do parse and are refused below.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (!quoted && ec == std::errc() && end == digits.data() + digits.size()) {
      if (number < 1) {
        *error = "--columns: column " + value + " for " + std::string(key) +
                 " is not a column number (they count from 1)";
        return false;
      }
      choice.number = number;
      choice.bare = !hashed;
    } else if (hashed) {
      *error = "--columns: '" + value + "' for " + std::string(key) +
               " is not a column number (#1, #2, ...)";
      return false;
    } else {
      choice.name = value;
    }
    choices->push_back(std::move(choice));
  }
  // Checked after the loop because the two gates may come in either order. A gate set to none does
  // not count, so vgs1=5,vgs2=none is refused just as vgs1=5 alone is.
  int gates = 0;
  for (const ColumnChoice& choice : *choices) {
    gates += is_gate(choice.quantity) && choice.number != kNoColumn ? 1 : 0;
  }
  if (gates == 1) {
    *error = "--columns: the gates are given together: vgs1 (low side) and vgs2 (high side)";
    return false;
  }
  return true;
}

namespace {

// A number alone that another column's name is too: which of them it took, and how to
// choose either.
void note_bare_number(const ColumnChoice& choice, const std::vector<std::string>& names,
                      const std::string& table, std::vector<std::string>* notes) {
  // With the headings "time", "1", "2", vm=2 takes column 2, headed "1", and the note points to
  // column 3, headed "2". A column whose heading is its own number is passed over, since both
  // readings agree there. The first clash ends the search: one note a choice.
  const std::string text = std::to_string(choice.number);
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] != text || k + 1 == static_cast<std::size_t>(choice.number)) continue;
    const std::string key = kQuantityKeys[choice.quantity];
    std::string note = table;
    note += ": " + key;
    note += "=" + text;
    note += " takes column " + text;
    note += ", not the column named '" + text;
    note += "' (column " + std::to_string(k + 1);
    note += "): " + key;
    note += "=name:" + text;
    note += " takes that one, " + key;
    note += "=#" + text;
    note += " this one";
    notes->push_back(std::move(note));
    return;
  }
}

}  // namespace

bool resolve_columns(const std::vector<ColumnChoice>& choices, const ColumnIndices& defaults,
                     const std::vector<std::string>& names, const std::string& table,
                     ColumnIndices* columns, std::string* error, std::vector<std::string>* notes) {
  // Worked on as a copy, so *columns is untouched when a name cannot be resolved.
  ColumnIndices chosen = defaults;
  for (const ColumnChoice& choice : choices) {
    if (choice.bare && notes != nullptr) note_bare_number(choice, names, table, notes);
    // A number of 0 marks a choice by name, which goes on to the lookup below; kNoColumn is stored
    // as 0, the mark of a quantity left out.
    if (choice.number > 0 || choice.number == kNoColumn) {
      chosen[static_cast<std::size_t>(choice.quantity)] = choice.number > 0 ? choice.number : 0;
      continue;
    }
    const std::vector<std::size_t> found = matching_columns(names, choice.name);
    if (found.size() > 1) {
      // Lists the columns as "2, 4 and 7", counted from 1 as the user writes them.
      std::string which;
      for (std::size_t k = 0; k < found.size(); ++k) {
        which += (k == 0                  ? ""
                  : k + 1 == found.size() ? " and "
                                          : ", ") +
                 std::to_string(found[k] + 1);
      }
      *error = table + ": the name '" + choice.name + "' for " + kQuantityKeys[choice.quantity];
      *error += " is held by columns " + which + ": choose one by its number (";
      *error +=
          std::string(kQuantityKeys[choice.quantity]) + "=" + std::to_string(found[0] + 1) + ")";
      return false;
    }
    if (found.empty()) {
      std::string known;
      // Twenty names at most, so that a wide table does not flood the message.
      for (std::size_t k = 0; k < names.size() && k < 20; ++k) {
        known += (k > 0 ? ", " : "") + names[k];
      }
      if (names.size() > 20) known += ", ...";
      *error = table + ": no column named '" + choice.name + "' for " +
               kQuantityKeys[choice.quantity] +
               (names.empty() ? std::string(": the heading names none")
                              : " (the heading names: " + known + ")");
      return false;
    }
    chosen[static_cast<std::size_t>(choice.quantity)] = static_cast<int>(found[0]) + 1;
  }
  *columns = chosen;
  return true;
}

}  // namespace rerorev
