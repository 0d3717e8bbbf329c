#include "formats/parallel_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "formats/phase_barrier.h"
#include "platform/input_file.h"
#include "textio/list_reader.h"

namespace rerorev {

namespace {

// Bytes read past a chunk at first, where its last line usually ends.
constexpr std::size_t kLookAhead = 4096;
// How far a chunk's last line is read on past that at a time.
constexpr std::size_t kExtensionBlock = std::size_t{64} * 1024;
// The stitching's reader reads on through converted lines rather than being moved when
// the next line it must read lies this close ahead.
constexpr std::uint64_t kReadOnLimit = std::uint64_t{256} * 1024;
// The rounds in flight: one converted, one whose columns are grown, one copied.
constexpr int kRoundSets = 3;

// A run of consecutive lines of one chunk, each a row its thread converted.
struct Segment {
  std::uint32_t first_line;  // the chunk's line index of the first
  std::uint32_t lines;
  std::uint32_t first_row;  // the first's row in the chunk's rows
  std::uint64_t end;        // the offset after the last line and its line feed
};

// The quantities of a chunk's converted rows, column by column in one block.
class ChunkRows {
 public:
  std::size_t count() const noexcept { return count_; }
  const double* column(std::size_t q) const noexcept { return data_.get() + q * room_; }
  double value(std::size_t q, std::size_t row) const noexcept { return column(q)[row]; }

  // `quantities`: how many of the quantities each row gives (7, or 9 with the gates).
  void clear(std::size_t expected_rows, std::size_t quantities) {
    count_ = 0;
    if (quantities != quantities_) {
      data_.reset();
      room_ = 0;
      quantities_ = quantities;
    }
    if (room_ < expected_rows) grow(expected_rows);
  }
  void add(const double* line_values, const ColumnIndices& columns) {
    if (count_ == room_) grow(2 * room_ + 16);
    double* const row = data_.get() + count_;
    for (std::size_t q = 0; q < quantities_; ++q) {
      row[q * room_] = line_values[static_cast<std::size_t>(columns[q] - 1)];
    }
    ++count_;
  }

 private:
  void grow(std::size_t room) {
    std::unique_ptr<double[]> larger(new double[room * quantities_]);
    for (std::size_t q = 0; q < quantities_ && count_ > 0; ++q) {
      std::memcpy(larger.get() + q * room, column(q), count_ * sizeof(double));
    }
    data_ = std::move(larger);
    room_ = room;
  }

  std::unique_ptr<double[]> data_;
  std::size_t room_ = 0;
  std::size_t count_ = 0;
  std::size_t quantities_ = kQuantities;
};

// Each on cache lines of its own: the threads converting neighbours do not share them.
struct alignas(64) Chunk {
  // The byte range whose lines (those that begin in it) the chunk holds.
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool begins_line = false;  // `begin` is known to be a line start
  bool converted = false;    // false when the chunk could not be read or held
  std::uint32_t lines = 0;   // the lines that begin in the range
  std::vector<Segment> segments;
  ChunkRows rows;
};

// Where a stitched round's rows go in the columns: a run of a chunk's converted rows, or
// of the rows the sequential reader read.
struct Piece {
  int chunk;  // -1: the sequential reader's
  std::size_t first;
  std::size_t count;
  std::size_t at;  // the row in the columns
};

// One round: its chunks, and once stitched, its pieces.
struct RoundSet {
  std::vector<Chunk> chunks;
  int used = 0;  // chunks in this round
  long first_line = 0;
  std::vector<Piece> pieces;
  Waveforms sequence_rows;
  std::size_t rows_after = 0;  // the columns' rows with this round's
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

// What each thread converts with, on cache lines of its own.
struct alignas(64) ThreadSpace {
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

// The rounds run in a pipeline of phases, each ended by all threads at one barrier: in
// phase k the threads copy round k-2's rows into the columns, grow the columns for round
// k-1 and convert round k's chunks; at the barrier one thread stitches round k.
class ParallelReader {
 public:
  ParallelReader(const TableSource& source, TableRowReader* rows, Waveforms* out, FileHandle reader)
      : source_(source),
        tuning_(parallel_tuning()),
        rows_(rows),
        out_(out),
        reader_(reader),
        columns_(rows->columns()),
        quantities_(rows->quantities()),
        width_(rows->width()),
        counts_long_rows_(rows->counts_long_rows()),
        size_(static_cast<std::uint64_t>(source.size)) {}

  void run(int threads);

