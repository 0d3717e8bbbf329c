// Unit connections and records. A unit number names one text connection: 5 standard
// input, 6 standard output, 81 the control file, 192 the waveform table. A connected
// file is cut into records, one line each, read strictly forward.
#ifndef RERO_TEXTIO_FILE_UNITS_H_
#define RERO_TEXTIO_FILE_UNITS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform_file.h"

namespace rerorev {

inline constexpr int kConsoleInputUnit = 5;
inline constexpr int kConsoleOutputUnit = 6;

// The longest record a unit holds, without its line end. A longer line ends the read with
// message 98, whether it is held or read through.
inline constexpr std::size_t kMaxRecord = std::size_t{64} << 20;

// How a connection's lines end. kConsoleRun: each at a line feed, a CR before it dropped
// (a CR that ends the file stays in its last record). kFileOwn: as the file's first line
// ends: at a line feed (a CR before it dropped, and a CR that ends the file ends its last
// line), or, when the first line ends with a CR alone, at each CR (a line feed right after
// one is part of that line end).
enum class LineEnds { kConsoleRun, kFileOwn };

// One connection, owned by the unit table from open to close.
class UnitConnection {
 public:
  UnitConnection() = default;
  UnitConnection(const UnitConnection&) = delete;
  UnitConnection& operator=(const UnitConnection&) = delete;

  int unit() const noexcept { return unit_; }
  bool connected() const noexcept { return unit_ >= 0; }
  // The name diagnostics show: the full path built at open, or the console name.
  const std::string& name() const noexcept { return name_; }
  // The records cut so far: the number of the last one returned, counted from 1.
  long records() const noexcept { return records_; }
  // The bytes of the file cut into records so far.
  std::uint64_t offset() const noexcept { return bytes_read_ - (end_ - begin_); }

  // The next record without its line end, valid until the next call; nullopt at end of
  // file. A failing read ends the run (39, or 98 when the buffer cannot grow or the record
  // is longer than kMaxRecord). Inline for the common case, a whole line already in the
  // block buffer.
  std::optional<std::string_view> next_record() {
    if (begin_ < end_ && !end_mark_seen_ && line_end_known_) {
      const char* const first = buffer_.get() + begin_;
      const void* line_feed = std::memchr(first, line_end_, end_ - begin_);
      if (line_feed != nullptr) {
        const char* const stop = static_cast<const char*>(line_feed);
        begin_ += static_cast<std::size_t>(stop - first) + 1;
        if (line_end_ == '\r' && begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
        std::size_t length = static_cast<std::size_t>(stop - first);
        if (length > 0 && stop[-1] == '\r') --length;
        if (length > kMaxRecord) [[unlikely]]
          fail_too_long();
        if (length == 1 && *first == kEndOfTextMark) [[unlikely]] {
          end_mark_seen_ = true;
          return std::nullopt;
        }
        ++records_;
        return std::string_view(first, length);
      }
    }
    return next_record_refilled();
  }

  // Reads through the next record, copying its first `width` bytes to `keep` and holding
  // none of the rest: its length without the line end, or nullopt at end of file. Fails
  // as next_record does.
  std::optional<std::size_t> pass_record(char* keep, std::size_t width);

  void connect(int unit, std::string name, FileHandle file, bool owns_file);
  // Before the first record: how the lines end (kConsoleRun unless set).
  void set_line_ends(LineEnds ends) noexcept {
    line_end_ = '\n';
    line_end_known_ = ends == LineEnds::kConsoleRun;
    final_cr_ends_line_ = ends == LineEnds::kFileOwn;
  }
  // Whether the lines end at a CR alone (kFileOwn, once the first line has ended so).
  bool lines_end_at_cr() const noexcept { return line_end_ == '\r'; }
  // Right after connect: `bytes` were already read off the file (a stream read once); the
  // records begin with them and go on with what the file gives after them.
  void prime(std::string_view bytes);
  void disconnect() noexcept;
  // Goes on at another place of the same file: the caller has moved the file's position
  // to the start of a line that follows `records` records. The bytes read ahead are
  // dropped; offset() counts from the new place.
  void resume(long records) noexcept {
    begin_ = end_ = 0;
    file_ended_ = end_mark_seen_ = false;
    records_ = records;
    bytes_read_ = 0;
  }

 private:
  static constexpr char kEndOfTextMark = '\x1a';  // a line holding only this ends the file

  std::optional<std::string_view> next_record_refilled();
  // With kFileOwn: decides from the bytes read ahead (searched from `from` on) whether the
  // lines end at a CR alone; false while those bytes cannot tell yet.
  bool find_line_end(std::size_t from);
  bool fill();
  [[noreturn]] void fail_too_long() const;

  int unit_ = -1;
  std::string name_;
  FileHandle file_ = kNoFile;
  bool owns_file_ = false;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // first byte not yet cut into a record
  std::size_t end_ = 0;    // end of the bytes read ahead
  bool file_ended_ = false;
  bool end_mark_seen_ = false;
  char line_end_ = '\n';
  bool line_end_known_ = true;
  bool final_cr_ends_line_ = false;
  long records_ = 0;
  std::uint64_t bytes_read_ = 0;
};

// Maps unit numbers to connections; at most one connection per unit.
class UnitTable {
 public:
  // Connected, or nullptr. Unit 5 is connected to standard input on first use.
  UnitConnection* find(int unit) {
    for (UnitConnection& slot : slots_) {
      if (slot.unit() == unit) return &slot;
    }
    return find_unconnected(unit);
  }
  UnitConnection& connect(int unit);
  void close(int unit) noexcept;
  void close_all() noexcept;

 private:
  UnitConnection* find_unconnected(int unit);

  static constexpr int kSlots = 8;
  UnitConnection slots_[kSlots];
};

// The table of this run (inline: every record read of a table row asks for it).
inline UnitTable& units() {
  static UnitTable table;
  return table;
}

// Leading blanks removed; trailing blanks and NULs removed; inner blanks kept.
std::string_view trim_file_name(std::string_view name) noexcept;

// Connects `unit` to the named file, opening it for reading if present and creating it
// empty if not (never through a link to a missing file: that is not found).
// A refusal ends the run with 29, 9, 42, 43 or 30.
void open_or_create(int unit, const char* name, std::size_t name_length);

// The next record of the unit, or nullopt at end of file.
std::optional<std::string_view> next_record(int unit);

// Reads a new record as a fixed-width text field: its first `width` characters, padded
// with blanks; the rest is read through, not held. End of file ends the run (24).
void read_text_field(int unit, char* target, std::size_t width);

// Reads through a record and keeps nothing of it. End of file ends the run (24).
void skip_record(int unit);

void close_unit(int unit) noexcept;

// The name of the unit's file as diagnostics show it.
std::string_view unit_file_name(int unit);

}  // namespace rerorev

#endif  // RERO_TEXTIO_FILE_UNITS_H_
