#include "analysis_mode/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "analysis_mode/options.h"

namespace rerorev {
namespace {

ParseOutcome parse(std::vector<std::string> args, Options* options, std::string* text) {
  args.insert(args.begin(), "rerorev");
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_options(static_cast<int>(argv.size()), argv.data(), options, text);
}

// Every option of one value takes exactly that value, in either spelling, and never the
// table after it: `--invert id1 capture.csv` and `--scale=vm=10 plain.csv` analyse the
// table (whatever the value's own fate).
TEST(OptionTable, ValueOptionsTakeOneValueAndLeaveTheTable) {
  for (const OptionRow& row : option_rows()) {
    if (row.kind == OptionKind::kFlag) continue;
    const std::string name(long_name(row));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{name, "vm=10", "t.txt"},
          std::vector<std::string>{name + "=vm=10", "t.txt"},
          std::vector<std::string>{name, "id1", "t.txt", "u.txt"}}) {
      Options options;
      std::string text;
      parse(args, &options, &text);
      const std::vector<std::string> expected = args.size() == 4
                                                    ? std::vector<std::string>{"t.txt", "u.txt"}
                                                    : std::vector<std::string>{"t.txt"};
      EXPECT_EQ(options.tables, expected) << args[0] << ' ' << args[1] << ": " << text;
    }
  }
}

// An option of one value is given once; one that adds to a list may be given again.
TEST(OptionTable, GivenTwice) {
  for (const OptionRow& row : option_rows()) {
    if (row.kind == OptionKind::kFlag) continue;
    const std::string name(long_name(row));
    Options options;
    std::string text;
    parse({name, "1", name, "2", "t.txt"}, &options, &text);
    const std::string twice = "rerorev: " + name + " is given more than once";
    if (row.kind == OptionKind::kValue) {
      EXPECT_EQ(text, twice);
    } else {
      EXPECT_NE(text, twice);
    }
  }
}

// The rows the Python module derives its keywords from: each keyword names one option and
// is a Python name.
TEST(OptionTable, PythonKeywords) {
  std::set<std::string_view> keywords;
  for (const OptionRow& row : option_rows()) {
    if (row.python.empty()) continue;
    EXPECT_TRUE(keywords.insert(row.python).second) << row.python;
    for (const char c : row.python) EXPECT_TRUE(c == '_' || (c >= 'a' && c <= 'z')) << row.python;
  }
  EXPECT_EQ(find_option("--from")->python, "start");
  EXPECT_TRUE(find_option("--plot")->python.empty());
  EXPECT_EQ(find_option("--nothing"), nullptr);
}

}  // namespace
}  // namespace rerorev
