#include "formats/text_probe.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "textio/value_grammar.h"

namespace rerorev {

namespace {

using grammar::ends_number;
using grammar::ends_word;
using grammar::is_blank;
using grammar::is_digit;
using grammar::is_exponent_letter;
using grammar::is_integer_form;
using grammar::is_logical_start;
using grammar::is_sign;
using grammar::is_word_start;
using grammar::valid_pair_second;

// INF, INFINITY, NAN or NAN(...) after an optional sign.
bool is_number_word(std::string_view text) {
  return grammar::classify_word(text) != grammar::NumberWord::kNone;
}

// A number text that passed the character grammar: its mantissa must hold a digit, and the
// exponent's form (a letter with an optional sign, or a sign alone, then digits; a letter
// may stand without digits) must end it.
bool valid_exponent_form(std::string_view text) {
  std::size_t i = is_sign(text[0]) ? 1 : 0;
  bool mantissa_digit = false;
  for (; i < text.size() && (is_digit(text[i]) || text[i] == '.'); ++i) {
    mantissa_digit |= is_digit(text[i]);
  }
  if (!mantissa_digit) return false;  // ".-3": the digits are the exponent's alone
  if (i == text.size()) return true;
  bool sign = false;
  if (is_exponent_letter(text[i])) {
    ++i;
    if (i < text.size() && is_sign(text[i])) ++i, sign = true;
  } else {
    ++i;  // the sign that opens an exponent
    sign = true;
  }
  const std::size_t digits_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  // A letter alone is the exponent 0 ("2E"); a sign needs its digits ("1E+" is refused).
  return i == text.size() && (i > digits_start || !sign);
}

// A count written as a real: truncated toward zero; beyond the integer range (or infinite)
// it is the most negative integer, which repeats nothing.
std::int64_t real_count(std::string_view text) {
  std::string converted;
  std::size_t i = 0;
  if (text[0] == '-') converted.push_back('-');
  if (is_sign(text[0])) ++i;
  while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) converted.push_back(text[i++]);
  if (i < text.size()) {
    converted.push_back('e');
    if (is_exponent_letter(text[i])) ++i;
    converted.append(text.substr(i));
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(converted.data(), converted.data() + converted.size(), value);
  if (error != std::errc() || !(value >= -2147483648.0 && value <= 2147483647.0)) return 0;
  return static_cast<std::int64_t>(std::trunc(value));
}

struct Failure {};  // the console run's reading fails here
struct TextEnd {};  // the text ends inside a value

// One pass over the rows, as the console run's list reads take them.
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
    try {
      if (!fetch()) return result;  // the heading, or nothing
      while (read_row()) {
      }
    } catch (const Failure&) {
      result.reads = false;
      result.bad_line = next_;  // the line of the current record
    } catch (const TextEnd&) {
      if (!cut_) {
        result.reads = false;
        result.bad_line = records_.size();
      }
    }
    return result;
  }

 private:
  bool fetch() {
    if (next_ >= records_.size()) return false;
    record_ = records_[next_++];
    pos_ = 0;
    return true;
  }

  // One read of seven values; false when the text ends first.
  bool read_row() {
    value_before_ = false;
    slash_ = false;
    repeat_left_ = 0;
    if (!fetch()) return false;
    for (int item = 0; item < 7; ++item) {
      if (slash_) continue;
      if (repeat_left_ > 0) {
        --repeat_left_;
        continue;
      }
      if (!next_value()) return false;
    }
    return true;  // the rest of the record is not read
  }

  bool skip_blanks() {
    for (;;) {
      while (pos_ < record_.size() && is_blank(record_[pos_])) ++pos_;
      if (pos_ < record_.size()) return true;
      if (!fetch()) return false;
    }
  }

  bool next_value() {
    for (;;) {
      if (!skip_blanks()) return false;
      const char c = record_[pos_];
      if (c == ',') {
        ++pos_;
        if (!value_before_) return true;  // a null value
        value_before_ = false;
        continue;
      }
      if (c == '/') {
        ++pos_;
        slash_ = true;
        return true;
      }
      break;
    }
    value_before_ = true;
    scan_value(true);
    return true;
  }

