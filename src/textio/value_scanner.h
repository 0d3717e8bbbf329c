// The scanner of list-directed values: from where a read stands, the next value of a list
// (a null value, a slash, a number, an INF / NAN word, a logical value, a quoted text or
// a parenthesised pair, each with its repeat count), as a plain value with its kind, its
// text, where it began and ended, and what broke the grammar. It converts nothing but a
// repeat count and never throws: the list reader adds the conversion of each value into
// its item and turns a scan error into its messages, and the format probe asks only
// whether a table's rows scan as reals.
#ifndef RERO_TEXTIO_VALUE_SCANNER_H_
#define RERO_TEXTIO_VALUE_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "textio/value_grammar.h"

namespace rerorev::grammar {

enum class ValueKind {
  kEnd,      // the records ran out before a value began
  kNull,     // a comma with no value before it, or the nulls of "r*"
  kSlash,    // the read's search ends: the items left keep their values
  kNumber,   // `text` is the number
  kWord,     // `text` is an INF / NAN word
  kLogical,  // logical-looking text
  kQuoted,   // a quoted character text
  kPair,     // `text` is the pair's first number (or word)
};

enum class ScanError {
  kNone,
  kSyntax,           // a character breaks the grammar
  kTextEnd,          // the records ran out inside a value (a pair, a quoted text)
  kCountConversion,  // an integer repeat count that is no 32-bit integer
  kNoMemory,         // a pair's first number could not be kept
};

struct ScannedValue {
  ValueKind kind = ValueKind::kEnd;
  ScanError error = ScanError::kNone;
  std::string_view text;
  // The items the value fills: 1, or the count before an asterisk (0 or less, or a real
  // count beyond the integer range, fills the current item only).
  std::int64_t repeat = 1;
  std::size_t start = 0;           // where the value began, in the record it began on
  std::size_t end = 0;             // where the scan stopped, in the current record
  std::size_t records_inside = 0;  // records taken after the value's first character
};

// Where a read stands: its current record and position, and whether a value stands since
// the read began or since the last comma.
struct ScanCursor {
  std::string_view record;
  std::size_t pos = 0;
  bool have_record = false;
  bool value_before = false;
  std::string kept;  // a pair's first number, which may outlive its record

  void start(std::string_view next) noexcept {
    record = next;
    pos = 0;
    have_record = true;
  }
};

// A number text that passed the character grammar reads as a real: its mantissa holds a
// digit, and the exponent's form (a letter with an optional sign, or a sign alone, then
// digits; a letter may stand without digits) ends it. The list reader's conversion makes
// the same check; the probe, which converts nothing, asks it of each number and pair.
bool real_number_form(std::string_view text) noexcept;

// A repeat count's text, or an error: an integer form must be a 32-bit integer
// (kCountConversion), a real form must read as a real (kSyntax) and is truncated toward
// zero, 0 when beyond the integer range.
ScanError repeat_count(std::string_view text, std::string& scratch, std::int64_t& count) noexcept;

// The longest quoted text a value may hold.
inline constexpr std::size_t kMaxQuotedText = 2049;

// `Records` is a callable `bool(std::string_view&) noexcept` that gives the next record,
// or false when there is none.
template <class Records>
class ValueScanner {
  static_assert(std::is_nothrow_invocable_r_v<bool, Records&, std::string_view&>,
                "the records' source must not throw");

 public:
  ValueScanner(ScanCursor& at, Records& records) noexcept : at_(at), records_(records) {}

