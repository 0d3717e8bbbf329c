// The raw-file benchmark: a 7-trace binary raw file (ngspice's layout, 8-byte values) read
// by the analysis mode's raw reader, against `cat` copying the same file to /dev/null (the
// floor: the file's bytes passed once through memory), and against the same data as a
// text table read line by line with std::from_chars (a stand-in for the text reader).
//
//   rero_bench_raw WORK_DIR [POINTS] [RUNS]     (defaults 10000000 points, 7 runs)
//
// Writes WORK_DIR/llc7-POINTS.raw and .txt when missing and reads each once unmeasured (so
// every reading is from the page cache; the first read's time is shown too: the system
// then still has to find the large pages the columns get). Then times RUNS pairs of cat
// and the reader, alternating which goes first, and RUNS text readings after them. Prints
// the medians and the ratios of the medians.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/raw_builder.h"
#include "spawn_timing.h"

namespace {

using rerorev::bench::median;
using rerorev::bench::now_s;
using rerorev::bench::time_cat;

constexpr int kTraces = 7;
constexpr std::size_t kBlock = std::size_t{128} * 1024;

// A 100 kHz LLC half bridge on a 400 V bus, sampled every 10 ns.
void point_values(std::size_t i, double* v) {
  const double t = static_cast<double>(i) * 1e-8;
  const double phase = 2.0 * 3.141592653589793 * 1e5 * t;
  v[0] = t;
  v[1] = std::sin(phase) > 0 ? 400.0 : 0.0;
  v[2] = 400.0 + 0.5 * std::sin(phase * 2);
  v[3] = 2.5 * std::sin(phase - 0.3);
  v[4] = -2.5 * std::sin(phase - 0.3);
  v[5] = 48.0 + 0.01 * std::cos(phase);
  v[6] = 8.0 + 0.002 * std::cos(phase);
}

void write_files(const std::string& raw_path, const std::string& text_path, std::size_t points) {
  rerorev::raw_builder::Plot plot;
  plot.variables = {{"time", "time"},       {"v(sw)", "voltage"},  {"v(drain_hi)", "voltage"},
                    {"i(vd1)", "current"},  {"i(vd2)", "current"}, {"v(out)", "voltage"},
                    {"i(vload)", "current"}};
  plot.declared_points = points;
  std::FILE* raw = std::fopen(raw_path.c_str(), "wb");
  std::FILE* text = std::fopen(text_path.c_str(), "wb");
  if (raw == nullptr || text == nullptr) {
    std::perror("rero_bench_raw");
    std::exit(1);
  }
  const std::string header = rerorev::raw_builder::header(plot, false);
  std::fwrite(header.data(), 1, header.size(), raw);
  std::fputs("time v(sw) v(drain_hi) i(vd1) i(vd2) v(out) i(vload)\n", text);
  std::string raw_block;
  std::string text_block;
  double v[kTraces];
  for (std::size_t i = 0; i < points; ++i) {
    point_values(i, v);
    for (double value : v) {
      rerorev::raw_builder::append_le(raw_block, &value, 8);
      char digits[32];
      const auto end =
          std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 15)
              .ptr;
      text_block.append(digits, end);
      text_block.push_back(value == v[kTraces - 1] ? '\n' : '\t');
    }
    if (raw_block.size() >= kBlock || i + 1 == points) {
      std::fwrite(raw_block.data(), 1, raw_block.size(), raw);
      std::fwrite(text_block.data(), 1, text_block.size(), text);
      raw_block.clear();
      text_block.clear();
    }
  }
  std::fclose(raw);
  std::fclose(text);
}

