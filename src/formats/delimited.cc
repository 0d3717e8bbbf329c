#include "formats/delimited.h"

#include <algorithm>
#include <cmath>

#include "formats/heading_text.h"
#include "formats/plain_number.h"
#include "formats/shown_text.h"
#include "formats/utf16.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

// Rows looked at for the separator and the heading.
constexpr std::size_t kLayoutLines = 1000;

struct Line {
  std::string_view text;
  std::size_t number = 0;  // 1-based
  std::size_t offset = 0;  // byte where it begins
};

// Lines ended by LF, CR LF or a lone CR.
class Lines {
 public:
  explicit Lines(std::string_view text, std::size_t offset = 0, std::size_t number = 1)
      : text_(text), pos_(offset), number_(number) {}

  bool next(Line* line) {
    if (pos_ >= text_.size()) return false;
    std::size_t stop = std::min(next_of('\n', &next_lf_), next_of('\r', &next_cr_));
    line->text = text_.substr(pos_, stop - pos_);
    line->number = number_++;
    line->offset = pos_;
    if (stop < text_.size() && text_[stop] == '\r' && stop + 1 < text_.size() &&
        text_[stop + 1] == '\n') {
      ++stop;
    }
    pos_ = stop + 1;
    return true;
  }

 private:
  // Where the next `end` at or after the line's start stands (the text's size when none),
  // found again only once the lines pass the one found before: each byte is looked at once
  // for each of the two ends, whichever ends the lines.
  std::size_t next_of(char end, std::size_t* found) noexcept {
    if (*found < pos_ || *found == kNotFound) {
      const std::size_t at = text_.find(end, pos_);
      *found = at == std::string_view::npos ? text_.size() : at;
    }
    return *found;
  }

  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  std::string_view text_;
  std::size_t pos_;
  std::size_t number_;
  std::size_t next_lf_ = kNotFound;
  std::size_t next_cr_ = kNotFound;
};

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

bool is_blank_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_space);
}

struct Field {
  std::string_view text;  // without its quotes and the blanks around it
  bool quoted = false;
  bool spaced = false;  // known to hold a blank or a tab: no number
};

enum class Split { kOk, kUnclosedQuote, kTextAfterQuote };

