#include "textio/list_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "textio/file_units.h"
#include "textio/value_grammar.h"
#include "textio/value_scanner.h"

namespace rerorev {

namespace {

using grammar::classify_word;
using grammar::is_digit;
using grammar::is_exponent_letter;
using grammar::is_integer_form;
using grammar::is_sign;
using grammar::NumberWord;
using grammar::ScanError;
using grammar::ScannedValue;
using grammar::ValueKind;
using grammar::ValueScanner;

double word_value(std::string_view text) {
  if (classify_word(text) == NumberWord::kNan) return std::numeric_limits<double>::quiet_NaN();
  double infinity = std::numeric_limits<double>::infinity();
  return text[0] == '-' ? -infinity : infinity;
}

}  // namespace

bool ListReader::Records::operator()(std::string_view& record) noexcept {
  if (connection == nullptr) return false;
  try {
    const std::optional<std::string_view> next = connection->next_record();
    if (!next) return false;
    record = *next;
    return true;
  } catch (...) {
    failure = std::current_exception();
    return false;
  }
}

void ListReader::fail(int number) const {
  std::string_view value;
  if (at_.have_record && value_start_ < at_.record.size()) {
    value = at_.record.substr(value_start_);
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
    if (--repeat_left_ == 0) plain_end_ = at_.record.size();
    store(pending_, item);
    return ReadStatus::kCompleted;
  }
  const ScannedValue value = next_value();
  if (value.kind == ValueKind::kEnd) {
    if (!end_exit_) fail(msg::kEndOfFile);
    return ReadStatus::kEndOfFile;
  }
  store(value, item);
  return ReadStatus::kCompleted;
}

// The next value by the scanner, its scan errors as the read's failures (59, or 64 for a
// repeat count that is no integer); a failing record read ends the run as it would have.
ScannedValue ListReader::next_value() {
  ValueScanner<Records> scanner(at_, records_);
  const ScannedValue value = scanner.next();
  if (records_.failure) std::rethrow_exception(std::exchange(records_.failure, nullptr));
  // A refusal shows the value from where it began, or from the start of the record it
  // ended on when it ran over records.
  const bool began = value.error != ScanError::kNone ||
                     (value.kind != ValueKind::kNull && value.kind != ValueKind::kSlash &&
                      value.kind != ValueKind::kEnd);
  if (began) value_start_ = value.records_inside > 0 ? 0 : value.start;
  switch (value.error) {
    case ScanError::kNone:
      break;
    case ScanError::kNoMemory:
      throw std::bad_alloc();
    case ScanError::kCountConversion:
      fail(msg::kConversion);
    case ScanError::kSyntax:
    case ScanError::kTextEnd:
      fail(msg::kSyntax);
  }
  if (value.kind == ValueKind::kSlash) {
    slash_ = true;
  } else if (value.repeat > 1) {
    pending_ = value;
    repeat_left_ = value.repeat - 1;
  }
  plain_end_ = slash_ || repeat_left_ > 0 ? 0 : at_.record.size();
  return value;
}

void ListReader::store(const ScannedValue& value, const ListItem& item) {
  if (value.kind == ValueKind::kNull || value.kind == ValueKind::kSlash) return;
  if (item.kind == ListItem::Kind::kReal64) {
    *item.real = to_real(value);
  } else {
    *item.integer = to_int(value);
  }
  stored_ = true;
}

double ListReader::to_real(const ScannedValue& value) {
  switch (value.kind) {
    case ValueKind::kNumber:
      return text_to_real(value.text);
    case ValueKind::kWord:
      return word_value(value.text);
    case ValueKind::kPair:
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
  auto [end, error] = decimal_real(converted.data(), converted.data() + converted.size(), result);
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

std::int32_t ListReader::to_int(const ScannedValue& value) {
  switch (value.kind) {
    case ValueKind::kNumber:
      break;
    case ValueKind::kPair:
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
