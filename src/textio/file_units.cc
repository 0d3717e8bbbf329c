/*
 * Ties unit numbers to open files and cuts the files' bytes into records. In a connection's
 * buffer, begin_ to end_ are the bytes read but not yet handed out: fill adds a block behind them,
 * and next_record_refilled and pass_record cut from the front, so both can be used in turn on one
 * unit. A record handed out as a view lies in that buffer and holds only until the unit is next
 * read or closed. The functions at the end find the unit's connection in the unit table and work
 * through it.
 */
#include "textio/file_units.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"

namespace rerorev {

namespace {

// Size of the first buffer; fill doubles it from here when unread bytes take up all of it.
constexpr std::size_t kInitialBuffer = std::size_t{128} * 1024;
// Room for the longest record with its line end, and for a block read behind it.
constexpr std::size_t kLargestBuffer = kMaxRecord + kInitialBuffer;

void close_all_units() noexcept {
  units().close_all();
}

}  // namespace

// Starts the counters and flags afresh and drops unread bytes, but keeps a buffer already
// allocated. owns_file decides whether disconnect closes the handle.
void UnitConnection::connect(int unit, std::string name, FileHandle file, bool owns_file) {
  unit_ = unit;
  name_ = std::move(name);
  file_ = file;
  owns_file_ = owns_file;
  begin_ = end_ = 0;
  file_ended_ = end_mark_seen_ = false;
  records_ = 0;
  bytes_read_ = 0;
  set_line_ends(LineEnds::kConsoleRun);
}

// Puts bytes already taken from the file ahead of what fill will read. Call it after connect,
// which would drop them, and before the first record is cut, since it replaces the buffer.
void UnitConnection::prime(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t capacity = std::max(kInitialBuffer, bytes.size());
  buffer_ = std::make_unique<char[]>(capacity);
  capacity_ = capacity;
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  begin_ = 0;
  end_ = bytes.size();
  bytes_read_ = bytes.size();
}

void UnitConnection::disconnect() noexcept {
  if (owns_file_ && file_ != kNoFile) platform_close(file_);
  unit_ = -1;
  file_ = kNoFile;
  owns_file_ = false;
  buffer_.reset();
  capacity_ = begin_ = end_ = 0;
}

// Reads the next block behind the bytes not yet cut. Returns false at end of file.
bool UnitConnection::fill() {
  if (file_ended_) return false;
  // Moving the unread bytes to the front makes room behind them, and overwrites records handed out
  // earlier.
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    std::size_t grown = capacity_ == 0 ? kInitialBuffer : capacity_ * 2;
    // Once doubling reaches the record limit the buffer goes straight to its largest size. A
    // buffer already that large cannot grow, so larger stays null and the read error is raised, as
    // when memory runs out.
    if (grown >= kMaxRecord) grown = kLargestBuffer;
    char* larger = grown > capacity_ ? new (std::nothrow) char[grown] : nullptr;
    if (larger == nullptr) raise_read_error(msg::kBufferMemory, unit_, name_, records_ + 1, {});
    if (end_ > 0) std::memcpy(larger, buffer_.get(), end_);
    buffer_.reset(larger);
    capacity_ = grown;
  }
  // There is room for at least one byte by now, so a count of zero means the end of the file and
  // not a full buffer.
  std::ptrdiff_t count = platform_read(file_, buffer_.get() + end_, capacity_ - end_);
  if (count < 0) raise_read_error(msg::kReadError, unit_, name_, records_, {});
  if (count == 0) {
    file_ended_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(count);
  bytes_read_ += static_cast<std::uint64_t>(count);
  return true;
}

// The line too long to hold is the one after the records cut so far.
void UnitConnection::fail_too_long() const {
  raise_read_error(msg::kBufferMemory, unit_, name_, records_ + 1, {});
}

// Settles what ends a line from the first line end met: "a\rb" sets a carriage return, while
// "a\r\nb" and "a\nb" leave line_end_ as it was. False means more bytes are needed. The caller
// starts one byte back, so that a carriage return which closed the last block is seen again with
// what follows it.
bool UnitConnection::find_line_end(std::size_t from) {
  if (from >= end_ && !file_ended_) return false;
  const char* const data = buffer_.get();
  for (std::size_t i = from; i < end_; ++i) {
    if (data[i] == '\n') break;
    if (data[i] == '\r') {
      if (i + 1 == end_ && !file_ended_) return false;  // a line feed may follow
      if (i + 1 < end_ && data[i + 1] != '\n') line_end_ = '\r';
      break;
    }
    // A line already over the limit is not waited for: the search then counts as settled, with
    // line_end_ unchanged.
    if (i + 1 == end_ && !file_ended_ && end_ - begin_ <= kMaxRecord) return false;
  }
  line_end_known_ = true;
  return true;
}

// The next record when the bytes read ahead hold no whole line: reads on, block by block.
std::optional<std::string_view> UnitConnection::next_record_refilled() {
  if (end_mark_seen_ || file_ == kNoFile) return std::nullopt;
  // Bytes before this offset have been searched already, so a long line is not scanned from its
  // start again for each block.
  std::size_t searched = begin_;
  for (;;) {
    const char* data = buffer_.get();
    // Once the line end is known, the first line is searched for it from its start.
    if (!line_end_known_ && find_line_end(searched > begin_ ? searched - 1 : begin_)) {
      searched = begin_;
    }
    const void* line_feed = line_end_known_ && end_ > searched
                                ? std::memchr(data + searched, line_end_, end_ - searched)
                                : nullptr;
    if (line_feed != nullptr) {
      std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(line_feed) - data);
      std::size_t length = stop - begin_;
      // "ab\r\n" has its line feed at 3 and gives two bytes. The test on length keeps an empty
      // line from looking at the byte before it.
      if (length > 0 && data[stop - 1] == '\r') --length;
      if (length > kMaxRecord) fail_too_long();
      std::string_view record(data + begin_, length);
      begin_ = stop + 1;
      if (line_end_ == '\r' && begin_ < end_ && data[begin_] == '\n') ++begin_;
      // A line holding the mark alone ends the records: it is not counted, and later calls return
      // nothing even if bytes follow.
      if (record.size() == 1 && record[0] == kEndOfTextMark) {
        end_mark_seen_ = true;
        return std::nullopt;
      }
      ++records_;
      return record;
    }
    std::size_t pending = end_ - begin_;
    if (pending > kMaxRecord + 1) fail_too_long();  // longer even without a last CR
    if (!fill()) break;
    // fill may have moved the unread bytes, so the place reached is worked out again from begin_.
    searched = begin_ + pending;
  }
  // A file whose last line has its line end gives no extra empty record.
  if (begin_ == end_) return std::nullopt;
  // A last line without a line feed is a record all the same.
  if (end_ - begin_ > kMaxRecord) fail_too_long();
  std::string_view record(buffer_.get() + begin_, end_ - begin_);
  begin_ = end_;
  if (final_cr_ends_line_ && record.back() == '\r') record.remove_suffix(1);
  if (record.size() == 1 && record[0] == kEndOfTextMark) {
    end_mark_seen_ = true;
    return std::nullopt;
  }
  ++records_;
  return record;
}