// The fields of one row; trailing empty fields (a separator ending the row) are dropped.
Split split_fields(std::string_view line, char separator, std::vector<Field>* fields) {
  fields->clear();
  if (separator != ' ' && line.find(separator) == std::string_view::npos &&
      line.find('"') == std::string_view::npos) {
    // No separator and no quote (a heading or a row another separator parts): one field.
    auto trimmed = [&](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
    std::size_t start = 0;
    std::size_t stop = line.size();
    while (start < stop && trimmed(line[start])) ++start;
    while (stop > start && trimmed(line[stop - 1])) --stop;
    if (stop > start) {
      const std::string_view text = line.substr(start, stop - start);
      const bool spaced =
          text.find(' ') != std::string_view::npos || text.find('\t') != std::string_view::npos;
      fields->push_back(Field{text, false, spaced});
    }
    return Split::kOk;
  }
  const bool blanks = separator == ' ';
  auto is_trimmed = [&](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    if (blanks) {
      while (i < n && is_space(line[i])) ++i;
      if (i == n) break;
    } else {
      while (i < n && is_trimmed(line[i])) ++i;
    }
    Field field;
    if (i < n && line[i] == '"') {
      const std::size_t start = ++i;
      for (;;) {
        if (i >= n) return Split::kUnclosedQuote;
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      field.text = line.substr(start, i - start);
      field.quoted = true;
      ++i;
      if (blanks) {
        if (i < n && !is_space(line[i])) return Split::kTextAfterQuote;
      } else {
        while (i < n && is_trimmed(line[i])) ++i;
        if (i < n && line[i] != separator) return Split::kTextAfterQuote;
      }
    } else {
      const std::size_t start = i;
      if (blanks) {
        while (i < n && !is_space(line[i])) ++i;
      } else {
        while (i < n && line[i] != separator) ++i;
      }
      std::size_t stop = i;
      while (stop > start && is_trimmed(line[stop - 1])) --stop;
      field.text = line.substr(start, stop - start);
    }
    fields->push_back(field);
    if (blanks) continue;
    if (i >= n) break;
    ++i;  // the separator
  }
  while (!fields->empty() && fields->back().text.empty() && !fields->back().quoted) {
    fields->pop_back();
  }
  return Split::kOk;
}

struct RowCheck {
  bool numbers = false;     // every value is a number (empty ones aside), and one at least
  std::size_t bad = 0;      // else the 1-based value that is not
  bool comma = false;       // a number with a decimal comma
  bool any_number = false;  // one value at least is a number
};

RowCheck check_row(const std::vector<Field>& fields, DecimalMark mark) {
  RowCheck check;
  bool any = false;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string_view text = fields[k].text;
    if (text.empty()) continue;
    double value;
    if (fields[k].spaced || !parse_real_field(text, mark, &value)) {
      if (check.bad == 0) check.bad = k + 1;
      continue;
    }
    any = true;
    check.comma |= text.find(',') != std::string_view::npos;
  }
  check.numbers = any && check.bad == 0;
  check.any_number = any;
  return check;
}

// Whether the row, parted at blanks and tabs instead, holds two values or more and a number
// among them (as split_fields with ' ' and check_row's any_number say), looking no further
// than it takes to know.
bool blank_parted_number(std::string_view line, DecimalMark mark, std::vector<Field>* scratch) {
  if (line.find('"') != std::string_view::npos) {  // whether the quotes close: the whole split
    return split_fields(line, ' ', scratch) == Split::kOk && scratch->size() > 1 &&
           check_row(*scratch, mark).any_number;
  }
  std::size_t words = 0;
  bool number = false;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && is_space(line[i])) ++i;
  const std::string_view rest = line.substr(i);
  if (rest.find('\t') == std::string_view::npos && rest.find(' ') == std::string_view::npos) {
    return false;  // one value at most
  }
  while (i < n) {
    while (i < n && is_space(line[i])) ++i;
    if (i == n) break;
    const std::size_t start = i;
    while (i < n && !is_space(line[i])) ++i;
    ++words;
    const std::string_view word = line.substr(start, i - start);
    double value = 0;
    number = number || (mark != DecimalMark::kComma && plain_number_end(word, 0) == word.size()) ||
             parse_real_field(word, mark, &value);
    if (number && words > 1) return true;
  }
  return false;
}

DecimalMark mark_for(char separator, bool force_decimal_comma) {
  if (force_decimal_comma) return DecimalMark::kComma;
  return separator == ',' ? DecimalMark::kPoint : DecimalMark::kEither;
}

std::string unescaped(const Field& field) {
  std::string text(field.text);
  if (field.quoted) {
    for (std::size_t at = text.find("\"\""); at != std::string::npos;
         at = text.find("\"\"", at + 1)) {
      text.erase(at, 1);
    }
  }
  return text;
}

std::string where(const std::string& name, std::size_t line) {
  return name + ":" + std::to_string(line) + ": ";
}

std::size_t text_start(std::string_view text) {
  return text.substr(0, 3) == "\xef\xbb\xbf" ? 3 : 0;  // a UTF-8 byte-order mark
}

// The fields of a data row once the settings beside it are set aside.
void drop_skipped(std::vector<Field>* fields, std::size_t skipped) {
  fields->erase(fields->begin(),
                fields->begin() + static_cast<std::ptrdiff_t>(std::min(skipped, fields->size())));
}

// Rows looked at for the settings beside the data.
constexpr std::size_t kSettingsRows = 40;

