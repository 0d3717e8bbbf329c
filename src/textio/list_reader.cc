#include "textio/list_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "checks/catalogue.h"
#include "checks/fatal.h"
#include "textio/units.h"
#include "textio/value_grammar.h"

namespace rerorev {

namespace {

constexpr std::size_t kMaxQuotedText = 2049;

using grammar::classify_word;
using grammar::ends_number;
using grammar::ends_word;
using grammar::is_blank;
using grammar::is_digit;
using grammar::is_exponent_letter;
using grammar::is_integer_form;
using grammar::is_logical_start;
using grammar::is_sign;
using grammar::is_word_start;
using grammar::NumberWord;
using grammar::valid_pair_second;

double word_value(std::string_view text) {
  if (classify_word(text) == NumberWord::kNan) return std::numeric_limits<double>::quiet_NaN();
  double infinity = std::numeric_limits<double>::infinity();
  return text[0] == '-' ? -infinity : infinity;
}

}  // namespace

void ListReader::fail(int number) const {
  std::string_view value;
  if (have_record_ && value_start_ < record_.size()) {
    value = record_.substr(value_start_);
    std::size_t stop = 0;
    while (stop < value.size() && value[stop] != ' ' && value[stop] != '\t' && value[stop] != ',') {
      ++stop;
    }
    value = value.substr(0, stop);
  }
  raise_read_error(number, unit_, connection_ != nullptr ? connection_->name() : std::string(),
                   connection_ != nullptr ? connection_->records() : 0, value);
}

// No record left when a read begins.
ReadStatus ListReader::end_at_begin() {
  if (!end_exit_) fail(msg::kEndOfFile);
  return ReadStatus::kEndOfFile;
}

ReadStatus ListReader::transfer_any(double& item) {
  return transfer(ListItem(item));
}
ReadStatus ListReader::transfer(std::int32_t& item) {
  return transfer(ListItem(item));
}

ReadStatus ListReader::transfer(const ListItem& item) {
  stored_ = false;
  if (slash_) return ReadStatus::kCompleted;
  if (repeat_left_ > 0) {
    if (--repeat_left_ == 0) plain_end_ = record_.size();
    store(pending_, item);
    return ReadStatus::kCompleted;
  }
  Value value;
  if (!next_value(value)) {
    if (!end_exit_) fail(msg::kEndOfFile);
    return ReadStatus::kEndOfFile;
  }
  store(value, item);
  return ReadStatus::kCompleted;
}

void ListReader::store(const Value& value, const ListItem& item) {
  if (value.kind == ValueClass::kNull) return;
  if (item.kind == ListItem::Kind::kReal64) {
    *item.real = to_real(value);
  } else {
    *item.integer = to_int(value);
  }
  stored_ = true;
}

bool ListReader::skip_blanks() {
  for (;;) {
    while (pos_ < record_.size() && is_blank(record_[pos_])) ++pos_;
    if (pos_ < record_.size()) return true;
    if (!fetch_record()) return false;
  }
}

// Finds the next value: a null value, a slash (which ends the read's search), or the
// start of a value, which scan_after_first takes.
bool ListReader::next_value(Value& value) {
  for (;;) {
    if (!skip_blanks()) return false;
    char c = record_[pos_];
    if (c == ',') {
      ++pos_;
      if (!value_before_) return true;  // nothing stood before this comma: a null value
      value_before_ = false;            // the comma only ends the value before it
      continue;
    }
    if (c == '/') {
      ++pos_;
      slash_ = true;
      plain_end_ = 0;
      return true;
    }
    break;
  }
  value_before_ = true;
  return scan_after_first(value, true);
}

bool ListReader::scan_after_first(Value& value, bool allow_repeat) {
  if (allow_repeat) value_start_ = pos_;
  char c = record_[pos_];
  if (c == '\'' || c == '"') {
    scan_quoted();
    value.kind = ValueClass::kQuoted;
    return true;
  }
  if (is_logical_start(c) ||
      (c == '.' && pos_ + 1 < record_.size() && is_logical_start(record_[pos_ + 1]))) {
    while (pos_ < record_.size() && !ends_word(record_[pos_])) ++pos_;
    value.kind = ValueClass::kLogical;
    return true;
  }
  if (c == '(') {
    ++pos_;
    scan_pair(value);
    return true;
  }
  bool is_word = false;
  bool at_asterisk = false;
  std::string_view text = scan_number_text(is_word, at_asterisk);
  if (!at_asterisk) {
    value.kind = is_word ? ValueClass::kWord : ValueClass::kNumber;
    value.text = text;
    return true;
  }
  if (!allow_repeat) fail(msg::kSyntax);

  // A repeat count: r values of what follows the asterisk, or r null values.
  Value count_text{ValueClass::kNumber, text};
  std::int32_t count = to_int(count_text);
  ++pos_;  // the asterisk
  Value repeated;
  if (pos_ >= record_.size() || record_[pos_] == ' ' || record_[pos_] == '\t') {
    repeated.kind = ValueClass::kNull;
  } else if (record_[pos_] == ',') {
    ++pos_;
    value_before_ = false;
    repeated.kind = ValueClass::kNull;
  } else if (record_[pos_] == '/') {
    ++pos_;
    slash_ = true;
    plain_end_ = 0;
    value.kind = ValueClass::kNull;
    return true;
  } else {
    scan_after_first(repeated, false);
  }
  value = repeated;
  pending_ = repeated;
  repeat_left_ = count > 1 ? count - 1 : 0;
  if (repeat_left_ > 0) plain_end_ = 0;  // the next items take the pending value
  return true;
}

void ListReader::scan_quoted() {
  const char quote = record_[pos_++];
  std::size_t length = 0;
  for (;;) {
    if (pos_ >= record_.size()) {
      if (!fetch_record()) fail(msg::kSyntax);
      continue;
    }
    char c = record_[pos_++];
    if (c == quote) {
      if (pos_ < record_.size() && record_[pos_] == quote) {
        ++pos_;  // a doubled quote stands for one
      } else {
        return;
      }
    }
    if (++length > kMaxQuotedText) fail(msg::kSyntax);
  }
}

void ListReader::scan_pair(Value& value) {
  if (!skip_blanks()) fail(msg::kSyntax);
  if (record_[pos_] == '(') fail(msg::kSyntax);
  bool is_word = false;
  bool at_asterisk = false;
  std::string_view first = scan_number_text(is_word, at_asterisk);
  if (at_asterisk) fail(msg::kSyntax);
  // The rest of the pair may lie on later records, and fetching one reuses the read
  // buffer: the first number is kept apart.
  pair_first_.assign(first);
  if (!skip_blanks() || record_[pos_] != ',') fail(msg::kSyntax);
  ++pos_;
  if (!skip_blanks()) fail(msg::kSyntax);
  std::size_t start = pos_;
  while (pos_ < record_.size() && !is_blank(record_[pos_]) && record_[pos_] != ')' &&
         record_[pos_] != ',' && record_[pos_] != '/') {
    ++pos_;
  }
  if (!valid_pair_second(record_.substr(start, pos_ - start))) fail(msg::kSyntax);
  if (!skip_blanks() || record_[pos_] != ')') fail(msg::kSyntax);
  ++pos_;
  value.kind = ValueClass::kPair;
  value.text = pair_first_;
}

// Numeric text from the current position, checked character by character against the
// number grammar; a character that breaks it is the syntax failure.
std::string_view ListReader::scan_number_text(bool& is_word, bool& at_asterisk) {
  const std::size_t start = pos_;
  const std::size_t size = record_.size();
  std::size_t first = start;
  if (first < size && is_sign(record_[first])) ++first;
  if (first < size && is_word_start(record_[first])) {
    const bool nan_like = record_[first] == 'N' || record_[first] == 'n';
    while (pos_ < size && !ends_word(record_[pos_])) {
      if (nan_like && record_[pos_] == '(') {
        std::size_t close = record_.find(')', pos_);
        if (close == std::string_view::npos) fail(msg::kSyntax);
        pos_ = close + 1;
        continue;
      }
      ++pos_;
    }
    std::string_view word = record_.substr(start, pos_ - start);
    if (classify_word(word) == NumberWord::kNone) fail(msg::kSyntax);
    is_word = true;
    at_asterisk = false;
    return word;
  }

  bool period = false;
  bool exponent = false;
  bool any_sign = false;
  bool any_digit = false;
  bool digit_since_sign = false;  // a digit since the start or the last sign
  bool after_sign = false;
  for (; pos_ < size; ++pos_) {
    const char c = record_[pos_];
    if (ends_number(c)) break;
    if (is_digit(c)) {
      any_digit = digit_since_sign = true;
      after_sign = false;
    } else if (is_sign(c)) {
      if (after_sign) fail(msg::kSyntax);
      any_sign = after_sign = true;
      digit_since_sign = false;
    } else if (c == '.') {
      if (period) fail(msg::kSyntax);
      period = true;
      after_sign = false;
    } else if (is_exponent_letter(c)) {
      if (exponent || !digit_since_sign) fail(msg::kSyntax);
      exponent = true;
      after_sign = false;
    } else {
      fail(msg::kSyntax);
    }
  }
  if (any_sign ? !digit_since_sign : !any_digit) fail(msg::kSyntax);
  is_word = false;
  at_asterisk = pos_ < size && record_[pos_] == '*';
  return record_.substr(start, pos_ - start);
}

double ListReader::to_real(const Value& value) {
  switch (value.kind) {
    case ValueClass::kNumber:
      return text_to_real(value.text);
    case ValueClass::kWord:
      return word_value(value.text);
    case ValueClass::kPair:
      return classify_word(value.text) != NumberWord::kNone ? word_value(value.text)
                                                            : text_to_real(value.text);
    default:
      fail(msg::kConversion);
  }
}

// A number text that passed the grammar, as the nearest 64-bit real. The exponent may be
// written with E, D or Q, or begin with a sign right after the mantissa ("1.5-3").
double ListReader::text_to_real(std::string_view text) {
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (is_sign(text[0])) ++i;
  const std::size_t mantissa_start = i;
  while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) ++i;
  const std::string_view mantissa = text.substr(mantissa_start, i - mantissa_start);
  char exponent_sign = 0;
  std::string_view exponent_digits;
  bool plain_exponent = true;  // written as E or e, or absent: the converter takes it as it is
  if (i < text.size()) {
    if (is_exponent_letter(text[i])) {
      plain_exponent = text[i] == 'E' || text[i] == 'e';
      ++i;
      if (i < text.size() && is_sign(text[i])) exponent_sign = text[i++];
    } else {
      plain_exponent = false;
      exponent_sign = text[i++];
    }
    const std::size_t digits_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    exponent_digits = text.substr(digits_start, i - digits_start);
    // An exponent letter without digits stands for the exponent 0 ("2E" is 2); a sign
    // needs its digits.
    if ((exponent_digits.empty() && exponent_sign != 0) || i != text.size()) fail(msg::kSyntax);
    if (exponent_digits.empty()) plain_exponent = false;  // the converter stops at the letter
  }