  // The next value from where the cursor stands; the cursor moves past it.
  ScannedValue next() noexcept {
    ScannedValue value;  // returned in place: every return names it
    for (;;) {
      if (!skip_blanks()) {
        value.end = at_.pos;
        return value;
      }
      const char c = at_.record[at_.pos];
      if (c == ',') {
        value.start = at_.pos++;
        if (!at_.value_before) {  // nothing stood before this comma: a null value
          value.kind = ValueKind::kNull;
          value.end = at_.pos;
          return value;
        }
        at_.value_before = false;  // the comma only ends the value before it
        continue;
      }
      if (c == '/') {
        value.start = at_.pos++;
        value.kind = ValueKind::kSlash;
        value.end = at_.pos;
        return value;
      }
      break;
    }
    at_.value_before = true;
    value.start = at_.pos;
    taken_ = 0;
    scan_after_first(value, true);
    value.records_inside = taken_;
    value.end = at_.pos;
    return value;
  }

 private:
  bool fetch() noexcept {
    std::string_view record;
    if (!records_(record)) {
      at_.record = {};
      at_.pos = 0;
      at_.have_record = false;
      return false;
    }
    at_.start(record);
    ++taken_;
    return true;
  }

  bool skip_blanks() noexcept {
    for (;;) {
      while (at_.pos < at_.record.size() && is_blank(at_.record[at_.pos])) ++at_.pos;
      if (at_.pos < at_.record.size()) return true;
      if (!fetch()) return false;
    }
  }

  // False when the value broke the grammar (`value.error` says how).
  bool fail(ScannedValue& value, ScanError error) const noexcept {
    value.error = error;
    return false;
  }

  bool scan_after_first(ScannedValue& value, bool allow_repeat) noexcept {
    const std::string_view record = at_.record;
    const char c = record[at_.pos];
    if (c == '\'' || c == '"') {
      value.kind = ValueKind::kQuoted;
      return scan_quoted(value);
    }
    if (is_logical_start(c) ||
        (c == '.' && at_.pos + 1 < record.size() && is_logical_start(record[at_.pos + 1]))) {
      while (at_.pos < record.size() && !ends_word(record[at_.pos])) ++at_.pos;
      value.kind = ValueKind::kLogical;
      return true;
    }
    if (c == '(') {
      ++at_.pos;
      value.kind = ValueKind::kPair;
      return scan_pair(value);
    }
    bool is_word = false;
    std::string_view text;
    value.kind = ValueKind::kNumber;  // or a word, or a repeat count: the value has begun
    if (!scan_number_text(text, is_word)) return fail(value, ScanError::kSyntax);
    const bool at_asterisk = !is_word && at_.pos < record.size() && record[at_.pos] == '*';
    if (!at_asterisk) {
      value.kind = is_word ? ValueKind::kWord : ValueKind::kNumber;
      value.text = text;
      return true;
    }
    if (!allow_repeat) return fail(value, ScanError::kSyntax);

    // A repeat count: r values of what follows the asterisk, or r null values.
    std::int64_t count = 0;
    const ScanError count_error = repeat_count(text, at_.kept, count);
    if (count_error != ScanError::kNone) return fail(value, count_error);
    ++at_.pos;  // the asterisk
    value.repeat = count;
    if (at_.pos >= record.size() || record[at_.pos] == ' ' || record[at_.pos] == '\t') {
      value.kind = ValueKind::kNull;
      return true;
    }
    if (record[at_.pos] == ',') {
      ++at_.pos;
      at_.value_before = false;
      value.kind = ValueKind::kNull;
      return true;
    }
    if (record[at_.pos] == '/') {
      ++at_.pos;
      value.kind = ValueKind::kSlash;
      value.repeat = 1;
      return true;
    }
    return scan_after_first(value, false);
  }

  bool scan_quoted(ScannedValue& value) noexcept {
    const char quote = at_.record[at_.pos++];
    std::size_t length = 0;
    for (;;) {
      if (at_.pos >= at_.record.size()) {
        if (!fetch()) return fail(value, ScanError::kTextEnd);
        continue;
      }
      const char c = at_.record[at_.pos++];
      if (c == quote) {
        if (at_.pos < at_.record.size() && at_.record[at_.pos] == quote) {
          ++at_.pos;  // a doubled quote stands for one
        } else {
          return true;
        }
      }
      if (++length > kMaxQuotedText) return fail(value, ScanError::kSyntax);
    }
  }