// An oscilloscope's export with its settings in the first three columns of its first rows
// (label, value, nothing) and the time and the value in the fourth and fifth of every row.
bool settings_beside_data(std::string_view text, std::size_t start, DelimitedLayout* layout) {
  Lines lines(text, start);
  Line line;
  std::vector<Field> fields;
  std::size_t rows = 0;
  bool labelled = false;
  std::string source = "CH";
  SignalUnit vertical;
  SignalUnit horizontal;
  while (rows < kSettingsRows && lines.next(&line)) {
    if (is_blank_line(line.text)) continue;
    if (split_fields(line.text, ',', &fields) != Split::kOk) return false;
    if (fields.size() != 5 || !fields[2].text.empty()) return false;
    double value;
    for (std::size_t k : {std::size_t{3}, std::size_t{4}}) {
      if (!parse_real_field(fields[k].text, DecimalMark::kPoint, &value)) return false;
    }
    if (rows++ == 0) {
      layout->first_data_line = line.number;
      layout->data_offset = line.offset;
    }
    const std::string_view label = fields[0].text;
    if (label.empty()) continue;
    if (parse_real_field(label, DecimalMark::kPoint, &value)) return false;
    labelled = true;
    const std::string setting = unescaped(fields[1]);
    if (equals_ignoring_case(label, "Source") && !setting.empty()) source = setting;
    if (equals_ignoring_case(label, "Vertical Units")) {
      if (auto unit = parse_unit(setting)) {
        vertical = *unit;
        vertical.place = "the settings (line " + std::to_string(line.number) + ")";
      }
    }
    if (equals_ignoring_case(label, "Horizontal Units")) {
      if (auto unit = parse_unit(setting)) {
        horizontal = *unit;
        horizontal.place = "the settings (line " + std::to_string(line.number) + ")";
      }
    }
  }
  if (!labelled || rows < 2) return false;
  layout->separator = ',';
  layout->mark = DecimalMark::kPoint;
  layout->heading_line = 0;
  layout->skipped_fields = 3;
  layout->decimal_comma_seen = false;
  layout->names = {"TIME", source};
  layout->units = {horizontal, vertical};
  return true;
}

bool is_units_row(const std::vector<Field>& fields) {
  bool any = false;
  for (const Field& field : fields) {
    if (field.text.empty()) continue;
    if (!parse_unit(field.text)) return false;
    any = true;
  }
  return any;
}

int find_field(const std::vector<Field>& fields, std::string_view name) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (equals_ignoring_case(fields[k].text, name)) return static_cast<int>(k);
  }
  return -1;
}

// Whether `row`, under the heading `heading`, gives the numbers of the heading's Start and
// Increment columns (`X,CH1,Start,Increment` then `Sequence,Volt,-6e-3,2e-6`): part of the
// heading, not a row of values.
bool gives_start_and_increment(std::string_view heading, std::string_view row, char separator,
                               DecimalMark mark) {
  std::vector<Field> names;
  std::vector<Field> values;
  if (split_fields(heading, separator, &names) != Split::kOk ||
      split_fields(row, separator, &values) != Split::kOk) {
    return false;
  }
  double value = 0;
  for (const char* column : {"Start", "Increment"}) {
    const int k = find_field(names, column);
    if (k <= 0 || static_cast<std::size_t>(k) >= values.size() ||
        !parse_real_field(values[static_cast<std::size_t>(k)].text, mark, &value)) {
      return false;
    }
  }
  return true;
}

// The heading (and a units row, or a start and an increment, under it) of a table whose
// first row of numbers follows `words`, the row before that being `above` when `has_above`.
bool take_heading(const Line& words, const Line& above, bool has_above, char separator,
                  DecimalMark mark, const std::string& name, DelimitedLayout* layout,
                  std::string* error) {
  std::vector<Field> row;
  std::vector<Field> upper;
  if (split_fields(words.text, separator, &row) != Split::kOk) {
    *error = where(name, words.number) + "the heading row has an unclosed quote";
    return false;
  }
  const bool upper_split =
      has_above && split_fields(above.text, separator, &upper) == Split::kOk && !upper.empty();
  layout->names.clear();
  layout->units.clear();
  layout->heading_line = words.number;
  if (upper_split) {
    const int start = find_field(upper, "Start");
    const int increment = find_field(upper, "Increment");
    double start_value = 0;
    double increment_value = 0;
    if (start > 0 && increment > 0 && static_cast<std::size_t>(start) < row.size() &&
        static_cast<std::size_t>(increment) < row.size() &&
        parse_real_field(row[static_cast<std::size_t>(start)].text, mark, &start_value) &&
        parse_real_field(row[static_cast<std::size_t>(increment)].text, mark, &increment_value)) {
      layout->heading_line = above.number;
      layout->time_from_index = true;
      layout->start = start_value;
      layout->increment = increment_value;
      for (std::size_t k = 0; k < upper.size(); ++k) {
        if (k == static_cast<std::size_t>(start) || k == static_cast<std::size_t>(increment)) {
          continue;
        }
        layout->names.push_back(heading_name(unescaped(upper[k])));
        std::optional<SignalUnit> unit;
        if (k < row.size()) unit = parse_unit(row[k].text);
        layout->units.push_back(unit.value_or(SignalUnit{}));
      }
      layout->units[0] = SignalUnit{Dimension::kTime, 0, "s", "the start and the increment"};
      return true;
    }
    if (is_units_row(row)) {
      layout->heading_line = above.number;
      for (std::size_t k = 0; k < upper.size(); ++k) {
        layout->names.push_back(heading_name(unescaped(upper[k])));
        std::optional<SignalUnit> unit;
        if (k < row.size()) unit = parse_unit(row[k].text);
        const std::optional<SignalUnit> named = unit_in_name(layout->names.back());
        if (unit && named &&
            (unit->dimension != named->dimension || unit->exponent != named->exponent)) {
          // Neither is guessed the right one: the table is refused once it is known to be
          // delimited text.
          if (layout->unit_conflict.empty()) {
            layout->unit_conflict = where(name, words.number) + "column " + std::to_string(k + 1) +
                                    ": the units row gives " + unit->text + ", but the heading '" +
                                    layout->names.back() + "' (line " +
                                    std::to_string(above.number) + ") gives " + named->text;
          }
        }
        if (unit) {
          unit->place = "the units row (line " + std::to_string(words.number) + ")";
        } else {
          unit = named;
        }
        layout->units.push_back(unit.value_or(SignalUnit{}));
      }
      return true;
    }
  }
  for (const Field& field : row) {
    layout->names.push_back(heading_name(unescaped(field)));
    layout->units.push_back(unit_in_name(layout->names.back()).value_or(SignalUnit{}));
  }
  return true;
}

