// The table's rows and numbers on any bytes, against the readings they short-cut. The
// bytes as one number: the quick conversion, wherever it takes them, ends where
// std::from_chars ends on the text the full path writes (no plus sign before the
// mantissa, e for a D) and gives its bits, and leaves the value alone where it declines.
// The bytes as a table's rows after a heading of seven names: the row reader as it stands
// (whole lines of plain numbers by the short cut) gives the rows, outcomes, warnings and
// refusal of the same reader with every value through the transfers.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/table_rows_check_test.h"
#include "fuzz_support.h"
#include "textio/file_units.h"
#include "textio/short_decimal.h"

namespace {

constexpr int kUnit = 50;

std::uint64_t bits(double value) {
  std::uint64_t b = 0;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

void check_number(const std::uint8_t* data, std::size_t size) {
  // A block of exactly these bytes, so that a read past the end is a fault.
  const std::vector<char> text(data, data + size);
  const char* const first = text.data();
  double quick = -777.0;
  const std::from_chars_result got = rerorev::from_short_decimal(first, first + size, quick);
  if (got.ec != std::errc()) {
    fuzz::require(bits(quick) == bits(-777.0), "a declined number stored a value");
    return;
  }
  std::string rewritten(text.begin(), text.end());
  std::size_t dropped = 0;
  if (!rewritten.empty() && rewritten[0] == '+') {
    rewritten.erase(0, 1);
    dropped = 1;
  }
  for (char& c : rewritten) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  double general = -777.0;
  const std::from_chars_result want =
      std::from_chars(rewritten.data(), rewritten.data() + rewritten.size(), general);
  const std::string shown(text.begin(), text.end());
  fuzz::require(want.ec == std::errc(), "a number the converter refuses was taken", shown);
  fuzz::require(static_cast<std::size_t>(got.ptr - first) ==
                    static_cast<std::size_t>(want.ptr - rewritten.data()) + dropped,
                "the number ends elsewhere", shown);
  fuzz::require(bits(quick) == bits(general), "the number's bits differ", shown);
}

rerorev::table_rows_check::RowsRead read_table(const std::string& path, int widest,
                                               bool transfers_only) {
  rerorev::open_or_create(kUnit, path.data(), path.size());
  const rerorev::ColumnIndices columns = {1, 2, 3, 4, 5, 6, widest};
  rerorev::table_rows_check::RowsRead read =
      rerorev::table_rows_check::read_rows(kUnit, columns, 7, transfers_only);
  rerorev::close_unit(kUnit);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_number(data, size);
  if (size == 0) return 0;
  // The first byte picks the widest column (7 to 10); the rest are the rows.
  const int widest = 7 + data[0] % 4;
  static const std::string path = (fuzz::scratch_root() / "rows.txt").string();
  std::string table = "t a b c d e f\n";
  table.append(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::write_file(path, table);
  rerorev::table_rows_check::RowsRead whole_lines = read_table(path, widest, false);
  rerorev::table_rows_check::RowsRead transfers = read_table(path, widest, true);
  const std::string found = rerorev::table_rows_check::difference(whole_lines, transfers);
  fuzz::require(found.empty(), "the whole-line short cut reads otherwise", found);
  return 0;
}
