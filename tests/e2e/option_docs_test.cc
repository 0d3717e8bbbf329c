// The options' documents against the program: the reference holds --help's text as it is,
// and the manual page describes the same options with the same value names, in the same
// order. --help is written from the options' table, so a new option that is not documented
// fails here. RERO_UPDATE_GOLDEN=1 writes --help's text into the reference (read the diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// "-c, --control FILE", "--from T1", ...: the names and values of a left column ("-c,
// --control FILE", "--on-level L, --off-level L"), one entry per long name.
void add_names(std::string left, std::vector<std::string>* names) {
  left = std::regex_replace(left, std::regex(R"(\s+)"), " ");
  // A comma before a dash parts two names; one inside a value ("KEY[,KEY]") does not.
  static const std::regex kPart(R"(\s*,\s*(?=-))");
  std::string short_name;
  for (std::sregex_token_iterator part(left.begin(), left.end(), kPart, -1), end; part != end;
       ++part) {
    std::string name = std::regex_replace(part->str(), std::regex(R"(^\s+|\s+$)"), "");
    if (std::regex_match(name, std::regex(R"(-\w)"))) {
      short_name = name + ", ";
      continue;
    }
    names->push_back(short_name + name);
    short_name.clear();
  }
}

// The options --help lists: its lines that begin with an option, up to two blanks.
std::vector<std::string> help_names(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0 && line.rfind("      --", 0) != 0) continue;
    const std::size_t gap = line.find("  ", 6);
    add_names(line.substr(0, gap), &names);
  }
  return names;
}

// The options the manual page describes: the heading line after each .TP of its section
// on the analysis mode, without the fonts' macros and escapes.
std::vector<std::string> manual_names(const std::string& page) {
  std::vector<std::string> names;
  std::istringstream lines(page);
  bool in_section = false;
  bool heading = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) {
      in_section = line.find("ANALYSIS MODE") != std::string::npos;
      continue;
    }
    if (!in_section) continue;
    if (line == ".TP") {
      heading = true;
      continue;
    }
    if (!heading) continue;
    heading = false;
    line = std::regex_replace(line, std::regex(R"(^\.\w+\s*)"), "");
    line = std::regex_replace(line, std::regex(R"(\\f[RPBI])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex("\""), "");
    add_names(line, &names);
  }
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

TEST(OptionDocs, ReferenceHoldsTheHelpAsItIs) {
  const e2e::Run help = e2e::run_with({"--help"}, {});
  ASSERT_EQ(help.status, 0) << help.err;
  const std::string reference = e2e::read_file(e2e::source_dir() / "doc/reference.md");
  const std::string begin = "<!-- options: begin -->\n```text\n";
  const std::string end = "```\n<!-- options: end -->";
  const std::size_t from = reference.find(begin);
  ASSERT_NE(from, std::string::npos) << "doc/reference.md has no '" << begin << "'";
  const std::size_t to = reference.find(end, from);
  ASSERT_NE(to, std::string::npos);
  if (std::getenv("RERO_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(e2e::source_dir() / "doc/reference.md", std::ios::binary)
        << reference.substr(0, from + begin.size()) << help.out << reference.substr(to);
    return;
  }
  EXPECT_EQ(reference.substr(from + begin.size(), to - from - begin.size()), help.out)
      << "doc/reference.md's list of options is not what rerorev --help prints";
}

TEST(OptionDocs, ManualPageNamesEveryOptionInOrder) {
  const e2e::Run help = e2e::run_with({"--help"}, {});
  ASSERT_EQ(help.status, 0) << help.err;
  const std::vector<std::string> listed = help_names(help.out);
  ASSERT_GT(listed.size(), 30u);
  EXPECT_EQ(listed.front(), "-c, --control FILE");
  EXPECT_EQ(joined(manual_names(e2e::read_file(e2e::source_dir() / "doc/rerorev.1"))),
            joined(listed))
      << "doc/rerorev.1's options are not --help's (names, value names, order)";
}

}  // namespace