// Cuts one line without holding it whole: the first width bytes go to keep and the rest is dropped
// block by block. The length returned is the whole line's and can exceed width. The carriage
// return of "ab\r\n" may be copied although the result is 2, so the caller must treat keep as
// filled only up to that length.
std::optional<std::size_t> UnitConnection::pass_record(char* keep, std::size_t width) {
  if (end_mark_seen_ || file_ == kNoFile) return std::nullopt;
  std::size_t length = 0;  // bytes of the line passed so far
  char first = 0;
  char last = 0;
  bool line_feed = false;
  while (!line_feed) {
    if (begin_ == end_ && !fill()) break;  // the buffer is empty: it is refilled, not grown
    const char* data = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const void* found = std::memchr(data, '\n', available);
    const std::size_t taken = found != nullptr
                                  ? static_cast<std::size_t>(static_cast<const char*>(found) - data)
                                  : available;
    // With a width of 68 and 50 bytes passed, a block of 100 adds 18 bytes at keep + 50. With a
    // width of 0, keep is never touched.
    if (length < width) std::memcpy(keep + length, data, std::min(taken, width - length));
    // The line's first and last bytes are noted here because its earlier blocks may be overwritten
    // before it ends.
    if (taken > 0) {
      if (length == 0) first = data[0];
      last = data[taken - 1];
    }
    length += taken;
    begin_ += taken;
    if (found != nullptr) {
      ++begin_;
      line_feed = true;
    } else if (length > kMaxRecord + 1) {
      fail_too_long();
    }
  }
  // An empty line has its line feed and counts as a record of length 0; only the end of the file
  // gives nothing.
  if (!line_feed && length == 0) return std::nullopt;
  if (line_feed && length > 0 && last == '\r') --length;
  if (length > kMaxRecord) fail_too_long();
  if (length == 1 && first == kEndOfTextMark) {
    end_mark_seen_ = true;
    return std::nullopt;
  }
  ++records_;
  return length;
}

