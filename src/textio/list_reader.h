// Free-format value lists: values separated by commas, blanks, tabs or line ends, read
// into 64-bit real and 32-bit integer items, over as many records as needed.
#ifndef RERO_TEXTIO_LIST_READER_H_
#define RERO_TEXTIO_LIST_READER_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rerorev {

class UnitConnection;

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
  ListReader(int unit, bool end_exit);

  // Takes a fresh record; whatever an earlier read left of its last record is never seen.
  ReadStatus begin();
  ReadStatus transfer(double& item);
  ReadStatus transfer(std::int32_t& item);
  ReadStatus transfer(const ListItem& item);
  // Drops the rest of the current record.
  void finish() noexcept;

  // Whether the last transfer stored a value (false for a null value or after a slash).
  bool stored() const noexcept { return stored_; }

 private:
  enum class ValueClass { kNull, kNumber, kWord, kLogical, kQuoted, kPair };
  struct Value {
    ValueClass kind = ValueClass::kNull;
    std::string_view text;  // the number, or the first number of a pair
  };

  bool plain_real(double& item);
  bool next_value(Value& value);
  bool skip_blanks();
  bool scan_after_first(Value& value, bool allow_repeat);
  void scan_quoted();
  void scan_pair(Value& value);
  std::string_view scan_number_text(bool allow_word, bool& is_word, bool& at_asterisk);
  bool fetch_record();
  void store(const Value& value, const ListItem& item);
  double to_real(const Value& value);
  double text_to_real(std::string_view text);
  std::int32_t to_int(const Value& value);
  [[noreturn]] void fail(int number) const;

  UnitConnection* connection_;
  int unit_;
  bool end_exit_;
  std::string_view record_;
  std::size_t pos_ = 0;
  bool have_record_ = false;
  bool value_before_ = false;  // a value stands since the read began or the last comma
  bool slash_ = false;
  bool stored_ = false;
  std::int32_t repeat_left_ = 0;
  Value pending_;
  std::string scratch_;  // a number text rewritten into the converter's form
  std::string pair_first_;  // the first number of a pair, which may outlive its record
};

// One whole read into `items`, in order.
ReadStatus read_list(int unit, std::initializer_list<ListItem> items, bool end_exit);

}  // namespace rerorev

#endif  // RERO_TEXTIO_LIST_READER_H_