// A preamble line that gives a setting by name: "Time interval: 0.08uS", "Sample
// interval,4e-9", "Xinc = 1e-9". The name is matched in any case; the value is the first
// field after it.
std::optional<std::string_view> preamble_setting(std::string_view line, std::string_view name) {
  while (!line.empty() && (is_space(line.front()) || line.front() == '"' || line.front() == '#')) {
    line.remove_prefix(1);
  }
  if (!starts_with_ignoring_case(line, name)) return std::nullopt;
  line.remove_prefix(name.size());
  std::size_t k = 0;
  while (k < line.size() && (is_space(line[k]) || line[k] == '"')) ++k;
  if (k == line.size() || std::string_view(":=,;\t").find(line[k]) == std::string_view::npos) {
    return std::nullopt;
  }
  line.remove_prefix(k + 1);
  while (!line.empty() && (is_space(line.front()) || line.front() == '"')) line.remove_prefix(1);
  line = line.substr(0, line.find_first_of(",;\t\""));
  while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
  return line;
}

// A time with its unit joined or apart ("0.08uS", "4e-9 s", "80ns"; seconds when none is
// given; an instrument's capital S is a second here).
std::optional<double> time_setting(std::string_view text, DecimalMark mark) {
  std::size_t end = 0;
  while (end < text.size() &&
         std::string_view("0123456789+-.,eE").find(text[end]) != std::string_view::npos) {
    // An 'e' begins a unit, not an exponent, unless a digit or sign follows it.
    if ((text[end] == 'e' || text[end] == 'E') &&
        (end + 1 >= text.size() ||
         std::string_view("0123456789+-").find(text[end + 1]) == std::string_view::npos)) {
      break;
    }
    ++end;
  }
  double value = 0;
  if (end == 0 || !parse_real_field(text.substr(0, end), mark, &value)) return std::nullopt;
  std::string unit(text.substr(end));
  while (!unit.empty() && is_space(unit.front())) unit.erase(0, 1);
  if (unit.empty()) return value;
  if (unit.back() == 'S') unit.back() = 's';
  const std::optional<SignalUnit> time = parse_time_unit(unit);
  if (!time) return std::nullopt;
  return to_base_unit(value, time->exponent);
}

