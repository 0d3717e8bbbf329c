// What both fuzz targets share: a scratch folder of their own, whole-file writes, the
// record cutting a file must give, and the check that ends fuzzing with a report.
#ifndef RERO_FUZZ_FUZZ_SUPPORT_H_
#define RERO_FUZZ_FUZZ_SUPPORT_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A fresh folder for this process, removed when the process ends.
inline const std::filesystem::path& scratch_root() {
  static const std::filesystem::path root = [] {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rerorev-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::atexit([] { std::filesystem::remove_all(scratch_root()); });
    return dir;
  }();
  return root;
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::abort();
  }
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::string read_file(const std::filesystem::path& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
  std::fclose(f);
  return bytes;
}

// A failed property: the input is kept by the fuzzer as a crash.
[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "\nPROPERTY FAILED: %.*s\n%.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

// The records of `content` as the cutter must give them: lines ended by LF, one CR
// before the LF dropped, a last line without LF kept, and a record that is exactly the
// end-of-text mark 1A ending the file.
inline std::vector<std::string_view> reference_records(std::string_view content) {
  std::vector<std::string_view> records;
  while (!content.empty()) {
    std::size_t stop = content.find('\n');
    std::string_view line = content.substr(0, stop);
    content = stop == std::string_view::npos ? std::string_view() : content.substr(stop + 1);
    if (stop != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line == "\x1a") break;
    records.push_back(line);
  }
  return records;
}

}  // namespace fuzz

#endif  // RERO_FUZZ_FUZZ_SUPPORT_H_
