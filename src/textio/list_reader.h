// Free-format value lists: values separated by commas, blanks, tabs or line ends, read
// into 64-bit real and 32-bit integer items, over as many records as needed.
#ifndef RERO_TEXTIO_LIST_READER_H_
#define RERO_TEXTIO_LIST_READER_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "textio/file_units.h"
#include "textio/short_decimal.h"
#include "textio/value_scanner.h"
#include "util/decimal_real.h"

namespace rerorev {

enum class ReadStatus { kCompleted, kEndOfFile };

// One target of a read.
struct ListItem {
  enum class Kind { kReal64, kInt32 };
  ListItem(double& target) noexcept : kind(Kind::kReal64), real(&target) {}
  ListItem(std::int32_t& target) noexcept : kind(Kind::kInt32), integer(&target) {}

  Kind kind;
  double* real = nullptr;
  std::int32_t* integer = nullptr;
};

// One read in progress: begin, one transfer per item, finish. With the end-of-file exit,
// running out of records gives kEndOfFile (the caller stops there); without it, that is
// message 24. Every other failure ends the run (59, 64).
class ListReader {
 public:
  ListReader(int unit, bool end_exit)
      : connection_(units().find(unit)), unit_(unit), end_exit_(end_exit) {}
  ListReader(UnitConnection& connection, bool end_exit)
      : connection_(&connection), unit_(connection.unit()), end_exit_(end_exit) {}

  // Takes a fresh record; whatever an earlier read left of its last record is never seen.
  ReadStatus begin() {
    at_.value_before = false;
    slash_ = false;
    repeat_left_ = 0;
    return fetch_record() ? ReadStatus::kCompleted : end_at_begin();
  }
  ReadStatus transfer(double& item) {
    return plain_real(item) ? ReadStatus::kCompleted : transfer_any(item);
  }
  ReadStatus transfer(std::int32_t& item);
  ReadStatus transfer(const ListItem& item);
  // Drops the rest of the current record.
  void finish() noexcept {
    at_.have_record = false;
    at_.record = {};
    at_.pos = 0;
    plain_end_ = 0;
  }

  // The record the read stands in.
  std::string_view current_record() const noexcept { return at_.record; }

  // Whether the current record holds anything but separators after the values taken.
  bool record_has_more() const noexcept {
    for (std::size_t p = at_.pos; at_.have_record && p < at_.record.size(); ++p) {
      const char c = at_.record[p];
      if (c != ' ' && c != '\t' && c != ',') return true;
    }
    return false;
  }

  // Whether the last transfer stored a value (false for a null value or after a slash).
  bool stored() const noexcept { return stored_; }

 private:
  // The records of the connection as the scanner takes them: a failing read is kept, and
  // raised again once the scanner has returned.
  struct Records {
    UnitConnection* connection;
    std::exception_ptr failure;
    bool operator()(std::string_view& record) noexcept;
  };

  bool plain_real(double& item);
  ReadStatus transfer_any(double& item);
  grammar::ScannedValue next_value();
  bool fetch_record() {
    std::optional<std::string_view> record =
        connection_ != nullptr ? connection_->next_record() : std::nullopt;
    if (record.has_value()) {
      at_.start(*record);
    } else {
      at_.have_record = false;
      at_.record = {};
      at_.pos = 0;
    }
    value_start_ = 0;
    plain_end_ = at_.record.size();
    return at_.have_record;
  }
  ReadStatus end_at_begin();
  void store(const grammar::ScannedValue& value, const ListItem& item);
  double to_real(const grammar::ScannedValue& value);
  double text_to_real(std::string_view text);
  std::int32_t to_int(const grammar::ScannedValue& value);
  [[noreturn]] void fail(int number) const;