// The console's unit is connected when it is first looked up. Its handle is not owned, so
// disconnecting leaves standard input open.
UnitConnection* UnitTable::find_unconnected(int unit) {
  if (unit == kConsoleInputUnit) {
    UnitConnection& console = connect(unit);
    console.connect(unit, "CONIN$", platform_stdin(), false);
    return &console;
  }
  return nullptr;
}

// Closes what the unit had and returns a slot that is still free: the caller must connect it
// before asking for another, or the same slot comes back. With no slot free the run ends in a
// fatal error.
UnitConnection& UnitTable::connect(int unit) {
  close(unit);
  for (UnitConnection& slot : slots_) {
    if (!slot.connected()) {
      set_finish_hook(close_all_units);
      return slot;
    }
  }
  raise_fatal(msg::kOpenFailure, {unit, ""});
}

void UnitTable::close(int unit) noexcept {
  for (UnitConnection& slot : slots_) {
    if (slot.unit() == unit) slot.disconnect();
  }
}

void UnitTable::close_all() noexcept {
  for (UnitConnection& slot : slots_) {
    if (slot.connected()) slot.disconnect();
  }
}

// Returns a part of the caller's characters, not a copy. Leading blanks go, and trailing blanks
// and NULs in any mixture; a NUL further in stays for open_or_create to refuse.
std::string_view trim_file_name(std::string_view name) noexcept {
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  name.remove_prefix(first);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return name;
}

void open_or_create(int unit, const char* name, std::size_t name_length) {
  std::string_view trimmed = trim_file_name(std::string_view(name, name_length));
  std::string shown;
  if (!platform_full_path(trimmed, shown)) shown = std::string(trimmed);
  // The unit's earlier file is closed before the new name is checked, so a failed open leaves the
  // unit without a connection.
  UnitConnection& connection = units().connect(unit);
  if (trimmed.empty()) raise_file_error(msg::kNotFound, unit, shown);
  // No platform takes a NUL inside a name: it would open the part before it instead.
  if (trimmed.find('\0') != std::string_view::npos) {
    raise_file_error(msg::kBadFileName, unit, shown);
  }
  OpenResult opened = platform_open_or_create(std::string(trimmed));
  if (opened.message != 0) raise_file_error(opened.message, unit, shown);
  connection.connect(unit, std::move(shown), opened.handle, true);
}

std::optional<std::string_view> next_record(int unit) {
  UnitConnection* connection = units().find(unit);
  if (connection == nullptr) return std::nullopt;
  return connection->next_record();
}

// The view is of the connection's own string, so connecting that slot again ends its use; a unit
// without a connection gives an empty name.
std::string_view unit_file_name(int unit) {
  UnitConnection* connection = units().find(unit);
  return connection != nullptr ? std::string_view(connection->name()) : std::string_view();
}

// Fills the field to its full width: a name of 5 bytes in a field of 68 is followed by 63 blanks,
// and a longer one is cut. The blanks also cover a carriage return that pass_record copied.
void read_text_field(int unit, char* target, std::size_t width) {
  UnitConnection* connection = units().find(unit);
  std::optional<std::size_t> length =
      connection != nullptr ? connection->pass_record(target, width) : std::nullopt;
  if (!length) raise_file_error(msg::kEndOfFile, unit, unit_file_name(unit));
  std::size_t copied = std::min(*length, width);
  std::memset(target + copied, ' ', width - copied);
}

void skip_record(int unit) {
  UnitConnection* connection = units().find(unit);
  if (connection == nullptr || !connection->pass_record(nullptr, 0)) {
    raise_file_error(msg::kEndOfFile, unit, unit_file_name(unit));
  }
}

void close_unit(int unit) noexcept {
  units().close(unit);
}

}  // namespace rerorev