// A table whose first column counts the samples while the preamble gives the interval
// between them ("Time interval: 0.08uS" above `No.,CH1`): its time is the sample number
// times the interval, from the preamble's origin where it gives one (Xorg). A heading that
// names the channels alone names the columns after the sample number; a setting taken for
// the heading (no heading follows it) names none. False with a message naming the line for
// an interval or an origin that is not a finite time (an interval not above 0), where the
// sample numbers would be timed by it.
bool take_preamble_interval(std::string_view text, std::size_t start, const std::string& name,
                            DelimitedLayout* layout, std::string* error) {
  if (layout->time_from_index || layout->names.empty()) return true;
  std::optional<double> interval;
  std::optional<double> origin;
  bool interval_named = false;
  bool heading_is_setting = false;
  std::string bad;  // the first setting that is no time, as a message
  const auto check = [&](const std::optional<double>& value, std::string_view written,
                         std::size_t number, const char* what, bool above_zero) {
    if (!bad.empty()) return;
    if (value && std::isfinite(*value) && (!above_zero || *value > 0)) return;
    bad = name + ":" + std::to_string(number) + ": the " + what + " '" + shown_text(written) +
          (above_zero ? "' is not a finite time above 0" : "' is not a finite time");
  };
  Lines lines(text, start);
  Line line;
  while (lines.next(&line) && line.number < layout->first_data_line) {
    bool setting = false;
    for (const char* name : {"Time interval", "Sample interval", "Xinc"}) {
      if (const auto value = preamble_setting(line.text, name)) {
        interval = time_setting(*value, layout->mark);
        interval_named = true;
        check(interval, *value, line.number, "sample interval", true);
        setting = true;
      }
    }
    for (const char* name : {"Xorg", "X origin"}) {
      if (const auto value = preamble_setting(line.text, name)) {
        origin = time_setting(*value, layout->mark);
        check(origin, *value, line.number, "time origin", false);
        setting = true;
      }
    }
    heading_is_setting = setting && line.number == layout->heading_line;
  }
  if (!interval_named) return true;
  if (!heading_is_setting && (layout->units[0].dimension == Dimension::kTime ||
                              starts_with_ignoring_case(layout->names[0], "time") ||
                              equals_ignoring_case(layout->names[0], "t"))) {
    return true;  // a time column of its own
  }
  // The first value of the first row must be a sample number.
  Lines data(text, layout->data_offset, layout->first_data_line);
  std::vector<Field> fields;
  double index = 0;
  if (!data.next(&line) || split_fields(line.text, layout->separator, &fields) != Split::kOk ||
      fields.size() <= layout->skipped_fields ||
      !parse_real_field(fields[layout->skipped_fields].text, layout->mark, &index) ||
      index != std::floor(index)) {
    return true;
  }
  if (!bad.empty()) {
    *error = bad;
    return false;
  }
  const std::size_t columns = layout->names.size();
  if (heading_is_setting) {
    layout->heading_line = 0;
    layout->heading_count = 0;
    layout->names.assign(columns, std::string());
    layout->units.assign(columns, SignalUnit{});
  } else if (layout->heading_count + 1 == columns) {
    layout->names.insert(layout->names.begin(), std::string());
    layout->units.insert(layout->units.begin(), SignalUnit{});
    layout->names.resize(columns);
    layout->units.resize(columns);
  }
  if (layout->names[0].empty()) layout->names[0] = "time";
  layout->time_from_index = true;
  layout->start = origin.value_or(0.0);
  layout->increment = *interval;
  layout->units[0] = SignalUnit{Dimension::kTime, 0, "s"};
  return true;
}

}  // namespace