  UnitConnection* connection_;
  int unit_;
  bool end_exit_;
  grammar::ScanCursor at_;
  Records records_{connection_, nullptr};
  std::size_t value_start_ = 0;  // where the value being read began, for a refusal's message
  std::size_t plain_end_ = 0;    // the record's size for plain_real, or 0 to turn it off
  bool slash_ = false;
  bool stored_ = false;  // beside at_.value_before: a plain number sets both at once
  std::int64_t repeat_left_ = 0;
  grammar::ScannedValue pending_;
  std::string scratch_;  // a number text rewritten into the converter's form
};

namespace list_reader_detail {

// Character classes of the plain-number short cut.
constexpr unsigned char kGap = 1;         // blank, tab: passed over before a plain number
constexpr unsigned char kStart = 2;       // digit, period: may open one
constexpr unsigned char kSign = 4;        // may open one when a digit or period follows
constexpr unsigned char kPlainEnd = 8;    // blank, tab, comma, slash: may end one
constexpr unsigned char kSeparator = 16;  // comma: passed over after a plain number with it

struct CharClasses {
  unsigned char of[256] = {};
  constexpr CharClasses() {
    of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] = kGap | kPlainEnd;
    of[static_cast<unsigned char>(',')] = kSeparator | kPlainEnd;
    of[static_cast<unsigned char>('/')] = kPlainEnd;
    of[static_cast<unsigned char>('-')] = of[static_cast<unsigned char>('+')] = kSign;
    of[static_cast<unsigned char>('.')] = kStart;
    for (char c = '0'; c <= '9'; ++c) of[static_cast<unsigned char>(c)] = kStart;
  }
  constexpr unsigned char operator[](char c) const { return of[static_cast<unsigned char>(c)]; }
};
inline constexpr CharClasses kCharClasses;

}  // namespace list_reader_detail

// The common case of a table row, inline in the row loop: a plain decimal number at `p`,
// after blanks, tabs and at most one separating comma, up to a blank, tab, comma, slash
// or `end`. from_short_decimal converts it when it can (a sign, digits, a period, an e, E,
// d or D exponent with its digits), else the converter if it takes the number whole. Such
// a text always passes the number grammar (an optional sign, digits with at most one
// period, an optional exponent letter with an optional sign and its digits), and the full
// path gives it the same bits: the very same characters to the same converter or, for a
// plus sign or a D exponent, the text rewritten without the sign or with an e, whose
// correctly rounded value the quick conversion gives. A blank, tab or comma that ends the
// number is passed over with it, as the next value's search would (after the comma no
// value stands, so a second comma is a null value). `value_before` says whether a value
// stands since the read began or the last comma, and is updated. Anything else (a null
// value, a word, a Q exponent, an exponent letter without digits, a sign after the
// mantissa, a repeat count, a value out of range, `end` before the value) returns nullptr
// and leaves `item` and `value_before` as they were; the full path then takes the item
// from where it stands. Returns where the next value's search goes on.
[[gnu::always_inline]] inline const char* scan_plain_real(const char* p, const char* const end,
                                                          bool& value_before,
                                                          double& item) noexcept {
  using list_reader_detail::kCharClasses;
  namespace cls = list_reader_detail;
  if (p >= end) return nullptr;
  unsigned char c = kCharClasses[*p];
  bool comma = false;
  for (;;) {
    if (c & cls::kStart) [[likely]]
      break;
    if (c & cls::kGap) {
      if (++p == end) return nullptr;
    } else if (c & cls::kSign) {
      if (p + 1 == end || !(kCharClasses[p[1]] & cls::kStart)) return nullptr;
      break;
    } else if (*p == ',' && value_before && !comma) {
      comma = true;  // the comma after the value before: a separator, not a null value
      if (++p == end) return nullptr;
    } else {
      return nullptr;
    }
    c = kCharClasses[*p];
  }
  double value;  // the item keeps its value unless the short cut holds
  std::from_chars_result converted = from_short_decimal(p, end, value);
  if (converted.ec != std::errc()) [[unlikely]] {
    converted = decimal_real(p, end, value);
    if (converted.ec != std::errc()) return nullptr;
  }
  const char* next = converted.ptr;
  bool separated = false;  // a comma after the number, which only ends it
  if (next != end) {
    c = kCharClasses[*next];
    if (!(c & cls::kPlainEnd)) return nullptr;
    next += (c & (cls::kGap | cls::kSeparator)) != 0;
    separated = (c & cls::kSeparator) != 0;
  }
  item = value;
  value_before = !separated;
  return next;
}

// The short cut on the current record; a pending repeat or slash, where plain_end_ is 0,
// leaves it to the full path.
inline bool ListReader::plain_real(double& item) {
  const char* const data = at_.record.data();
  const char* const next =
      scan_plain_real(data + at_.pos, data + plain_end_, at_.value_before, item);
  if (next == nullptr) return false;
  at_.pos = static_cast<std::size_t>(next - data);
  stored_ = true;
  return true;
}

// One whole read into `items`, in order.
ReadStatus read_list(int unit, std::initializer_list<ListItem> items, bool end_exit);

}  // namespace rerorev

#endif  // RERO_TEXTIO_LIST_READER_H_
