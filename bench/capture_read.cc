// The capture benchmark: an oscilloscope's binary capture converted to doubles, against
// `cat` copying its samples file to /dev/null (the floor: the bytes passed once through
// memory), and the memory a large capture needs.
//
//   rero_bench_capture WORK_DIR [SAMPLES] [RUNS] [BIG_SAMPLES]
//       (defaults 100000000 samples, 7 runs, 268435456 big samples)
//
// Speed: a Rohde & Schwarz export of SAMPLES raw 16-bit codes (the metadata and its
// .Wfm.bin, written once into WORK_DIR and kept), opened and its channel read on one
// thread, RUNS times, paired with `cat` of the samples file and alternating which goes
// first; every reading from the page cache. The rate is the samples' bytes over the
// reader's median time. Target: at least 1 GB/s (1e9 bytes a second) of samples.
//
// Memory: a float export of BIG_SAMPLES samples (1 GiB of samples by default), its channel
// read once; the memory the process holds beyond the mapped file (RssAnon) is measured
// before and after. Target: no more than the doubles the channel yields, plus 64 MiB.
//
// Prints the figures and PASS or FAIL for each target; the status is 1 when one fails.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/rs_bin_builder.h"
#include "formats/table_input.h"
#include "spawn_timing.h"

namespace {

using rerorev::bench::median;
using rerorev::bench::now_s;
using rerorev::bench::time_cat;

// A field of /proc/self/status, in bytes ("RssAnon", "VmHWM").
std::uint64_t status_bytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0)
      return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
  }
  return 0;
}

// The export's two files: the metadata of a 16-bit raw or a float export, and its samples,
// a 100 kHz square wave with ringing, written in blocks.
void write_export(const std::string& stem, std::uint64_t samples, bool raw) {
  std::map<std::string, std::string> props =
      rerorev::rs_bin_builder::float_props(samples, samples, 0);
  if (raw) {
    props["SignalFormat"] = "eRS_SIGNAL_FORMAT_INT16BIT";
    props["ByteOrder"] = "eRS_BYTE_ORDER_LSB_FIRST";
    props["NofQuantisationLevels"] = "64768";
  }
  props["SignalResolution"] = "1e-09";
  std::ofstream(stem + ".bin", std::ios::binary) << rerorev::rs_bin_builder::metadata(props);
  std::FILE* out = std::fopen((stem + ".Wfm.bin").c_str(), "wb");
  if (out == nullptr) {
    std::perror("rero_bench_capture");
    std::exit(2);
  }
  const std::uint32_t header[2] = {raw ? 2U : 4U, static_cast<std::uint32_t>(samples)};
  std::fwrite(header, sizeof header, 1, out);
  std::vector<char> block;
  for (std::uint64_t i = 0; i < samples; ++i) {
    const double level = (i / 5000) % 2 == 0 ? 12000.0 : -12000.0;
    const double ring = 300.0 * static_cast<double>((i * 2654435761U) % 7) - 900.0;
    if (raw) {
      const auto code = static_cast<std::int16_t>(level + ring);
      block.insert(block.end(), reinterpret_cast<const char*>(&code),
                   reinterpret_cast<const char*>(&code) + 2);
    } else {
      const auto value = static_cast<float>((level + ring) * 1e-3);
      block.insert(block.end(), reinterpret_cast<const char*>(&value),
                   reinterpret_cast<const char*>(&value) + 4);
    }
    if (block.size() >= (1U << 20) || i + 1 == samples) {
      std::fwrite(block.data(), 1, block.size(), out);
      block.clear();
    }
  }
  std::fclose(out);
}

