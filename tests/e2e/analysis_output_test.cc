// The analysis mode's standard output, byte for byte, in every format with and without the
// breakdown, on one small half-bridge table (golden/halfbridge.txt): 4 cycles at 100 kHz,
// 80 rows each, the high side's current a quarter larger than the low side's so that a
// swapped field shows. The expected outputs are the files golden/<name>; after a deliberate
// change of the output, RERO_UPDATE_GOLDEN=1 rewrites them from this build (read the diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

std::filesystem::path golden_dir() {
  return e2e::source_dir() / "tests" / "e2e" / "golden";
}

// The whole table, its first two cycles, and a table that is not there.
std::map<std::string, std::string> fixture_files() {
  const std::string table = e2e::read_file(golden_dir() / "halfbridge.txt");
  std::string half;
  std::istringstream lines(table);
  std::string line;
  for (int n = 0; n < 1 + 161 && std::getline(lines, line); ++n) half += line + "\n";
  return {{"hb.txt", table}, {"hb 2 cycles,a.txt", half}};
}

const std::vector<std::string> kTables = {"hb.txt", "missing.txt", "hb 2 cycles,a.txt"};
const char kMissing[] = "rerorev: missing.txt: No such file or directory\n";

e2e::Run run_on(std::vector<std::string> args, const std::vector<std::string>& tables) {
  e2e::Setup setup;
  setup.files = fixture_files();
  args.insert(args.end(), tables.begin(), tables.end());
  setup.args = std::move(args);
  return e2e::run(setup);
}

TEST(AnalysisOutput, EveryFormatByteForByte) {
  struct Case {
    std::vector<std::string> args;
    const char* golden;
  };
  const Case cases[] = {
      {{}, "text.txt"},
      {{"--breakdown"}, "text_breakdown.txt"},
      {{"--format", "csv"}, "table.csv"},
      {{"--format", "csv", "--breakdown"}, "table_breakdown.csv"},
      {{"--format", "json"}, "table.json"},
      {{"--format", "json", "--breakdown"}, "table_breakdown.json"},
      {{"--format", "jsonl"}, "table.jsonl"},
      {{"--format", "jsonl", "--breakdown", "--rds-on", "high=0.1"}, "table_breakdown.jsonl"},
      // The high side's current stands in for the bus's: the budget's table in text.
      {{"--breakdown", "--columns", "ibus=5"}, "text_budget.txt"},
  };
  const bool update = std::getenv("RERO_UPDATE_GOLDEN") != nullptr;
  for (const Case& c : cases) {
    const e2e::Run r = run_on(c.args, kTables);
    EXPECT_EQ(r.status, 1) << c.golden;  // the missing table
    EXPECT_EQ(r.err, kMissing) << c.golden;
    const std::filesystem::path path = golden_dir() / c.golden;
    if (update) {
      std::ofstream(path, std::ios::binary) << r.out;
      continue;
    }
    EXPECT_EQ(r.out, e2e::read_file(path)) << c.golden;
  }
}

// The text an engineer reads: no figure with a unit has more than four significant digits,
// whatever the output (the exact digits are CSV's and JSON's).
TEST(AnalysisOutput, TextFiguresHaveFourSignificantDigitsAtMost) {
  static const std::regex kFigure(
      R"((-?[0-9]+(?:\.[0-9]+)?(?:e[-+]?[0-9]+)?) (?:[fpnmkMG]|\xC2\xB5)?(?:W|V|A|J|s|Hz|%)\b)");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--breakdown"},
        std::vector<std::string>{"--breakdown", "--rds-on", "high=0.1", "--from", "3.3u"},
        std::vector<std::string>{"--breakdown", "--columns", "ibus=5"}}) {
    const std::string out = run_on(args, kTables).out;
    ASSERT_FALSE(out.empty());
    for (std::sregex_iterator m(out.begin(), out.end(), kFigure), end; m != end; ++m) {
      std::string digits;
      for (char c : (*m)[1].str().substr(0, (*m)[1].str().find('e'))) {
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
      }
      EXPECT_LE(digits.size(), 4u) << m->str();
    }
  }
}

// A sweep split over several calls: the first call's output followed by the others' (CSV
// with --no-header, JSON lines as they are) is byte for byte the output of one call over
// every table, and a JSON line is the object the JSON array holds for that table.
TEST(AnalysisOutput, SplitRunsConcatenate) {
  const std::vector<std::vector<std::string>> formats = {
      {"--format", "csv"},
      {"--format", "csv", "--breakdown"},
      {"--format", "jsonl"},
      {"--format", "jsonl", "--breakdown"},
  };
  for (const std::vector<std::string>& format : formats) {
    const std::string shown = format[1] + (format.size() > 2 ? " --breakdown" : "");
    const e2e::Run whole = run_on(format, kTables);
    std::string joined;
    for (std::size_t t = 0; t < kTables.size(); ++t) {
      std::vector<std::string> args = format;
      if (t > 0 && format[1] == "csv") args.push_back("--no-header");
      const e2e::Run part = run_on(args, {kTables[t]});
      EXPECT_EQ(part.status, kTables[t] == "missing.txt" ? 1 : 0) << shown << " " << kTables[t];
      joined += part.out;
    }
    EXPECT_EQ(joined, whole.out) << shown;
    EXPECT_EQ(whole.status, 1) << shown;
    if (format[1] != "jsonl") continue;
    std::vector<std::string> as_array = format;
    as_array[1] = "json";
    const nlohmann::json array = nlohmann::json::parse(run_on(as_array, kTables).out);
    std::istringstream lines(whole.out);
    std::string line;
    std::size_t n = 0;
    while (std::getline(lines, line)) {
      ASSERT_LT(n, array.size()) << shown;
      EXPECT_EQ(nlohmann::json::parse(line), array[n]) << shown << " line " << n + 1;
      ++n;
    }
    EXPECT_EQ(n, kTables.size()) << shown;
  }
}

}  // namespace
