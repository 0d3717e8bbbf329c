// The reference floor: the least a program can do with a waveform table. It reads the
// file named on the command line in 128 KiB blocks, skips the heading line and converts
// every value of every row with std::from_chars into seven columns, with no checks, no
// value grammar and no diagnostics; then it prints one line and, like the calculator,
// waits for a line on standard input before it ends. The columns hold every row of the
// table, however long: their room is set once, at the first row, from the file's size and
// that row's length (a tenth more), and grows only if later rows are shorter.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBlock = 128 * 1024;

std::unique_ptr<double[]> columns[7];
std::size_t capacity = 0;  // rows the columns hold

// Room for at least `rows` rows, the rows before kept.
void make_room(std::size_t rows, std::size_t filled) {
  const std::size_t grown = std::max(rows, 2 * capacity);
  for (std::unique_ptr<double[]>& column : columns) {
    std::unique_ptr<double[]> bigger = std::make_unique_for_overwrite<double[]>(grown);
    if (filled > 0) std::copy(column.get(), column.get() + filled, bigger.get());
    column = std::move(bigger);
  }
  capacity = grown;
}
char buffer[2 * kBlock];

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

// One record: seven values into row `row`. The converter finds where each value ends; only
// a D exponent, where it stops, sends the value through a small copy with e in its place.
void convert_row(const char* first, const char* last, std::size_t row) {
  for (int column = 0; column < 7; ++column) {
    while (first < last && is_separator(*first)) ++first;
    double& value = columns[column][row];
    const char* end = std::from_chars(first, last, value).ptr;
    if (end < last && (*end == 'D' || *end == 'd')) {
      char copy[64];
      std::size_t length = 0;
      while (first + length < last && !is_separator(first[length]) && length < sizeof copy) {
        copy[length] = first[length] == 'D' || first[length] == 'd' ? 'e' : first[length];
        ++length;
      }
      std::from_chars(copy, copy + length, value);
      end = first + length;
    }
    first = end;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor TABLE\n");
    return 2;
  }
  const int file = open(argv[1], O_RDONLY);
  if (file < 0) return 1;
  struct stat status {};
  const std::size_t file_bytes =
      fstat(file, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool heading = true;
  std::size_t rows = 0;
  for (;;) {
    if (begin > 0) {
      std::memmove(buffer, buffer + begin, end - begin);
      end -= begin;
      begin = 0;
    }
    const ssize_t count = read(file, buffer + end, sizeof buffer - end);
    if (count <= 0) break;
    end += static_cast<std::size_t>(count);
    for (;;) {
      char* line_feed = static_cast<char*>(std::memchr(buffer + begin, '\n', end - begin));
      if (line_feed == nullptr) break;
      if (heading) {
        heading = false;
      } else {
        if (rows == capacity) {
          const auto length = static_cast<std::size_t>(line_feed - (buffer + begin)) + 1;
          make_room(rows == 0 ? file_bytes / length + file_bytes / length / 10 + 16 : rows + 1,
                    rows);
        }
        convert_row(buffer + begin, line_feed, rows++);
      }
      begin = static_cast<std::size_t>(line_feed - buffer) + 1;
    }
  }
  close(file);
  double sum = 0;
  for (const std::unique_ptr<double[]>& column : columns) {
    for (std::size_t row = 0; row < rows; ++row) sum += column[row];
  }
  std::printf("%zu rows, sum %.17g\n", rows, sum);
  char reply[80];
  if (std::fgets(reply, sizeof reply, stdin) == nullptr) return 0;
  return 0;
}
