#include "analysis/parallel_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <cstring>
#include <exception>
#include <latch>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/input_file.h"
#include "checks/catalogue.h"
#include "checks/fatal.h"
#include "textio/list_reader.h"

namespace rerorev {

namespace {

// How far a chunk's last line is read past the chunk at a time.
constexpr std::size_t kExtensionBlock = std::size_t{64} * 1024;
// The stitching's reader reads on through converted lines rather than being moved when
// the next line it must read lies this close ahead.
constexpr std::uint64_t kReadOnLimit = std::uint64_t{256} * 1024;

// A run of consecutive lines of one chunk, each a row its thread converted.
struct Segment {
  std::uint32_t first_line;  // the chunk's line index of the first
  std::uint32_t lines;
  std::uint32_t first_row;  // the first's row in the chunk's values
  std::uint64_t end;        // the offset after the last line and its line feed
};

struct Chunk {
  // The byte range whose lines (those that begin in it) the chunk holds.
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool begins_line = false;  // `begin` is known to be a line start
  bool converted = false;    // false when the chunk could not be read or held
  std::uint32_t lines = 0;   // the lines that begin in the range
  std::vector<Segment> segments;
  std::array<std::vector<double>, kQuantities> values;  // the converted rows' quantities
};

// The bytes of one chunk and of its last line past it; grown without being cleared.
class ChunkText {
 public:
  char* data() noexcept { return data_.get(); }
  // Room for `size` bytes; the first `kept` stay.
  void reserve(std::size_t size, std::size_t kept) {
    if (size <= capacity_) return;
    const std::size_t grown = std::max(size, capacity_ + capacity_ / 2);
    std::unique_ptr<char[]> larger(new char[grown]);
    if (kept > 0) std::memcpy(larger.get(), data_.get(), kept);
    data_ = std::move(larger);
    capacity_ = grown;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

// What each thread converts with.
struct ThreadSpace {
  ChunkText text;
  std::vector<double> line_values;  // one line's values, as many as a row takes
};

// Up to `size` bytes at `offset`, fewer only at the end of the file; -1 when a read fails.
std::ptrdiff_t read_fully(FileHandle reader, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::ptrdiff_t count = read_at(reader, offset + done, buffer + done, size - done);
    if (count < 0) return -1;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return static_cast<std::ptrdiff_t>(done);
}

// Whether the record [p, end) is a row by itself that the short cut converts whole: its
// first `width` values plain numbers (into `values`), and, when rows with more values than
// the heading names are counted, nothing but separators after them.
bool convert_line(const char* p, const char* const end, int width, bool counts_long_rows,
                  double* values) noexcept {
  bool value_before = false;
  for (int k = 0; k < width; ++k) {
    p = scan_plain_real(p, end, value_before, values[k]);
    if (p == nullptr) return false;
  }
  if (counts_long_rows) {
    for (; p < end; ++p) {
      if (*p != ' ' && *p != '\t' && *p != ',') return false;
    }
  }
  return true;
}

class ParallelReader {
 public:
  ParallelReader(const TableSource& source, TableRowReader* rows, Waveforms* out, FileHandle reader)
      : source_(source),
        tuning_(parallel_tuning()),
        rows_(rows),
        out_(out),
        reader_(reader),
        columns_(rows->columns()),
        width_(rows->width()),
        counts_long_rows_(rows->counts_long_rows()),
        size_(static_cast<std::uint64_t>(source.size)) {}

  void run(int threads);

 private:
  // The end of each of a round's three phases, run by one thread while the others wait.
  struct PhaseEnd {
    ParallelReader* reader;
    void operator()() noexcept { reader->end_phase(); }
  };
  struct Piece {
    int chunk;  // -1: the rows the sequential reader read
    std::size_t first;
    std::size_t count;
    std::size_t at;  // the row in `out`
  };

  void work(int thread) noexcept;
  void end_phase() noexcept;
  void set_up_round() noexcept;
  void convert_chunk(Chunk& chunk, ThreadSpace& space) noexcept;
  void stitch() noexcept;
  void take_converted(int chunk, const Segment& segment, std::uint32_t index);
  long read_in_sequence();
  void move_connection();
  void add_piece(int chunk, std::size_t first, std::size_t count);
  void make_room(std::size_t rows);
  void copy_piece(const Piece& piece) noexcept;

  const TableSource& source_;
  const ParallelTuning tuning_;
  TableRowReader* const rows_;
  Waveforms* const out_;
  const FileHandle reader_;
  const ColumnIndices columns_;
  const int width_;
  const bool counts_long_rows_;
  const std::uint64_t size_;

  std::unique_ptr<std::barrier<PhaseEnd>> barrier_;
  int phase_ = 0;
  bool stop_ = false;
  std::vector<ThreadSpace> spaces_;
  std::vector<Chunk> chunks_;
  int round_chunks_ = 0;
  long round_first_line_ = 0;
  std::atomic<int> next_chunk_{0};
  std::atomic<int> next_column_{0};
  std::atomic<std::size_t> next_piece_{0};

  // The stitching: where the next row begins, what it has decided.
  long next_line_ = 0;
  std::uint64_t next_offset_ = 0;
  std::uint64_t connection_base_ = 0;  // the file offset the connection's offset() counts from
  bool done_ = false;       // the rows have ended (end of file, end mark, a last row cut short)
  bool hand_over_ = false;  // the rest goes to the sequential reader
  bool finished_ = false;   // no further round
  std::exception_ptr failure_;
  std::vector<Piece> pieces_;
  Waveforms sequence_rows_;   // the round's rows the sequential reader read
  std::size_t out_rows_ = 0;  // rows in `out` before the round
  std::size_t new_rows_ = 0;  // the round's rows
  std::size_t start_rows_ = 0;
  std::uint64_t start_offset_ = 0;
};

void ParallelReader::run(int threads) {
  UnitConnection& connection = *source_.connection;
  next_offset_ = start_offset_ = connection.offset();
  next_line_ = connection.records() + 1;
  out_rows_ = start_rows_ = out_->rows();
  if (reader_ != kNoFile && threads > 1) {
    spaces_.resize(static_cast<std::size_t>(threads));
    for (ThreadSpace& space : spaces_) space.line_values.resize(static_cast<std::size_t>(width_));
    std::latch ready(1);
    std::vector<std::thread> pool;
    try {
      for (int t = 1; t < threads; ++t) {
        pool.emplace_back([this, &ready, t] {
          ready.wait();
          if (barrier_ != nullptr) work(t);
        });
      }
    } catch (const std::system_error&) {
      // Fewer threads than asked for: the ones there are do the work.
    }
    const int participants = static_cast<int>(pool.size()) + 1;
    try {
      chunks_.resize(static_cast<std::size_t>(participants) *
                     static_cast<std::size_t>(std::max(1, tuning_.chunks_per_thread)));
      barrier_ = std::make_unique<std::barrier<PhaseEnd>>(participants, PhaseEnd{this});
    } catch (const std::bad_alloc&) {
      barrier_.reset();
    }
    if (barrier_ != nullptr) set_up_round();
    ready.count_down();
    if (barrier_ != nullptr) work(0);
    for (std::thread& thread : pool) thread.join();
    if (failure_) std::rethrow_exception(failure_);
  }

  // What is left, in sequence: all of it when no thread could start, the rest after a
  // chunk that could not be read or a round mostly read in sequence, and what the file
  // holds past its size when it was opened.
  if (!done_) {
    move_connection();
    while (rows_->read_row(connection, out_) == TableRowReader::Outcome::kRow) {
    }
  }
}

void ParallelReader::work(int thread) noexcept {
  ThreadSpace& space = spaces_[static_cast<std::size_t>(thread)];
  const auto targets = quantity_columns(out_);
  for (;;) {
    for (int j; (j = next_chunk_.fetch_add(1, std::memory_order_relaxed)) < round_chunks_;) {
      convert_chunk(chunks_[static_cast<std::size_t>(j)], space);
    }
    barrier_->arrive_and_wait();  // stitch
    for (int q; (q = next_column_.fetch_add(1, std::memory_order_relaxed)) < kQuantities;) {
      // Within the capacity make_room gave: no allocation.
      targets[static_cast<std::size_t>(q)]->resize(out_rows_ + new_rows_);
    }
    barrier_->arrive_and_wait();
    const std::size_t pieces = pieces_.size();
    for (std::size_t k; (k = next_piece_.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
      copy_piece(pieces_[k]);
    }
    barrier_->arrive_and_wait();  // the next round
    if (stop_) return;
  }
}

void ParallelReader::end_phase() noexcept {
  switch (phase_) {
    case 0:
      stitch();
      next_column_.store(0, std::memory_order_relaxed);
      break;
    case 1:
      next_piece_.store(0, std::memory_order_relaxed);
      break;
    default:
      out_rows_ += new_rows_;
      new_rows_ = 0;
      if (finished_) {
        stop_ = true;
      } else {
        set_up_round();
      }
      break;
  }
  phase_ = (phase_ + 1) % 3;
}

void ParallelReader::set_up_round() noexcept {
  round_chunks_ = 0;
  round_first_line_ = next_line_;
  std::uint64_t begin = next_offset_;
  for (Chunk& chunk : chunks_) {
    if (begin >= size_) break;
    chunk.begin = begin;
    chunk.end = std::min(size_, begin + tuning_.chunk_bytes);
    chunk.begins_line = round_chunks_ == 0;
    begin = chunk.end;
    ++round_chunks_;
  }
  next_chunk_.store(0, std::memory_order_relaxed);
}

// Cuts the chunk's lines and converts those it is sure of.
void ParallelReader::convert_chunk(Chunk& chunk, ThreadSpace& space) noexcept {
  chunk.converted = false;
  chunk.lines = 0;
  chunk.segments.clear();
  for (std::vector<double>& column : chunk.values) column.clear();
  try {
    // Without a known line start, the byte before the range tells whether a line
    // begins at its first byte.
    const std::uint64_t from = chunk.begin - (chunk.begins_line ? 0 : 1);
    const auto limit = static_cast<std::size_t>(chunk.end - from);  // lines begin before it
    std::size_t held = limit;
    space.text.reserve(held, 0);
    if (read_fully(reader_, from, space.text.data(), held) != static_cast<std::ptrdiff_t>(held)) {
      return;
    }
    std::size_t start = 0;
    if (!chunk.begins_line) {
      const void* feed = limit > 1 ? std::memchr(space.text.data(), '\n', limit - 1) : nullptr;
      if (feed == nullptr) {
        chunk.converted = true;  // no line begins in the range
        return;
      }
      start = static_cast<std::size_t>(static_cast<const char*>(feed) - space.text.data()) + 1;
    }
    std::uint32_t row = 0;
    while (start < limit) {
      const std::uint32_t index = chunk.lines++;
      // The line's end: its line feed, or the end of the file.
      const char* text = space.text.data();
      const void* feed = std::memchr(text + start, '\n', held - start);
      bool file_ended = false;
      while (feed == nullptr) {
        if (held - limit >= tuning_.longest_line) {
          chunk.converted = true;  // left to the stitching, as the chunk's last line
          return;
        }
        space.text.reserve(held + kExtensionBlock, held);
        const std::ptrdiff_t count =
            read_fully(reader_, from + held, space.text.data() + held, kExtensionBlock);
        if (count < 0) return;
        text = space.text.data();
        if (count == 0) {
          file_ended = true;
          break;
        }
        feed = std::memchr(text + held, '\n', static_cast<std::size_t>(count));
        held += static_cast<std::size_t>(count);
      }
      const std::size_t stop =
          file_ended ? held : static_cast<std::size_t>(static_cast<const char*>(feed) - text);
      std::size_t record_end = stop;
      if (record_end > start && text[record_end - 1] == '\r') --record_end;
      if (convert_line(text + start, text + record_end, width_, counts_long_rows_,
                       space.line_values.data())) {
        for (int q = 0; q < kQuantities; ++q) {
          chunk.values[static_cast<std::size_t>(q)].push_back(
              space.line_values[static_cast<std::size_t>(columns_[static_cast<std::size_t>(q)] -
                                                         1)]);
        }
        const std::uint64_t line_end = from + stop + (file_ended ? 0 : 1);
        if (!chunk.segments.empty() &&
            chunk.segments.back().first_line + chunk.segments.back().lines == index) {
          ++chunk.segments.back().lines;
          chunk.segments.back().end = line_end;
        } else {
          chunk.segments.push_back({index, 1, row, line_end});
        }
        ++row;
      }
      if (file_ended) break;
      start = stop + 1;
    }
    chunk.converted = true;
  } catch (const std::bad_alloc&) {
    chunk.converted = false;
  }
}

// Walks the round's lines in order: converted rows as they are, every other line through
// the sequential reader.
void ParallelReader::stitch() noexcept {
  pieces_.clear();
  new_rows_ = 0;
  for (std::vector<double>* column : quantity_columns(&sequence_rows_)) column->clear();
  try {
    long first_line = round_first_line_;
    long round_lines = 0;
    long sequence_lines = 0;
    for (int j = 0; j < round_chunks_ && !done_; ++j) {
      const Chunk& chunk = chunks_[static_cast<std::size_t>(j)];
      if (!chunk.converted) {
        hand_over_ = true;
        break;
      }
      const long end_line = first_line + chunk.lines;
      round_lines += chunk.lines;
      std::size_t s = 0;
      while (!done_ && next_line_ < end_line) {
        const auto index = static_cast<std::uint32_t>(next_line_ - first_line);
        while (s < chunk.segments.size() &&
               chunk.segments[s].first_line + chunk.segments[s].lines <= index) {
          ++s;
        }
        if (s < chunk.segments.size() && chunk.segments[s].first_line <= index) {
          take_converted(j, chunk.segments[s], index);
        } else {
          sequence_lines += read_in_sequence();
        }
      }
      first_line = end_line;
    }
    if (tuning_.give_up_when_sequential && sequence_lines * 2 > round_lines) hand_over_ = true;
    make_room(out_rows_ + new_rows_);
  } catch (...) {
    failure_ = std::current_exception();
    pieces_.clear();
    new_rows_ = 0;
  }
  finished_ = failure_ || done_ || hand_over_ || next_offset_ >= size_;
}

void ParallelReader::take_converted(int chunk, const Segment& segment, std::uint32_t index) {
  const Chunk& c = chunks_[static_cast<std::size_t>(chunk)];
  const std::uint32_t count = segment.first_line + segment.lines - index;
  const std::size_t first = segment.first_row + (index - segment.first_line);
  add_piece(chunk, first, count);
  RowQuantities last;
  for (std::size_t q = 0; q < kQuantities; ++q) last[q] = c.values[q][first + count - 1];
  rows_->take_rows(last, count);
  next_line_ += count;
  next_offset_ = segment.end;
}

// One row by the sequential reader from the next line; the lines it read.
long ParallelReader::read_in_sequence() {
  move_connection();
  UnitConnection& connection = *source_.connection;
  const long before = connection.records();
  const std::size_t row = sequence_rows_.rows();
  if (rows_->read_row(connection, &sequence_rows_) == TableRowReader::Outcome::kRow) {
    add_piece(-1, row, 1);
  } else {
    done_ = true;
  }
  next_line_ = connection.records() + 1;
  next_offset_ = connection_base_ + connection.offset();
  return connection.records() - before;
}

// Brings the table's connection to the next line: reads on to it when it is close ahead,
// else moves the file there.
void ParallelReader::move_connection() {
  UnitConnection& connection = *source_.connection;
  const std::uint64_t at = connection_base_ + connection.offset();
  if (at == next_offset_ && connection.records() + 1 == next_line_) return;
  if (next_offset_ > at && next_offset_ - at <= kReadOnLimit &&
      connection.records() + 1 < next_line_) {
    while (connection.records() + 1 < next_line_ && connection.next_record()) {
    }
    if (connection_base_ + connection.offset() == next_offset_ &&
        connection.records() + 1 == next_line_) {
      return;
    }
  }
  if (!seek_input_file(source_.file, next_offset_)) {
    throw RunFailure{msg::kReadError, 0, source_.path, next_line_ - 1, {}};
  }
  connection.resume(next_line_ - 1);
  connection_base_ = next_offset_;
}

void ParallelReader::add_piece(int chunk, std::size_t first, std::size_t count) {
  if (!pieces_.empty() && pieces_.back().chunk == chunk &&
      pieces_.back().first + pieces_.back().count == first) {
    pieces_.back().count += count;
  } else {
    pieces_.push_back({chunk, first, count, out_rows_ + new_rows_});
  }
  new_rows_ += count;
}

// Capacity for `rows` in every column, and for the rows the rest of the file is likely to
// hold, so that the columns are seldom moved.
void ParallelReader::make_room(std::size_t rows) {
  const auto columns = quantity_columns(out_);
  if (std::all_of(columns.begin(), columns.end(),
                  [rows](const std::vector<double>* c) { return c->capacity() >= rows; })) {
    return;
  }
  const std::uint64_t read = next_offset_ - start_offset_;
  const std::uint64_t left = next_offset_ < size_ ? size_ - next_offset_ : 0;
  const std::size_t rows_read = rows - start_rows_;
  std::uint64_t expected = 0;
  if (read > 0) {
    expected = static_cast<std::uint64_t>(
        static_cast<double>(left) * static_cast<double>(rows_read) / static_cast<double>(read));
  }
  const std::size_t room =
      rows + static_cast<std::size_t>(expected + expected / 16) + std::size_t{1024};
  for (std::vector<double>* column : columns) column->reserve(room);
}

void ParallelReader::copy_piece(const Piece& piece) noexcept {
  const auto targets = quantity_columns(out_);
  const auto sequence = quantity_columns(&sequence_rows_);
  for (std::size_t q = 0; q < kQuantities; ++q) {
    const double* from = piece.chunk < 0
                             ? sequence[q]->data()
                             : chunks_[static_cast<std::size_t>(piece.chunk)].values[q].data();
    std::memcpy(targets[q]->data() + piece.at, from + piece.first, piece.count * sizeof(double));
  }
}

}  // namespace

ParallelTuning& parallel_tuning() noexcept {
  static ParallelTuning tuning;
  return tuning;
}

bool worth_reading_in_parallel(std::int64_t size, std::uint64_t offset) noexcept {
  return size > 0 && static_cast<std::uint64_t>(size) > offset &&
         static_cast<std::uint64_t>(size) - offset >= parallel_tuning().least_bytes;
}

void read_rows_in_parallel(const TableSource& source, int threads, TableRowReader* rows,
                           Waveforms* out) {
  const FileHandle reader = open_offset_reader(source.file);
  struct Closer {
    FileHandle file;
    FileHandle reader;
    ~Closer() { close_offset_reader(file, reader); }
  } closer{source.file, reader};
  ParallelReader parallel(source, rows, out, reader);
  parallel.run(threads);
}

}  // namespace rerorev
