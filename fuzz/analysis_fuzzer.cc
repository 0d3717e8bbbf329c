// The analysis mode's whole command in process: its arguments and a few files taken from
// the input, the outputs in a scratch folder that is the working directory:
//   ARG "\n" ARG "\n" ... ["\n@@" NAME "\n" BYTES]...
// (at most four files; a name or argument that reaches outside the folder is not run).
// For every input: the status is 0, 1 or 2; every file the run reads (a table, the
// control file and its table, the sweep file and its tables, the safe operating area) is
// left as it was; a usage error writes nothing; every other file the run leaves or
// replaces is a whole output (a picture, a page, the edges file; no temporary file, no cut
// document); standard output that is a JSON array parses, as valid UTF-8.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_mode/edges.h"
#include "analysis_mode/shell.h"
#include "formats/sweep_file.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileMarker = "\n@@";
constexpr std::size_t kMostFiles = 4;

struct Parts {
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // by the name's normal form ("./t" is "t")
};

// A name as the folder's listing gives it.
std::string normal_name(std::string_view name) {
  return fs::path(name).lexically_normal().generic_string();
}

// The options whose value is no file the run reads (the outputs among them), and those
// whose value is one.
constexpr std::string_view kValueOptions[] = {
    "--from",       "--to",        "--columns",   "--rule",    "--format",   "--input-format",
    "--raw-plot",   "--time-unit", "--bus",       "--edges",   "--on-level", "--off-level",
    "--gate-level", "--deskew",    "--invert",    "--scale",   "--offset",   "--plot",
    "--report",     "--plot-dir",  "--plot-from", "--plot-to", "--threads",  "--sweep-report"};
constexpr std::string_view kInputOptions[] = {"-c", "--control", "--sweep", "--soa"};

bool is_one_of(std::string_view word, const auto& list) {
  for (std::string_view option : list) {
    if (word == option) return true;
  }
  return false;
}

// The given files the run reads: the tables on the command line, the values of the
// options that name inputs, a control file's table and a sweep file's tables.
std::set<std::string> files_read(const Parts& parts) {
  std::set<std::string> read;
  std::vector<std::string> controls;
  std::vector<std::string> sweeps;
  bool options_end = false;
  for (std::size_t k = 0; k < parts.args.size(); ++k) {
    const std::string& arg = parts.args[k];
    if (options_end || arg.empty() || arg.front() != '-' || arg == "-") {
      read.insert(normal_name(arg));
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string option = arg.substr(0, equals);
    const bool input = is_one_of(option, kInputOptions);
    if (!input && !is_one_of(option, kValueOptions)) continue;  // a flag
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (k + 1 < parts.args.size()) {
      value = parts.args[++k];
    }
    if (!input) continue;
    read.insert(normal_name(value));
    if (option == "-c" || option == "--control") controls.push_back(value);
    if (option == "--sweep") sweeps.push_back(value);
  }
  for (const std::string& control : controls) {
    const auto file = parts.files.find(normal_name(control));
    if (file == parts.files.end()) continue;
    std::string_view line =
        std::string_view(file->second).substr(0, file->second.find_first_of("\r\n"));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    read.insert(normal_name(line));  // as the working folder or the file's folder takes it
    read.insert(normal_name((fs::path(control).parent_path() / line).generic_string()));
  }
  for (const std::string& sweep : sweeps) {
    const auto file = parts.files.find(normal_name(sweep));
    rerorev::Sweep listed;
    std::string ignored;
    if (file == parts.files.end() ||
        !rerorev::parse_sweep(file->second, sweep, &listed, &ignored)) {
      continue;
    }
    const fs::path folder = fs::path(sweep).parent_path();
    for (const rerorev::SweepEntry& entry : listed.entries) {
      read.insert(normal_name((folder / entry.table).generic_string()));
    }
  }
  return read;
}

// A relative name without "..", NUL or an empty part (and so inside the folder).
bool stays_inside(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t stop = name.find('/', start);
    if (stop == std::string_view::npos) stop = name.size();
    const std::string_view part = name.substr(start, stop - start);
    if (part == ".." || (part.empty() && stop != name.size())) return false;
    start = stop + 1;
  }
  return true;
}