double time_raw(const std::string& path, std::size_t points, double* checksum) {
  const double start = now_s();
  std::vector<rerorev::ColumnData> data;
  std::vector<std::string> warnings;
  std::string error;
  if (!rerorev::read_columns(path, {}, {0, 1, 2, 3, 4, 5, 6}, &data, &warnings, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  const double elapsed = now_s() - start;
  if (data[0].columns[6].size() != points) std::exit(1);
  *checksum = data[0].columns[3][points / 2];
  return elapsed;
}

// The text stand-in: 128 KiB blocks, lines found with memchr, every value converted with
// std::from_chars into seven growing columns.
double time_text(const std::string& path, std::size_t points, double* checksum) {
  const double start = now_s();
  std::vector<std::vector<double>> columns(kTraces);
  const int file = open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(2 * kBlock);
  std::size_t begin = 0;
  std::size_t end = 0;
  bool heading = true;
  for (;;) {
    if (begin > 0) {
      std::memmove(buffer.data(), buffer.data() + begin, end - begin);
      end -= begin;
      begin = 0;
    }
    const ssize_t count = read(file, buffer.data() + end, buffer.size() - end);
    if (count <= 0) break;
    end += static_cast<std::size_t>(count);
    for (;;) {
      char* const first = buffer.data() + begin;
      char* const line_feed = static_cast<char*>(std::memchr(first, '\n', end - begin));
      if (line_feed == nullptr) break;
      if (!heading) {
        const char* p = first;
        for (auto& column : columns) {
          while (p < line_feed && (*p == ' ' || *p == '\t')) ++p;
          double value = 0;
          p = std::from_chars(p, line_feed, value).ptr;
          column.push_back(value);
        }
      }
      heading = false;
      begin = static_cast<std::size_t>(line_feed + 1 - buffer.data());
    }
  }
  close(file);
  const double elapsed = now_s() - start;
  if (columns[6].size() != points) std::exit(1);
  *checksum = columns[3][points / 2];
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rero_bench_raw WORK_DIR [POINTS] [RUNS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::size_t points = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10000000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  std::filesystem::create_directories(dir);
  const std::string raw = dir + "/llc7-" + std::to_string(points) + ".raw";
  const std::string text = dir + "/llc7-" + std::to_string(points) + ".txt";
  if (!std::filesystem::exists(raw) || !std::filesystem::exists(text)) {
    std::fprintf(stderr, "writing %s and %s\n", raw.c_str(), text.c_str());
    write_files(raw, text, points);
  }
  double raw_check = 0;
  double text_check = 0;
  time_cat(raw);  // into the page cache, unmeasured
  const double first_raw = time_raw(raw, points, &raw_check);
  time_text(text, points, &text_check);
  if (raw_check != text_check) {
    std::fprintf(stderr, "the raw and text readings differ\n");
    return 1;
  }
  // The reader against cat in pairs, alternating which goes first; then the text stand-in,
  // whose growing columns would otherwise disturb the memory the reader is given.
  std::vector<double> cat_s, raw_s, text_s;
  for (int round = 0; round < runs; ++round) {
    if (round % 2 == 0) cat_s.push_back(time_cat(raw));
    raw_s.push_back(time_raw(raw, points, &raw_check));
    if (round % 2 == 1) cat_s.push_back(time_cat(raw));
  }
  for (int round = 0; round < runs; ++round) {
    text_s.push_back(time_text(text, points, &text_check));
  }
  const double cat_median = median(cat_s);
  const double raw_median = median(raw_s);
  const double text_median = median(text_s);
  std::printf("points %zu, 7 traces; raw file %.1f MiB, text table %.1f MiB; %d runs each\n",
              points, static_cast<double>(std::filesystem::file_size(raw)) / 1048576.0,
              static_cast<double>(std::filesystem::file_size(text)) / 1048576.0, runs);
  std::printf("cat raw > /dev/null  %8.1f ms median (min %.1f)\n", cat_median * 1e3,
              *std::min_element(cat_s.begin(), cat_s.end()) * 1e3);
  std::printf("raw reader           %8.1f ms median (min %.1f, max %.1f; first %.1f)  %.2f x cat\n",
              raw_median * 1e3, *std::min_element(raw_s.begin(), raw_s.end()) * 1e3,
              *std::max_element(raw_s.begin(), raw_s.end()) * 1e3, first_raw * 1e3,
              raw_median / cat_median);
  std::printf("text, from_chars     %8.1f ms median (min %.1f)  %.2f x the raw reader\n",
              text_median * 1e3, *std::min_element(text_s.begin(), text_s.end()) * 1e3,
              text_median / raw_median);
  std::printf("targets: raw reader at most 3 x cat: %s; text at least 5 x the raw reader: %s\n",
              raw_median <= 3 * cat_median ? "met" : "NOT met",
              text_median >= 5 * raw_median ? "met" : "NOT met");
  return 0;
}
