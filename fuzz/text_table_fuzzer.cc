// The analysis mode's table reader on any bytes: it either reads the rows or refuses with a
// message that names the file; every column it fills has one value per row. Read again on
// several threads, with chunks cut small, it gives the same rows bit for bit, the same
// warnings and the same message.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/parallel_table.h"
#include "formats/text_table.h"
#include "fuzz_support.h"

namespace {

const std::string& table_path() {
  static const std::string path = (fuzz::scratch_root() / "table.txt").string();
  return path;
}

struct Read {
  bool opened = false;
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  rerorev::Waveforms rows;
};

Read read_table(const rerorev::ColumnIndices& columns, int threads) {
  Read read;
  rerorev::TextTable table;
  read.opened = table.open(table_path(), &read.error);
  if (read.opened) read.ok = table.read(columns, &read.rows, &read.warnings, &read.error, threads);
  return read;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the widest column (7 to 12) and the threads of the second read
  // (2 to 8); the rest is the table.
  if (size == 0) return 0;
  const int widest = 7 + data[0] % 6;
  const int threads = 2 + (data[0] / 6) % 7;
  {
    std::ofstream out(table_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const rerorev::ColumnIndices columns = {1, 2, 3, 4, 5, 6, widest};
  const Read sequential = read_table(columns, 1);
  if (!sequential.opened) {
    fuzz::require(sequential.error.rfind(table_path(), 0) == 0, "an open error without the file",
                  sequential.error);
    return 0;
  }
  if (!sequential.ok) {
    fuzz::require(sequential.error.rfind(table_path() + ":", 0) == 0,
                  "a read error without the file", sequential.error);
  }
  const rerorev::Waveforms& w = sequential.rows;
  const std::size_t n = w.rows();
  fuzz::require(w.vm.size() == n && w.vdhi.size() == n && w.id1.size() == n && w.id2.size() == n &&
                    w.vload.size() == n && w.iload.size() == n,
                "columns of different lengths");

  // Chunks of 1 to 64 bytes, every file worth the threads.
  rerorev::ParallelTuning& tuning = rerorev::parallel_tuning();
  const rerorev::ParallelTuning saved = tuning;
  tuning.chunk_bytes = 1 + size % 64;
  tuning.chunks_per_thread = 1 + static_cast<int>(size % 3);
  tuning.least_bytes = 0;
  tuning.longest_line = 1 + size % 13;
  tuning.give_up_when_sequential = size % 5 == 0;
  const Read parallel = read_table(columns, threads);
  tuning = saved;
  fuzz::require(parallel.ok == sequential.ok, "threads change whether the table is read",
                parallel.error + " / " + sequential.error);
  fuzz::require(parallel.error == sequential.error, "threads change the message",
                parallel.error + " / " + sequential.error);
  fuzz::require(parallel.warnings == sequential.warnings, "threads change the warnings");
  const rerorev::Waveforms& p = parallel.rows;
  fuzz::require(same_bits(p.time, w.time) && same_bits(p.vm, w.vm) && same_bits(p.vdhi, w.vdhi) &&
                    same_bits(p.id1, w.id1) && same_bits(p.id2, w.id2) &&
                    same_bits(p.vload, w.vload) && same_bits(p.iload, w.iload),
                "threads change the rows");
  return 0;
}