bool split(std::string_view input, Parts* parts) {
  std::size_t at = input.find(kFileMarker);
  std::string_view args = input.substr(0, at);
  while (!args.empty()) {
    const std::size_t stop = args.find('\n');
    parts->args.emplace_back(args.substr(0, stop));
    args = stop == std::string_view::npos ? std::string_view() : args.substr(stop + 1);
  }
  std::string_view rest = at == std::string_view::npos ? std::string_view() : input.substr(at);
  while (!rest.empty()) {
    rest.remove_prefix(kFileMarker.size());
    const std::size_t name_end = rest.find('\n');
    if (name_end == std::string_view::npos) return false;
    const std::string name(rest.substr(0, name_end));
    rest.remove_prefix(name_end + 1);
    const std::size_t next = rest.find(kFileMarker);
    const std::string_view bytes = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    if (!stays_inside(name) || parts->files.size() == kMostFiles) return false;
    const std::string normal = normal_name(name);
    if (normal == "." || normal.back() == '/' || parts->files.count(normal) > 0) return false;
    // A control file's first line names a table: one outside the folder (a device that
    // never ends, another folder) is not run.
    const std::string_view first_line = bytes.substr(0, bytes.find_first_of("\r\n"));
    const std::size_t start = first_line.find_first_not_of(" \t\xEF\xBB\xBF");
    if ((start != std::string_view::npos && first_line[start] == '/') ||
        first_line.find("..") != std::string_view::npos) {
      return false;
    }
    parts->files[normal] = std::string(bytes);
  }
  for (const std::string& arg : parts->args) {
    // An absolute name (a device, another folder) or one that climbs out is not run; an
    // option's value after '=' is a name too.
    const std::string_view value =
        arg.find('=') != std::string::npos ? std::string_view(arg).substr(arg.find('=') + 1) : arg;
    for (std::string_view word : {std::string_view(arg), value}) {
      if (!word.empty() && word.front() == '/') return false;
      if (word.find("..") != std::string_view::npos) return false;
    }
  }
  return parts->args.size() < 64;
}

const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path d = fuzz::scratch_root() / "work";
    fs::create_directories(d);
    fuzz::require(chdir(d.c_str()) == 0, "working folder");
    return d;
  }();
  return dir;
}

void clear_work_dir() {
  for (const auto& entry : fs::directory_iterator(work_dir())) fs::remove_all(entry.path());
}

// Runs the command with standard input empty and standard output and error in files.
int run(const std::vector<std::string>& args, std::string* out) {
  static const fs::path out_path = fuzz::scratch_root() / "stdout";
  static const fs::path err_path = fuzz::scratch_root() / "stderr";
  std::vector<std::string> words = {"rerorev"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::fflush(stdout);
  std::fflush(stderr);
  const int saved[3] = {dup(0), dup(1), dup(2)};
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  fuzz::require(
      in >= 0 && o >= 0 && e >= 0 && dup2(in, 0) == 0 && dup2(o, 1) == 1 && dup2(e, 2) == 2,
      "standard streams");
  const int status = rerorev::run_analysis_mode(static_cast<int>(words.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd = 0; fd < 3; ++fd) {
    dup2(saved[fd], fd);
    close(saved[fd]);
  }
  close(in);
  close(o);
  close(e);
  *out = fuzz::read_file(out_path);
  return status;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Parts parts;
  if (!split(std::string_view(reinterpret_cast<const char*>(data), size), &parts)) return 0;
  const fs::path& dir = work_dir();
  clear_work_dir();
  for (const auto& [name, bytes] : parts.files) {
    const fs::path path = dir / name;
    std::error_code failed;
    fs::create_directories(path.parent_path(), failed);
    // "d" and "d/x" both given: a file cannot be a folder too.
    if (failed || !fs::is_directory(path.parent_path(), failed) || fs::is_directory(path, failed)) {
      return 0;
    }
    fuzz::write_file(path, bytes);
  }
  const std::set<std::string> read = files_read(parts);

  std::string out;
  const int status = run(parts.args, &out);
  fuzz::require(status == 0 || status == 1 || status == 2, "a status other than 0, 1 or 2",
                std::to_string(status));

  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), dir).generic_string();
    const auto given = parts.files.find(rel);
    const std::string bytes = fuzz::read_file(entry.path());
    if (given != parts.files.end() && (read.count(rel) > 0 || bytes == given->second)) {
      fuzz::require(bytes == given->second, "an input changed", rel);
      continue;
    }
    // A file the run wrote, or one it was asked to replace.
    fuzz::require(status != 2, "a usage error wrote a file", rel);
    const bool edges = bytes.rfind(rerorev::edges_csv_heading(), 0) == 0;
    fuzz::require(edges || bytes.rfind("<?xml", 0) == 0 || bytes.rfind("<!DOCTYPE html>", 0) == 0,
                  "a file that is not an output", rel);
    fuzz::require(edges ? ends_with(bytes, "\n") || bytes.empty()
                        : ends_with(bytes, "</svg>\n") || ends_with(bytes, "</html>\n"),
                  "an output cut short", rel);
  }
  if (status != 2 && !out.empty() && out.front() == '[') {
    fuzz::require(nlohmann::json::accept(out), "JSON that does not parse", out);
  }
  return 0;
}
