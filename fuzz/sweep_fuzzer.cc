// Arbitrary bytes as a sweep file and as a simulator's log, and the page across the sweep
// that the sweep's lines would give. Byte 0 chooses: bit 0, the log instead of the sweep
// file; the rest is the text. A sweep that reads names a table on every line, with one
// value per parameter at most; its page is one whole HTML document whose charts place
// every point at finite coordinates. A log's steps are NAME=VALUE lists.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/sweep_file.h"
#include "fuzz_support.h"
#include "pictures/sweep_report.h"

namespace {

void check_page(const rerorev::Sweep& sweep, std::uint8_t plan) {
  rerorev::SweepReportInput input;
  input.title = "fuzz.csv";
  input.parameter_names = sweep.names;
  double figure = 1;
  for (const rerorev::SweepEntry& entry : sweep.entries) {
    rerorev::SweepPoint point;
    point.name = entry.table;
    for (const std::string& name : sweep.names) {
      std::string value;
      std::optional<double> number;
      for (const rerorev::Parameter& p : entry.parameters) {
        if (p.name != name) continue;
        value = p.text;
        if (p.is_number) number = p.number;
      }
      point.values.push_back(value);
      point.numbers.push_back(number);
    }
    // The figures from the first parameter, so that they span what it spans.
    point.ok = (plan & 2) == 0 || entry.line % 3 != 0;
    if (!point.numbers.empty() && point.numbers[0]) figure = *point.numbers[0];
    point.low_side_loss_w = figure;
    point.high_side_loss_w = -figure;
    point.load_power_w = 2 * figure;
    point.switching_loss_percent = figure / 3;
    if ((plan & 4) != 0) point.hard_turn_ons = entry.line;
    point.error = point.ok ? "" : entry.table + ": failed";
    input.points.push_back(point);
  }
  const std::string page = rerorev::render_sweep_report(input);
  fuzz::require(page.rfind("<!DOCTYPE html>", 0) == 0 && page.size() > 8 &&
                    page.substr(page.size() - 8) == "</html>\n",
                "a page that is not a whole document");
  for (std::size_t at = 0; (at = page.find("<circle cx=\"", at)) != std::string::npos;) {
    at += 12;
    const std::string_view coordinates(page.data() + at,
                                       page.find('"', page.find("cy=\"", at) + 4) - at);
    fuzz::require(coordinates.find("nan") == std::string_view::npos &&
                      coordinates.find("inf") == std::string_view::npos,
                  "a point at no finite place", std::string(coordinates));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t plan = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((plan & 1) != 0) {
    for (const auto& step : rerorev::parse_step_log(text)) {
      for (const rerorev::Parameter& p : step) {
        fuzz::require(!p.name.empty() && p.name.find_first_of(" \t=") == std::string::npos,
                      "a step value without its name", p.name);
      }
    }
    return 0;
  }
  rerorev::Sweep sweep;
  std::string error;
  const bool ok = rerorev::parse_sweep(text, "fuzz.csv", &sweep, &error);
  // The same bytes from a file, read whole from one open: the same sweep.
  static const std::filesystem::path path = fuzz::scratch_root() / "fuzz.csv";
  fuzz::write_file(path, text);
  rerorev::Sweep from_file;
  std::string file_error;
  const bool read = rerorev::read_sweep_file(path.string(), &from_file, &file_error);
  fuzz::require(read == ok, "the file and its bytes read differently", error + file_error);
  if (!ok) {
    fuzz::require(error.rfind("fuzz.csv", 0) == 0, "a message that does not name the file", error);
    return 0;
  }
  fuzz::require(from_file.entries.size() == sweep.entries.size() && from_file.names == sweep.names,
                "the file and its bytes give different sweeps");
  for (const rerorev::SweepEntry& entry : sweep.entries) {
    fuzz::require(!entry.table.empty(), "a line without its table");
    fuzz::require(entry.parameters.size() <= sweep.names.size(), "more values than parameters");
  }
  check_page(sweep, plan);
  return 0;
}
