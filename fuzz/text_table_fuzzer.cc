// The analysis mode's table reader on any bytes: it either reads the rows or refuses with a
// message that names the file; every column it fills has one value per row.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/text_table.h"
#include "fuzz_support.h"

namespace {

const std::string& table_path() {
  static const std::string path = (fuzz::scratch_root() / "table.txt").string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the widest column (7 to 12), the rest is the table.
  if (size == 0) return 0;
  const int widest = 7 + data[0] % 6;
  {
    std::ofstream out(table_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  rerorev::TextTable table;
  std::string error;
  if (!table.open(table_path(), &error)) {
    fuzz::require(error.rfind(table_path(), 0) == 0, "an open error without the file", error);
    return 0;
  }
  rerorev::ColumnIndices columns = {1, 2, 3, 4, 5, 6, widest};
  rerorev::Waveforms w;
  std::vector<std::string> warnings;
  if (!table.read(columns, &w, &warnings, &error)) {
    fuzz::require(error.rfind(table_path() + ":", 0) == 0, "a read error without the file", error);
    return 0;
  }
  const std::size_t n = w.rows();
  fuzz::require(w.vm.size() == n && w.vdhi.size() == n && w.id1.size() == n && w.id2.size() == n &&
                    w.vload.size() == n && w.iload.size() == n,
                "columns of different lengths");
  return 0;
}