 private:
  struct PhaseEnd {
    ParallelReader* reader;
    void operator()() noexcept { reader->end_phase(); }
  };

  void work(int thread) noexcept;
  void run_task(std::size_t task, ThreadSpace& space) noexcept;
  void end_phase() noexcept;
  void set_up_round(RoundSet& set) noexcept;
  void convert_chunk(Chunk& chunk, ThreadSpace& space) noexcept;
  void stitch(RoundSet& set) noexcept;
  void take_converted(RoundSet& set, int chunk, const Segment& segment, std::uint32_t index);
  long read_in_sequence(RoundSet& set);
  void move_connection();
  void add_piece(RoundSet& set, int chunk, std::size_t first, std::size_t count);
  void make_room(std::size_t rows);
  void copy_piece(const RoundSet& set, const Piece& piece) noexcept;

  const TableSource& source_;
  const ParallelTuning tuning_;
  TableRowReader* const rows_;
  Waveforms* const out_;
  const FileHandle reader_;
  const ColumnIndices columns_;
  const std::size_t quantities_;
  const int width_;
  const bool counts_long_rows_;
  const std::uint64_t size_;

  std::unique_ptr<PhaseBarrier<PhaseEnd>> barrier_;
  bool stop_ = false;
  std::vector<ThreadSpace> spaces_;
  std::array<RoundSet, kRoundSets> sets_;
  // This phase's tasks, in the order they are handed out: the pieces of the set being
  // copied, the columns grown for the set before, the chunks of the set converted.
  int convert_set_ = -1;
  int grow_set_ = -1;
  int copy_set_ = -1;
  std::size_t copy_tasks_ = 0;
  std::size_t grow_tasks_ = 0;
  std::size_t tasks_ = 0;
  std::array<double*, kAllQuantities> copy_targets_{};
  std::atomic<std::size_t> next_task_{0};

