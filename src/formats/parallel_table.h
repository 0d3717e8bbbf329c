// A large free-format table converted on several threads, with the rows, the warnings and
// the messages of the sequential reader.
//
// The rows after the first are read in rounds. A round cuts the next stretch of the file
// into chunks at byte offsets; a line belongs to the chunk its first byte lies in. The
// threads take the chunks in turn, read them and convert each line they are sure of: a
// line whose first values (as many as a row takes) are plain numbers the list reader's
// short cut takes (scan_plain_real), with nothing past them that would make the row one
// with more values than the heading names. Such a line is a row by itself and its values
// do not depend on what came before it. Any other line (a null value, a repeat count, a
// slash, a word, a row that runs on to the next line, a value that is not a number, the
// end-of-text mark) is left alone.
//
// The stitching then walks the round's lines in order on one thread: it takes the sure
// lines' rows as they are and reads every other line with the sequential reader itself
// (TableRowReader on the table's own connection, moved to that line), which continues
// the row buffer from the row before and may run on over any number of lines, even into
// the next round; it goes back to the converted rows at the line where that row ended.
// So the rows, the counts the warnings report and the first refusal (with its line) are
// the sequential reader's. Last, the rows are copied into the columns at their places,
// again on all the threads. The file is read in chunks and never held whole.
#ifndef RERO_FORMATS_PARALLEL_TABLE_H_
#define RERO_FORMATS_PARALLEL_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/table_rows.h"
#include "model/waveforms.h"
#include "platform/platform_file.h"
#include "textio/file_units.h"

namespace rerorev {

struct ParallelTuning {
  std::size_t chunk_bytes = std::size_t{128} * 1024;
  // Chunks in a round, per thread: every round ends at a barrier, where the threads wait
  // for the last chunk; more chunks a round, fewer such waits. A chunk's rows are held
  // until its round is copied: on 15 threads the rounds in flight hold about 25 MB.
  int chunks_per_thread = 8;
  // A file with less than this left after its first row is read in sequence.
  std::uint64_t least_bytes = std::uint64_t{8} << 20;
  // A chunk's last line that runs on this far past the chunk is left to the stitching.
  std::size_t longest_line = std::size_t{1} << 20;
  // A round whose lines were mostly read in sequence hands the rest of the file to the
  // sequential reader (a table whose rows run over several lines gains nothing here).
  bool give_up_when_sequential = true;
};

// The settings in force. Tests make the chunks small so that every input is cut
// everywhere.
ParallelTuning& parallel_tuning() noexcept;

// Whether a file of `size` bytes (-1: not a regular file), of which `offset` are read,
// is worth the threads.
bool worth_reading_in_parallel(std::int64_t size, std::uint64_t offset) noexcept;

struct TableSource {
  const std::string& path;     // for messages
  std::int64_t size;           // the file's size when it was opened
  UnitConnection* connection;  // the table's, standing at a line start; its offset()
                               // counts from the file's start
  FileHandle file;             // the connection's file
};

// Reads the rows from the connection's place to the end of the file into `out`, on
// `threads` threads, continuing `rows` (its buffer, its counts). Throws what
// TableRowReader::read_row throws, at the first line the sequential reader would, and
// std::bad_alloc.
void read_rows_in_parallel(const TableSource& source, int threads, TableRowReader* rows,
                           Waveforms* out);

}  // namespace rerorev

#endif  // RERO_FORMATS_PARALLEL_TABLE_H_