  std::string_view converted;
  if (plain_exponent && text[0] != '+') {
    converted = text;
  } else {
    scratch_.clear();
    scratch_.reserve(text.size() + 1);  // at most an 'e' longer: no growth while writing
    if (negative) scratch_.push_back('-');
    scratch_.append(mantissa);
    if (!exponent_digits.empty()) {
      scratch_.push_back('e');
      if (exponent_sign != 0) scratch_.push_back(exponent_sign);
      scratch_.append(exponent_digits);
    }
    converted = scratch_;
  }
  double result = 0;
  auto [end, error] =
      std::from_chars(converted.data(), converted.data() + converted.size(), result);
  if (end != converted.data() + converted.size()) fail(msg::kSyntax);
  if (error == std::errc::result_out_of_range) {
    // Beyond the range of a 64-bit real: the C library gives the infinity or the zero
    // (or subnormal) with its sign.
    // The rewritten text is terminated already; any other is copied there, so a record's
    // longest number is held at most twice.
    if (converted.data() != scratch_.data()) scratch_.assign(converted);
    result = std::strtod(scratch_.c_str(), nullptr);
  } else if (error != std::errc()) {
    fail(msg::kSyntax);
  }
  return result;
}

std::int32_t ListReader::to_int(const Value& value) {
  switch (value.kind) {
    case ValueClass::kNumber:
      break;
    case ValueClass::kPair:
      fail(msg::kSyntax);
    default:
      fail(msg::kConversion);
  }
  std::string_view text = value.text;
  if (is_integer_form(text)) {
    if (text[0] == '+') text.remove_prefix(1);
    std::int32_t result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size()) fail(msg::kConversion);
    return result;
  }
  // Real form: truncated toward zero; out of range, infinite or NaN gives the most
  // negative integer.
  double real = std::trunc(text_to_real(text));
  if (!(real >= -2147483648.0 && real <= 2147483647.0)) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(real);
}

ReadStatus read_list(int unit, std::initializer_list<ListItem> items, bool end_exit) {
  ListReader reader(unit, end_exit);
  if (reader.begin() == ReadStatus::kEndOfFile) return ReadStatus::kEndOfFile;
  for (const ListItem& item : items) {
    if (reader.transfer(item) == ReadStatus::kEndOfFile) return ReadStatus::kEndOfFile;
  }
  reader.finish();
  return ReadStatus::kCompleted;
}

}  // namespace rerorev
