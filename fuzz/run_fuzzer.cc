// The whole program in process, on a control file and a table taken from the input:
//   <input.txt bytes> ["\n@table\n" <wave.txt bytes> ["\n@stdin\n" <standard input bytes>]]
// Without the second marker standard input holds one empty line, the answer to the pause.
// The run happens in a scratch folder that is the working directory (so give the fuzzer
// absolute paths for its corpus and artifacts). For every input:
// the run ends normally, by the quiet stop after the search's failure lines, or by exactly
// one catalogue diagnostic whose number is the exit status; standard output is the banner
// and then lines of at most 80 characters, each ended by CR LF; input.txt and wave.txt are
// left unchanged and the only other file the run may leave is the table it created empty.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "console_run/run_state.h"
#include "console_run/run_steps.h"
#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "fuzz_support.h"
#include "textio/file_units.h"
#include "textio/output.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTableMarker = "\n@table\n";
constexpr std::string_view kStdinMarker = "\n@stdin\n";
constexpr std::string_view kBanner =
    " Welcome to Brelmont Half Bridge\r\n"
    "   RER Orev Switching Loss Calculator \r\n"
    "   Input control is input.txt\r\n"
    "   Brief doc is in README_RERorev.txt\r\n";
constexpr std::string_view kClosing = " -->>\r\n   Please enter again to close the program\r\n";
constexpr std::string_view kSearchFailure =
    " Internal error Array dimenension le than 1\r\n function=locate\r\n"
    " call src=         991\r\n";

struct Parts {
  std::string_view control;
  std::string_view table;
  bool has_table = false;
  std::string_view console = "\n";
};

Parts split(std::string_view input) {
  Parts parts;
  std::size_t at = input.find(kTableMarker);
  parts.control = input.substr(0, at);
  if (at == std::string_view::npos) return parts;
  parts.has_table = true;
  parts.table = input.substr(at + kTableMarker.size());
  at = parts.table.find(kStdinMarker);
  if (at != std::string_view::npos) {
    parts.console = parts.table.substr(at + kStdinMarker.size());
    parts.table = parts.table.substr(0, at);
  }
  return parts;
}

// The table's name as the run will take it: the first record of the control file cut or
// padded to 68 characters, then trimmed. Empty when the control file has no first record.
std::string table_name(std::string_view control) {
  std::vector<std::string_view> records = fuzz::reference_records(control);
  if (records.empty()) return {};
  std::string field(records[0].substr(0, rerorev::kNameWidth));
  field.resize(rerorev::kNameWidth, ' ');
  return std::string(rerorev::trim_file_name(field));
}

// Names that would reach outside the scratch folder are not run.
bool stays_inside(std::string_view name) {
  for (std::string_view part : {name, name.substr(0, name.find('\0'))}) {
    if (!part.empty() && part.front() == '/' && part != "/dev/null") return false;
    std::size_t start = 0;
    while (start <= part.size()) {
      std::size_t stop = part.find('/', start);
      if (stop == std::string_view::npos) stop = part.size();
      if (part.substr(start, stop - start) == "..") return false;
      start = stop + 1;
    }
  }
  return true;
}

// Standard input for unit 5: a file outside the working folder, rewound for each run.
void set_console(std::string_view bytes) {
  static const fs::path path = fuzz::scratch_root() / "console";
  fuzz::write_file(path, bytes);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  fuzz::require(fd >= 0 && dup2(fd, STDIN_FILENO) == STDIN_FILENO, "console input");
  close(fd);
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

void check_output(std::string_view out, int status, bool diagnosed) {
  fuzz::require(out.substr(0, kBanner.size()) == kBanner, "banner", out);
  for (std::size_t start = 0; start < out.size();) {
    std::size_t stop = out.find("\r\n", start);
    fuzz::require(stop != std::string_view::npos, "line without CR LF", out);
    std::string_view line = out.substr(start, stop - start);
    fuzz::require(line.size() <= rerorev::kLineWidth, "line longer than 80", out);
    fuzz::require(line.find_first_of("\r\n") == std::string_view::npos, "line end inside", out);
    start = stop + 2;
  }
  auto ends_with = [&](std::string_view tail) {
    return out.size() >= tail.size() && out.substr(out.size() - tail.size()) == tail;
  };
  if (!diagnosed && status == 0) fuzz::require(ends_with(kClosing), "normal end before pause", out);
  if (!diagnosed && status == 1) fuzz::require(ends_with(kSearchFailure), "quiet stop", out);
}

void check_diagnostic(const std::string& err, int status) {
  const std::string_view severe = "forrtl: severe (";
  const std::string_view error = "forrtl: error (";
  std::string_view rest = err;
  if (rest.substr(0, severe.size()) == severe) {
    rest.remove_prefix(severe.size());
  } else {
    fuzz::require(rest.substr(0, error.size()) == error, "diagnostic head", err);
    rest.remove_prefix(error.size());
  }
  const std::string number = std::to_string(status);
  fuzz::require(rest.substr(0, number.size() + 3) == number + "): ", "diagnostic number", err);
  fuzz::require(rerorev::find_message(status) != nullptr, "number outside the catalogue", err);
  fuzz::require(status != rerorev::msg::kInterrupt, "an interrupt diagnostic", err);
  // A file name holds no line feed, so a second diagnostic would start a line of its own.
  fuzz::require(err.find("\nforrtl: ") == std::string::npos, "more than one diagnostic", err);
}

void check_files(const Parts& parts, const std::string& name) {
  const fs::path& dir = work_dir();
  const fs::path created = (dir / fs::path(name)).lexically_normal();
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const fs::path path = entry.path().lexically_normal();
    const std::string rel = fs::relative(path, dir).generic_string();
    if (rel == "input.txt") {
      fuzz::require(fuzz::read_file(path) == parts.control, "input.txt changed");
    } else if (rel == "wave.txt" && parts.has_table) {
      fuzz::require(fuzz::read_file(path) == parts.table, "wave.txt changed");
    } else {
      fuzz::require(!name.empty() && name != "/dev/null" && path == created,
                    "a file the run should not leave", rel);
      fuzz::require(entry.is_regular_file() && fs::file_size(path) == 0,
                    "the created table is not an empty file", rel);
    }
  }
}

void clear_work_dir() {
  for (const auto& entry : fs::directory_iterator(work_dir())) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Parts parts = split(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string name = table_name(parts.control);
  if (!stays_inside(name)) return 0;

  const fs::path& dir = work_dir();
  clear_work_dir();
  fuzz::write_file(dir / "input.txt", parts.control);
  if (parts.has_table) fuzz::write_file(dir / "wave.txt", parts.table);
  set_console(parts.console);

  std::string out;
  std::string err;
  rerorev::units().close_all();
  rerorev::reset_run_state();
  rerorev::capture_standard_output(&out);
  rerorev::capture_diagnostics(&err);
  int status = -1;
  try {
    rerorev::end_process(rerorev::run_console());
  } catch (const rerorev::ProcessEnd& end) {
    status = end.status;
  }
  rerorev::capture_standard_output(nullptr);
  rerorev::capture_diagnostics(nullptr);

  const bool diagnosed = !err.empty();
  if (diagnosed) {
    check_diagnostic(err, status);
  } else {
    fuzz::require(status == 0 || status == 1, "an end without a diagnostic",
                  std::to_string(status));
  }
  check_output(out, status, diagnosed);
  check_files(parts, name);
  return 0;
}
