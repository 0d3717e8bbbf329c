#include "formats/text_probe.h"

#include <cstdint>

#include "formats/heading_text.h"
#include "formats/plain_number.h"
#include "formats/signal_unit.h"
#include "textio/value_scanner.h"

namespace rerorev {

namespace {

using grammar::ScanError;
using grammar::ScannedValue;
using grammar::ValueKind;

// One pass over the rows, as the console run's list reads take them, by the list reader's
// own scanner.
class Probe {
 public:
  Probe(std::string_view text, bool cut) : cut_(cut) {
    while (!text.empty()) {
      const std::size_t stop = text.find('\n');
      if (stop == std::string_view::npos && cut) break;  // the line may go on past the cut
      std::string_view record = text.substr(0, stop);
      text = stop == std::string_view::npos ? std::string_view() : text.substr(stop + 1);
      if (stop != std::string_view::npos && !record.empty() && record.back() == '\r') {
        record.remove_suffix(1);
      }
      if (record == "\x1a") break;  // the end-of-text mark ends the file
      records_.push_back(record);
    }
  }

  TableProbe run() {
    TableProbe result;
    std::string_view heading;
    if (!take(heading)) return result;  // the heading, or nothing
    for (;;) {
      switch (read_row()) {
        case Row::kRead:
          continue;
        case Row::kTextEnd:
          return result;
        case Row::kFails:
          result.reads = false;
          result.bad_line = bad_line_;
          return result;
      }
    }
  }

 private:
  enum class Row { kRead, kTextEnd, kFails };

  // The records as the scanner takes them.
  bool take(std::string_view& record) noexcept {
    if (next_ >= records_.size()) return false;
    record = records_[next_++];
    return true;
  }
  struct Records {
    Probe* probe;
    bool operator()(std::string_view& record) noexcept { return probe->take(record); }
  };

  Row fails_at(std::size_t line) {
    bad_line_ = line;
    return Row::kFails;
  }

  // One read of seven reals; the rest of the row's last record is not read.
  Row read_row() {
    at_.value_before = false;
    bool slash = false;
    std::int64_t repeat_left = 0;
    std::string_view record;
    if (!take(record)) return Row::kTextEnd;
    if (seven_plain_numbers(record)) return Row::kRead;
    at_.start(record);
    Records records{this};
    grammar::ValueScanner<Records> scanner(at_, records);
    for (int item = 0; item < 7; ++item) {
      if (slash) continue;
      if (repeat_left > 0) {
        --repeat_left;
        continue;
      }
      const ScannedValue value = scanner.next();
      if (value.kind == ValueKind::kEnd) return Row::kTextEnd;
      // Character text and logical values are no reals: the row fails where they begin.
      if (value.kind == ValueKind::kQuoted || value.kind == ValueKind::kLogical) {
        return fails_at(next_ - value.records_inside);
      }
      if (value.error == ScanError::kTextEnd) {
        if (cut_) return Row::kTextEnd;  // the cut may have interrupted the value
        return fails_at(records_.size());
      }
      if (value.error != ScanError::kNone) return fails_at(next_);
      // A number (or a pair's first) must read as a real; an INF / NAN word always does.
      const bool number = value.kind == ValueKind::kNumber || value.kind == ValueKind::kPair;
      if (number && grammar::classify_word(value.text) == grammar::NumberWord::kNone &&
          !grammar::real_number_form(value.text)) {
        return fails_at(next_);
      }
      if (value.kind == ValueKind::kSlash) {
        slash = true;
      } else if (value.repeat > 1) {
        repeat_left = value.repeat - 1;
      }
    }
    return Row::kRead;
  }

  // The row most tables hold: seven plain numbers (plain_number.h) on one record, apart by blanks
  // or tabs with at most one comma between two, which the scanner reads as seven reals. Anything
  // else (nulls, repeat counts, words, pairs, a row over several records) is left to it.
  static bool seven_plain_numbers(std::string_view record) noexcept {
    std::size_t i = 0;
    const std::size_t n = record.size();
    for (int item = 0; item < 7; ++item) {
      bool comma = false;
      for (; i < n; ++i) {
        const char c = record[i];
        if (c == ',' && !comma && item > 0) {
          comma = true;
        } else if (c != ' ' && c != '\t') {
          break;
        }
      }
      if (!plain_number(record, &i)) return false;
    }
    return true;
  }

  // A plain number at `at`, which the character after it must end.
  static bool plain_number(std::string_view record, std::size_t* at) noexcept {
    const std::size_t end = plain_number_end(record, *at);
    if (end == std::string_view::npos) return false;
    if (end < record.size() && record[end] != ' ' && record[end] != '\t' && record[end] != ',') {
      return false;
    }
    *at = end;
    return true;
  }

  bool cut_;
  std::vector<std::string_view> records_;
  std::size_t next_ = 0;  // the index of the next record, so the 1-based line of this one
  grammar::ScanCursor at_;
  std::size_t bad_line_ = 0;
};

}  // namespace

TableProbe probe_console_table(std::string_view text, bool cut) {
  return Probe(text, cut).run();
}

std::vector<std::string> heading_words(std::string_view text) {
  // A byte-order mark that an editor or a spreadsheet put before the heading is not part
  // of its first name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The first line ends at its line feed, or at a CR alone (the table's lines end so).
  const std::size_t first_end = text.find_first_of("\r\n");
  const bool cr_alone = first_end != std::string_view::npos && text[first_end] == '\r' &&
                        first_end + 1 < text.size() && text[first_end + 1] != '\n';
  const std::string_view line = text.substr(0, cr_alone ? first_end : text.find('\n'));
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      const std::size_t close = line.find(c, i + 1);
      const std::size_t stop = close == std::string_view::npos ? line.size() : close;
      words.emplace_back(line.substr(i + 1, stop - i - 1));
      i = stop == line.size() ? stop : stop + 1;
      continue;
    }
    // A comma inside brackets is part of the name: a simulator's vector of two nodes,
    // v(gi_hi,sw).
    const std::size_t start = i;
    int depth = 0;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
           (line[i] != ',' || depth > 0)) {
      if (line[i] == '(') ++depth;
      if (line[i] == ')' && depth > 0) --depth;
      ++i;
    }
    words.emplace_back(line.substr(start, i - start));
  }
  for (std::string& word : words) word = heading_name(std::move(word));
  join_bracketed_units(&words);
  return words;
}

}  // namespace rerorev