  // A value that is read into a real: anything else fails.
  void scan_value(bool allow_repeat) {
    const char c = record_[pos_];
    if (c == '\'' || c == '"') throw Failure{};  // character text is no real
    if (is_logical_start(c) ||
        (c == '.' && pos_ + 1 < record_.size() && is_logical_start(record_[pos_ + 1]))) {
      throw Failure{};  // nor is a logical value
    }
    if (c == '(') {
      ++pos_;
      scan_pair();
      return;
    }
    bool is_word = false;
    const std::string_view text = scan_number_text(is_word);
    const bool at_asterisk = !is_word && pos_ < record_.size() && record_[pos_] == '*';
    if (!at_asterisk) {
      if (!is_word && !valid_exponent_form(text)) throw Failure{};
      return;
    }
    if (!allow_repeat) throw Failure{};
    const std::int64_t count = repeat_count(text);
    ++pos_;  // the asterisk
    if (pos_ >= record_.size() || record_[pos_] == ' ' || record_[pos_] == '\t') {
      // r null values
    } else if (record_[pos_] == ',') {
      ++pos_;
      value_before_ = false;
    } else if (record_[pos_] == '/') {
      ++pos_;
      slash_ = true;
      return;
    } else {
      scan_value(false);
    }
    repeat_left_ = count > 1 ? count - 1 : 0;
  }

  std::int64_t repeat_count(std::string_view text) {
    if (!is_integer_form(text)) {
      if (!valid_exponent_form(text)) throw Failure{};
      return real_count(text);
    }
    if (text[0] == '+') text.remove_prefix(1);
    std::int32_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size()) throw Failure{};
    return count;
  }

  void scan_pair() {
    if (!skip_blanks()) throw TextEnd{};
    if (record_[pos_] == '(') throw Failure{};
    bool is_word = false;
    const std::string_view first = scan_number_text(is_word);
    if (!is_word && pos_ < record_.size() && record_[pos_] == '*') throw Failure{};
    const bool first_valid = is_word || valid_exponent_form(first);
    if (!skip_blanks()) throw TextEnd{};
    if (record_[pos_] != ',') throw Failure{};
    ++pos_;
    if (!skip_blanks()) throw TextEnd{};
    const std::size_t start = pos_;
    while (pos_ < record_.size() && !is_blank(record_[pos_]) && record_[pos_] != ')' &&
           record_[pos_] != ',' && record_[pos_] != '/') {
      ++pos_;
    }
    if (!valid_pair_second(record_.substr(start, pos_ - start))) throw Failure{};
    if (!skip_blanks()) throw TextEnd{};
    if (record_[pos_] != ')') throw Failure{};
    ++pos_;
    if (!first_valid) throw Failure{};
  }

  std::string_view scan_number_text(bool& is_word) {
    const std::size_t start = pos_;
    const std::size_t size = record_.size();
    std::size_t first = start;
    if (first < size && is_sign(record_[first])) ++first;
    if (first < size && is_word_start(record_[first])) {
      const bool nan_like = record_[first] == 'N' || record_[first] == 'n';
      while (pos_ < size && !ends_word(record_[pos_])) {
        if (nan_like && record_[pos_] == '(') {
          const std::size_t close = record_.find(')', pos_);
          if (close == std::string_view::npos) throw Failure{};
          pos_ = close + 1;
          continue;
        }
        ++pos_;
      }
      const std::string_view word = record_.substr(start, pos_ - start);
      if (!is_number_word(word)) throw Failure{};
      is_word = true;
      return word;
    }
    bool period = false;
    bool exponent = false;
    bool any_sign = false;
    bool any_digit = false;
    bool digit_since_sign = false;
    bool after_sign = false;
    for (; pos_ < size; ++pos_) {
      const char c = record_[pos_];
      if (ends_number(c)) break;
      if (is_digit(c)) {
        any_digit = digit_since_sign = true;
        after_sign = false;
      } else if (is_sign(c)) {
        if (after_sign) throw Failure{};
        any_sign = after_sign = true;
        digit_since_sign = false;
      } else if (c == '.') {
        if (period) throw Failure{};
        period = true;
        after_sign = false;
      } else if (is_exponent_letter(c)) {
        if (exponent || !digit_since_sign) throw Failure{};
        exponent = true;
        after_sign = false;
      } else {
        throw Failure{};
      }
    }
    if (any_sign ? !digit_since_sign : !any_digit) throw Failure{};
    is_word = false;
    return record_.substr(start, pos_ - start);
  }

  bool cut_;
  std::vector<std::string_view> records_;
  std::size_t next_ = 0;  // the index of the next record, so the 1-based line of this one
  std::string_view record_;
  std::size_t pos_ = 0;
  bool value_before_ = false;
  bool slash_ = false;
  std::int64_t repeat_left_ = 0;
};

}  // namespace

TableProbe probe_console_table(std::string_view text, bool cut) {
  return Probe(text, cut).run();
}

std::vector<std::string> heading_words(std::string_view text) {
  // A byte-order mark that an editor or a spreadsheet put before the heading is not part
  // of its first name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::string_view line = text.substr(0, text.find('\n'));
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
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' &&
           line[i] != '\r') {
      ++i;
    }
    words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace rerorev