  // The stitching: where the next row begins, what it has decided.
  long next_line_ = 0;
  std::uint64_t next_offset_ = 0;
  std::uint64_t connection_base_ = 0;  // the file offset the connection's offset() counts from
  bool done_ = false;       // the rows have ended (end of file, end mark, a last row cut short)
  bool hand_over_ = false;  // the rest goes to the sequential reader
  bool finished_ = false;   // no further round to convert
  std::exception_ptr failure_;
  std::size_t rows_ahead_ = 0;  // the columns' rows once every stitched round is in
  std::size_t start_rows_ = 0;
  std::uint64_t start_offset_ = 0;
};

void ParallelReader::run(int threads) {
  UnitConnection& connection = *source_.connection;
  next_offset_ = start_offset_ = connection.offset();
  next_line_ = connection.records() + 1;
  rows_ahead_ = start_rows_ = out_->rows();
  if (reader_ != kNoFile && threads > 1) {
    spaces_.resize(static_cast<std::size_t>(threads));
    StartGate ready;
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
      for (RoundSet& set : sets_) {
        set.chunks.resize(static_cast<std::size_t>(participants) *
                          static_cast<std::size_t>(std::max(1, tuning_.chunks_per_thread)));
      }
      barrier_ = std::make_unique<PhaseBarrier<PhaseEnd>>(participants, PhaseEnd{this});
    } catch (const std::bad_alloc&) {
      barrier_.reset();
    }
    if (barrier_ != nullptr) {
      convert_set_ = 0;
      set_up_round(sets_[0]);
      tasks_ = static_cast<std::size_t>(sets_[0].used);
    }
    ready.open();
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
  try {
    // Allocated here, by the thread that writes it, away from the others' (with a cache
    // line to spare at either end).
    space.line_values.resize(static_cast<std::size_t>(width_) + 16);
  } catch (const std::bad_alloc&) {
    // Its chunks are left unconverted, which hands the rest to the sequential reader.
  }
  for (;;) {
    const std::size_t tasks = tasks_;
    for (std::size_t k; (k = next_task_.fetch_add(1, std::memory_order_relaxed)) < tasks;) {
      run_task(k, space);
    }
    barrier_->arrive_and_wait();
    if (stop_) return;
  }
}

void ParallelReader::run_task(std::size_t task, ThreadSpace& space) noexcept {
  if (task < copy_tasks_) {
    const RoundSet& set = sets_[static_cast<std::size_t>(copy_set_)];
    copy_piece(set, set.pieces[task]);
    return;
  }
  task -= copy_tasks_;
  if (task < grow_tasks_) {
    // Within the room make_room gave: no allocation, nothing moves. The rows it adds lie
    // past those being copied.
    quantity_columns(out_)[task]->resize(sets_[static_cast<std::size_t>(grow_set_)].rows_after);
    return;
  }
  task -= grow_tasks_;
  convert_chunk(sets_[static_cast<std::size_t>(convert_set_)].chunks[task], space);
}

// Between two phases, on one thread: stitches the round just converted and hands out the
// next phase's tasks.
void ParallelReader::end_phase() noexcept {
  if (convert_set_ >= 0) stitch(sets_[static_cast<std::size_t>(convert_set_)]);
  if (failure_) {
    stop_ = true;
    return;
  }
  copy_set_ = grow_set_;
  grow_set_ = convert_set_;
  convert_set_ = finished_ ? -1 : (grow_set_ + 1) % kRoundSets;
  if (convert_set_ >= 0) set_up_round(sets_[static_cast<std::size_t>(convert_set_)]);
  if (copy_set_ < 0 && grow_set_ < 0 && convert_set_ < 0) {
    stop_ = true;
    return;
  }
  copy_tasks_ = 0;
  if (copy_set_ >= 0) {
    copy_tasks_ = sets_[static_cast<std::size_t>(copy_set_)].pieces.size();
    // Taken after make_room, which may have moved the columns.
    const auto columns = quantity_columns(out_);
    for (std::size_t q = 0; q < quantities_; ++q) copy_targets_[q] = columns[q]->data();
  }
  grow_tasks_ = grow_set_ >= 0 ? quantities_ : 0;
  tasks_ = copy_tasks_ + grow_tasks_ +
           (convert_set_ >= 0
                ? static_cast<std::size_t>(sets_[static_cast<std::size_t>(convert_set_)].used)
                : 0);
  next_task_.store(0, std::memory_order_relaxed);
}

void ParallelReader::set_up_round(RoundSet& set) noexcept {
  set.used = 0;
  set.first_line = next_line_;
  std::uint64_t begin = next_offset_;
  for (Chunk& chunk : set.chunks) {
    if (begin >= size_) break;
    chunk.begin = begin;
    chunk.end = std::min(size_, begin + tuning_.chunk_bytes);
    chunk.begins_line = set.used == 0;
    begin = chunk.end;
    ++set.used;
  }
}

// Cuts the chunk's lines and converts those it is sure of.
void ParallelReader::convert_chunk(Chunk& chunk, ThreadSpace& space) noexcept {
  chunk.converted = false;
  chunk.lines = 0;
  chunk.segments.clear();
  if (space.line_values.empty()) return;
  double* const line_values = space.line_values.data() + 8;
  try {
    // Without a known line start, the byte before the range tells whether a line
    // begins at its first byte.
    const std::uint64_t from = chunk.begin - (chunk.begins_line ? 0 : 1);
    const auto limit = static_cast<std::size_t>(chunk.end - from);  // lines begin before it
    chunk.rows.clear(limit / 64 + 16, quantities_);
    const std::size_t wanted = limit + std::min(kLookAhead, tuning_.longest_line);
    space.text.reserve(wanted, 0);
    const std::ptrdiff_t got = read_fully(reader_, from, space.text.data(), wanted);
    if (got < static_cast<std::ptrdiff_t>(limit)) return;
    auto held = static_cast<std::size_t>(got);
    bool at_file_end = held < wanted;
    std::size_t start = 0;
    if (!chunk.begins_line) {
      const void* feed = limit > 1 ? std::memchr(space.text.data(), '\n', limit - 1) : nullptr;
      if (feed == nullptr) {
        chunk.converted = true;  // no line begins in the range
        return;
      }
      start = static_cast<std::size_t>(static_cast<const char*>(feed) - space.text.data()) + 1;
    }
    std::uint32_t lines = 0;
    Segment open{0, 0, 0, 0};  // the run of converted lines that goes on, when it has lines
    while (start < limit) {
      const std::uint32_t index = lines++;
      // The line's end: its line feed, or the end of the file.
      const char* text = space.text.data();
      const void* feed = std::memchr(text + start, '\n', held - start);
      while (feed == nullptr && !at_file_end) {
        if (held - limit >= tuning_.longest_line) break;
        space.text.reserve(held + kExtensionBlock, held);
        const std::ptrdiff_t count =
            read_fully(reader_, from + held, space.text.data() + held, kExtensionBlock);
        if (count < 0) return;
        text = space.text.data();
        at_file_end = static_cast<std::size_t>(count) < kExtensionBlock;
        feed = std::memchr(text + held, '\n', static_cast<std::size_t>(count));
        held += static_cast<std::size_t>(count);
      }
      if (feed == nullptr && !at_file_end) break;  // too long: left to the stitching
      const bool last = feed == nullptr;           // the file's last line, without a line feed
      const std::size_t stop =
          last ? held : static_cast<std::size_t>(static_cast<const char*>(feed) - text);
      std::size_t record_end = stop;
      if (record_end > start && text[record_end - 1] == '\r') --record_end;
      if (convert_line(text + start, text + record_end, width_, counts_long_rows_, line_values)) {
        if (open.lines > 0 && open.first_line + open.lines != index) {
          chunk.segments.push_back(open);
          open.lines = 0;
        }
        if (open.lines == 0) {
          open.first_line = index;
          open.first_row = static_cast<std::uint32_t>(chunk.rows.count());
        }
        ++open.lines;
        open.end = from + stop + (last ? 0 : 1);
        chunk.rows.add(line_values, columns_);
      }
      if (last) break;
      start = stop + 1;
    }
    if (open.lines > 0) chunk.segments.push_back(open);
    chunk.lines = lines;
    chunk.converted = true;
  } catch (const std::bad_alloc&) {
    chunk.converted = false;
  }
}

// Walks the round's lines in order: converted rows as they are, every other line through
// the sequential reader.
void ParallelReader::stitch(RoundSet& set) noexcept {
  set.pieces.clear();
  for (std::vector<double>* column : quantity_columns(&set.sequence_rows)) column->clear();
  try {
    long first_line = set.first_line;
    long round_lines = 0;
    long sequence_lines = 0;
    for (int j = 0; j < set.used && !done_; ++j) {
      const Chunk& chunk = set.chunks[static_cast<std::size_t>(j)];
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
          take_converted(set, j, chunk.segments[s], index);
        } else {
          sequence_lines += read_in_sequence(set);
        }
      }
      first_line = end_line;
    }
    if (tuning_.give_up_when_sequential && sequence_lines * 2 > round_lines) hand_over_ = true;
    set.rows_after = rows_ahead_;
    make_room(rows_ahead_);
  } catch (...) {
    failure_ = std::current_exception();
  }
  finished_ = failure_ || done_ || hand_over_ || next_offset_ >= size_;
}

void ParallelReader::take_converted(RoundSet& set, int chunk, const Segment& segment,
                                    std::uint32_t index) {
  const ChunkRows& rows = set.chunks[static_cast<std::size_t>(chunk)].rows;
  const std::uint32_t count = segment.first_line + segment.lines - index;
  const std::size_t first = segment.first_row + (index - segment.first_line);
  add_piece(set, chunk, first, count);
  RowQuantities last{};
  for (std::size_t q = 0; q < quantities_; ++q) last[q] = rows.value(q, first + count - 1);
  rows_->take_rows(last, count);
  next_line_ += count;
  next_offset_ = segment.end;
}

// One row by the sequential reader from the next line; the lines it read.
long ParallelReader::read_in_sequence(RoundSet& set) {
  move_connection();
  UnitConnection& connection = *source_.connection;
  const long before = connection.records();
  const std::size_t row = set.sequence_rows.rows();
  if (rows_->read_row(connection, &set.sequence_rows) == TableRowReader::Outcome::kRow) {
    add_piece(set, -1, row, 1);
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

void ParallelReader::add_piece(RoundSet& set, int chunk, std::size_t first, std::size_t count) {
  if (!set.pieces.empty() && set.pieces.back().chunk == chunk &&
      set.pieces.back().first + set.pieces.back().count == first) {
    set.pieces.back().count += count;
  } else {
    set.pieces.push_back({chunk, first, count, rows_ahead_});
  }
  rows_ahead_ += count;
}

// Room for `rows` in every column, and for the rows the rest of the file is likely to
// hold, so that the columns are seldom moved.
void ParallelReader::make_room(std::size_t rows) {
  const auto all = quantity_columns(out_);
  const std::span<std::vector<double>* const> columns(all.data(), quantities_);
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

void ParallelReader::copy_piece(const RoundSet& set, const Piece& piece) noexcept {
  const auto sequence = quantity_columns(const_cast<Waveforms*>(&set.sequence_rows));
  for (std::size_t q = 0; q < quantities_; ++q) {
    const double* from = piece.chunk < 0
                             ? sequence[q]->data()
                             : set.chunks[static_cast<std::size_t>(piece.chunk)].rows.column(q);
    std::memcpy(copy_targets_[q] + piece.at, from + piece.first, piece.count * sizeof(double));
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