bool find_delimited_layout(std::string_view text, bool force_decimal_comma, const std::string& name,
                           DelimitedLayout* layout, std::string* error) {
  if (looks_utf16(text)) {
    *error = name + ": UTF-16 text: a delimited table is read as UTF-8 or ASCII text";
    return false;
  }
  const std::size_t start = text_start(text);
  if (!force_decimal_comma && settings_beside_data(text, start, layout)) return true;
  std::vector<Field> fields;
  std::vector<Field> blank_fields;
  bool found = false;
  std::size_t best_count = 0;
  // The lines the semicolon's pass looked at: where they hold neither a semicolon nor a
  // later separator (for runs of blanks, neither a blank nor a tab), every line is one field
  // under either, with the same verdicts (no comma either, or the same decimal mark), so
  // the later pass would find what the semicolon's found.
  std::string_view semicolon_lines;
  auto as_for_semicolons = [&](char separator) {
    const auto holds = [&](char c) { return semicolon_lines.find(c) != std::string_view::npos; };
    return !semicolon_lines.empty() && !holds(';') && !holds(separator) &&
           (separator != ' ' || !holds('\t'));
  };
  for (const char separator : {';', '\t', ',', ' '}) {
    if (separator == ',' && force_decimal_comma) continue;
    if (separator != ';' && as_for_semicolons(separator)) continue;
    const DecimalMark mark = mark_for(separator, force_decimal_comma);
    Lines lines(text, start);
    Line line;
    Line last_words;  // the last row that holds no number: the heading so far
    bool have_words = false;
    Line above;  // the row before the heading (a units row's names)
    bool have_above = false;
    Line last_row;  // the last row that is not all numbers
    bool have_row = false;
    // The first row after the heading that holds numbers and words: a row of values that
    // fails, where the data begin (so the reading names its line), not preamble.
    Line first_mixed;
    bool have_mixed = false;
    while (lines.next(&line) && line.number <= kLayoutLines) {
      if (separator == ';')
        semicolon_lines = text.substr(start, line.offset + line.text.size() - start);
      if (is_blank_line(line.text)) continue;
      const bool split = split_fields(line.text, separator, &fields) == Split::kOk;
      const RowCheck check = split ? check_row(fields, mark) : RowCheck{};
      if (!check.numbers) {
        // A row whose values another separator parts ("n/a 1 2" in a tab-separated table)
        // is a row of the table that fails, not a new heading.
        const bool numbers_otherwise = !check.any_number && have_words && separator != ' ' &&
                                       blank_parted_number(line.text, mark, &blank_fields);
        if (!check.any_number && !numbers_otherwise) {
          above = last_row;
          have_above = have_row;
          last_words = line;
          have_words = true;
          have_mixed = false;
        } else if (have_words && !have_mixed && line.number == last_row.number + 1 &&
                   last_row.number == last_words.number &&
                   gives_start_and_increment(last_words.text, line.text, separator, mark)) {
          above = last_words;  // the start and the increment under their heading
          have_above = true;
          last_words = line;
        } else if (have_words && !have_mixed) {
          first_mixed = line;
          have_mixed = true;
        }
        last_row = line;
        have_row = true;
        continue;
      }
      if (!found || fields.size() > best_count) {
        found = true;
        best_count = fields.size();
        layout->separator = separator;
        layout->mark = mark;
        layout->first_data_line = have_mixed ? first_mixed.number : line.number;
        layout->data_offset = have_mixed ? first_mixed.offset : line.offset;
        layout->heading_line = have_words ? last_words.number : 0;
        layout->decimal_comma_seen = check.comma;
        layout->names.clear();
        layout->units.clear();
        layout->time_from_index = false;
        layout->skipped_fields = 0;
        layout->unit_conflict.clear();
        if (have_words &&
            !take_heading(last_words, above, have_above, separator, mark, name, layout, error)) {
          return false;
        }
        layout->heading_count = layout->names.size();
        if (layout->names.size() < best_count) layout->names.resize(best_count);
        layout->units.resize(layout->names.size());
      }
      break;
    }
  }
  if (!found) {
    *error = name +
             ": no row of numbers (a delimited table is rows of values separated by commas, "
             "semicolons or tabs)";
    return false;
  }
  if (!take_preamble_interval(text, start, name, layout, error)) {
    layout->bad_setting = true;
    return false;
  }
  if (!layout->unit_conflict.empty()) {
    *error = layout->unit_conflict;
    return false;
  }
  return true;
}

namespace {

// The head without the line a cut interrupts.
std::string_view whole_lines(std::string_view head, bool cut) {
  if (!cut) return head;
  const std::size_t end = head.find_last_of("\r\n");
  return end == std::string_view::npos ? std::string_view() : head.substr(0, end + 1);
}

}  // namespace

bool delimited_head_layout(std::string_view head, bool cut, DelimitedLayout* layout) {
  head = whole_lines(head, cut);
  std::string ignored;
  // Units that disagree, or a preamble's setting that is no time, are the table's error,
  // found when it is read.
  return find_delimited_layout(head, false, std::string(), layout, &ignored) ||
         !layout->unit_conflict.empty() || layout->bad_setting;
}

bool delimited_head_rows_read(std::string_view head, bool cut, DelimitedLayout* layout) {
  head = whole_lines(head, cut);
  Lines lines(head, layout->data_offset, layout->first_data_line);
  Line line;
  std::vector<Field> fields;
  layout->rows_agree = true;
  while (lines.next(&line)) {
    if (is_blank_line(line.text)) continue;
    if (split_fields(line.text, layout->separator, &fields) != Split::kOk) return false;
    drop_skipped(&fields, layout->skipped_fields);
    if (!check_row(fields, layout->mark).numbers) return false;
    layout->rows_agree &= fields.size() == layout->heading_count;
  }
  return true;
}