  bool scan_pair(ScannedValue& value) noexcept {
    if (!skip_blanks()) return fail(value, ScanError::kTextEnd);
    if (at_.record[at_.pos] == '(') return fail(value, ScanError::kSyntax);
    bool is_word = false;
    std::string_view first;
    if (!scan_number_text(first, is_word)) return fail(value, ScanError::kSyntax);
    if (!is_word && at_.pos < at_.record.size() && at_.record[at_.pos] == '*') {
      return fail(value, ScanError::kSyntax);
    }
    // The rest of the pair may lie on later records, and taking one may reuse the
    // record's storage: the first number is kept apart.
    try {
      at_.kept.assign(first);
    } catch (const std::bad_alloc&) {
      return fail(value, ScanError::kNoMemory);
    }
    if (!skip_blanks()) return fail(value, ScanError::kTextEnd);
    if (at_.record[at_.pos] != ',') return fail(value, ScanError::kSyntax);
    ++at_.pos;
    if (!skip_blanks()) return fail(value, ScanError::kTextEnd);
    const std::size_t start = at_.pos;
    const std::string_view record = at_.record;
    while (at_.pos < record.size() && !is_blank(record[at_.pos]) && record[at_.pos] != ')' &&
           record[at_.pos] != ',' && record[at_.pos] != '/') {
      ++at_.pos;
    }
    if (!valid_pair_second(record.substr(start, at_.pos - start))) {
      return fail(value, ScanError::kSyntax);
    }
    if (!skip_blanks()) return fail(value, ScanError::kTextEnd);
    if (at_.record[at_.pos] != ')') return fail(value, ScanError::kSyntax);
    ++at_.pos;
    value.text = at_.kept;
    return true;
  }

  // Numeric text from the cursor, checked character by character against the number
  // grammar (or an INF / NAN word); false at a character that breaks it.
  bool scan_number_text(std::string_view& text, bool& is_word) noexcept {
    const std::string_view record = at_.record;
    const std::size_t start = at_.pos;
    const std::size_t size = record.size();
    std::size_t& pos = at_.pos;
    std::size_t first = start;
    if (first < size && is_sign(record[first])) ++first;
    if (first < size && is_word_start(record[first])) {
      const bool nan_like = record[first] == 'N' || record[first] == 'n';
      while (pos < size && !ends_word(record[pos])) {
        if (nan_like && record[pos] == '(') {
          const std::size_t close = record.find(')', pos);
          if (close == std::string_view::npos) return false;
          pos = close + 1;
          continue;
        }
        ++pos;
      }
      text = record.substr(start, pos - start);
      is_word = true;
      return classify_word(text) != NumberWord::kNone;
    }

    bool period = false;
    bool exponent = false;
    bool any_sign = false;
    bool any_digit = false;
    bool digit_since_sign = false;  // a digit since the start or the last sign
    bool after_sign = false;
    for (; pos < size; ++pos) {
      const char c = record[pos];
      if (ends_number(c)) break;
      if (is_digit(c)) {
        any_digit = digit_since_sign = true;
        after_sign = false;
      } else if (is_sign(c)) {
        if (after_sign) return false;
        any_sign = after_sign = true;
        digit_since_sign = false;
      } else if (c == '.') {
        if (period) return false;
        period = true;
        after_sign = false;
      } else if (is_exponent_letter(c)) {
        if (exponent || !digit_since_sign) return false;
        exponent = true;
        after_sign = false;
      } else {
        return false;
      }
    }
    if (any_sign ? !digit_since_sign : !any_digit) return false;
    is_word = false;
    text = record.substr(start, pos - start);
    return true;
  }

  ScanCursor& at_;
  Records& records_;
  std::size_t taken_ = 0;
};

}  // namespace rerorev::grammar

#endif  // RERO_TEXTIO_VALUE_SCANNER_H_