// The channel of the export at `stem`: opened, its header parsed and its samples converted
// on one thread. Returns the seconds; `values` holds the channel.
double time_read(const std::string& stem, std::uint64_t samples,
                 std::vector<rerorev::ColumnData>* data) {
  const double start = now_s();
  rerorev::TableInput input;
  std::vector<std::string> warnings;
  std::string error;
  if (!rerorev::open_table(stem + ".bin", {}, &input, &error) ||
      !rerorev::read_table(&input, {1}, 1, data, &warnings, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  const double elapsed = now_s() - start;
  if ((*data)[0].columns[0].size() != samples) std::exit(2);
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rero_bench_capture WORK_DIR [SAMPLES] [RUNS] [BIG_SAMPLES]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::uint64_t samples = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  const std::uint64_t big = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 268435456;
  std::filesystem::create_directories(dir);

  // Speed.
  const std::string stem = dir + "/int16-" + std::to_string(samples);
  if (!std::filesystem::exists(stem + ".Wfm.bin")) {
    std::fprintf(stderr, "writing %s.bin and .Wfm.bin\n", stem.c_str());
    write_export(stem, samples, true);
  }
  std::vector<rerorev::ColumnData> data;
  time_cat(stem + ".Wfm.bin");  // into the page cache, unmeasured
  const double first = time_read(stem, samples, &data);
  std::vector<double> cat_s, read_s;
  for (int round = 0; round < runs; ++round) {
    if (round % 2 == 0) cat_s.push_back(time_cat(stem + ".Wfm.bin"));
    data.clear();
    read_s.push_back(time_read(stem, samples, &data));
    if (round % 2 == 1) cat_s.push_back(time_cat(stem + ".Wfm.bin"));
  }
  data.clear();
  data.shrink_to_fit();
  const double bytes = static_cast<double>(samples) * 2;
  const double cat_median = median(cat_s);
  const double read_median = median(read_s);
  const double rate = bytes / read_median;
  std::printf("capture: %llu 16-bit samples (%.1f MB of samples), one thread, %d runs each\n",
              static_cast<unsigned long long>(samples), bytes / 1e6, runs);
  std::printf("cat .Wfm.bin > /dev/null  %8.1f ms median (min %.1f)  %.2f GB/s\n", cat_median * 1e3,
              *std::min_element(cat_s.begin(), cat_s.end()) * 1e3, bytes / cat_median / 1e9);
  std::printf(
      "reader, to doubles        %8.1f ms median (min %.1f, max %.1f; first %.1f)  "
      "%.2f GB/s of samples, %.2f x cat\n",
      read_median * 1e3, *std::min_element(read_s.begin(), read_s.end()) * 1e3,
      *std::max_element(read_s.begin(), read_s.end()) * 1e3, first * 1e3, rate / 1e9,
      read_median / cat_median);
  const bool fast = rate >= 1e9;
  std::printf("target: at least 1 GB/s of samples on one thread: %s\n", fast ? "PASS" : "FAIL");

  // Memory.
  const std::string big_stem = dir + "/float-" + std::to_string(big);
  if (!std::filesystem::exists(big_stem + ".Wfm.bin")) {
    std::fprintf(stderr, "writing %s.bin and .Wfm.bin\n", big_stem.c_str());
    write_export(big_stem, big, false);
  }
  time_cat(big_stem + ".Wfm.bin");
  const std::uint64_t before = status_bytes("RssAnon");
  const double big_s = time_read(big_stem, big, &data);
  const std::uint64_t after = status_bytes("RssAnon");
  const double doubles = static_cast<double>(big) * 8;
  const double held = static_cast<double>(after) - static_cast<double>(before);
  std::printf("capture: %llu float samples (%.2f GiB of samples) read in %.1f ms\n",
              static_cast<unsigned long long>(big), static_cast<double>(big) * 4 / 1073741824.0,
              big_s * 1e3);
  std::printf(
      "memory beyond the mapped file: %.1f MiB held for %.1f MiB of doubles "
      "(%.3f x); peak resident %.1f MiB, mapped file pages counted\n",
      held / 1048576.0, doubles / 1048576.0, held / doubles,
      static_cast<double>(status_bytes("VmHWM")) / 1048576.0);
  const bool lean = held <= doubles + 64.0 * 1048576.0;
  std::printf("target: no more than the doubles it yields, plus 64 MiB: %s\n",
              lean ? "PASS" : "FAIL");
  return fast && lean ? 0 : 1;
}