bool delimited_head_reads(std::string_view head, bool cut, DelimitedLayout* layout) {
  DelimitedLayout found;
  if (!delimited_head_layout(head, cut, &found) || !delimited_head_rows_read(head, cut, &found)) {
    return false;
  }
  if (layout != nullptr) *layout = std::move(found);
  return true;
}

bool list_delimited_columns(std::string_view text, const std::string& name,
                            const ReadOptions& options, ColumnList* out, std::string* error) {
  DelimitedLayout layout;
  if (!find_delimited_layout(text, options.force_decimal_comma, name, &layout, error)) {
    return false;
  }
  out->format = InputFormat::kDelimited;
  out->names = std::move(layout.names);
  out->units = std::move(layout.units);
  out->steps = 0;
  out->plots.clear();
  out->plot = 0;
  return true;
}

bool read_delimited_columns(std::string_view text, const std::string& name,
                            const ReadOptions& options, const std::vector<std::size_t>& wanted,
                            std::vector<ColumnData>* out, std::vector<std::string>* warnings,
                            std::string* error) {
  DelimitedLayout layout;
  if (!find_delimited_layout(text, options.force_decimal_comma, name, &layout, error)) {
    return false;
  }
  return read_delimited_rows(text, name, layout, wanted, out, warnings, error);
}

bool read_delimited_rows(std::string_view text, const std::string& name,
                         const DelimitedLayout& layout, const std::vector<std::size_t>& wanted,
                         std::vector<ColumnData>* out, std::vector<std::string>* warnings,
                         std::string* error) {
  const std::size_t columns = layout.names.size();
  for (std::size_t trace : wanted) {
    if (trace >= columns) {
      *error = name + ": column " + std::to_string(trace + 1) + " is wanted, but the table has " +
               std::to_string(columns);
      return false;
    }
  }
  ColumnData data;
  data.columns.resize(wanted.size());
  std::vector<Field> fields;
  std::vector<double> values;  // the row's, as converted
  std::size_t odd_rows = 0;
  std::string first_odd;
  Lines lines(text, layout.data_offset, layout.first_data_line);
  Line line;
  while (lines.next(&line)) {
    if (is_blank_line(line.text)) continue;
    const Split split = split_fields(line.text, layout.separator, &fields);
    if (split != Split::kOk) {
      *error =
          where(name, line.number) +
          (split == Split::kUnclosedQuote ? "a quote is not closed" : "text after a closing quote");
      return false;
    }
    drop_skipped(&fields, layout.skipped_fields);
    values.resize(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::string_view field = fields[k].text;
      if (!field.empty() && !parse_real_field(field, layout.mark, &values[k])) {
        *error = where(name, line.number) + "value " + std::to_string(k + 1) + " '" +
                 shown_text(field) + "' is not a number";
        return false;
      }
    }
    if (layout.time_from_index && !fields.empty() && !fields[0].text.empty()) {
      values[0] = std::fma(values[0], layout.increment, layout.start);
    }
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      const std::size_t column = wanted[k];
      if (column >= fields.size() || fields[column].text.empty()) {
        *error = where(name, line.number) +
                 (column >= fields.size()
                      ? "the row has " + std::to_string(fields.size()) + " values; value " +
                            std::to_string(column + 1) + " is wanted"
                      : "value " + std::to_string(column + 1) + " is empty");
        return false;
      }
      data.columns[k].push_back(values[column]);
    }
    if (fields.size() != columns) {
      if (odd_rows++ == 0) {
        first_odd = where(name, line.number) + "the row has " + std::to_string(fields.size()) +
                    " values, the table " + std::to_string(columns);
      }
    }
  }
  if (odd_rows > 0 && warnings != nullptr) {
    warnings->push_back(first_odd +
                        (odd_rows > 1 ? " (and " + std::to_string(odd_rows - 1) + " more such rows)"
                                      : std::string()));
  }
  out->clear();
  out->push_back(std::move(data));
  return true;
}

}  // namespace rerorev
