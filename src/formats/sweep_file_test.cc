/*
 * Checks the sweep reader on text held in memory: how a value is told from plain text, how a CSV
 * sweep becomes entries, the exact message for each mistake, and the step values taken from a log.
 * The log test feeds the same content in three encodings and expects the same result from each.
 */
#include "formats/sweep_file.h"

#include <gtest/gtest.h>

namespace rerorev {
namespace {

TEST(SweepFile, ParametersNumbersAndText) {
  struct Case {
    const char* text;
    bool number;
    double value;
  };
  // The whole field must be a finite decimal with a point: "10k" has a suffix, "1,5" a comma,
  // "0x10" is hexadecimal, and "1e999" is out of a double's range.
  const Case cases[] = {{"10", true, 10},       {" 2.5e3 ", true, 2500}, {"+1", true, 1},
                        {"-0.25", true, -0.25}, {".5", true, 0.5},       {"10k", false, 0},
                        {"inf", false, 0},      {"nan", false, 0},       {"ff", false, 0},
                        {"1e999", false, 0},    {"+-1", false, 0},       {"1,5", false, 0},
                        {"0x10", false, 0}};
  for (const Case& c : cases) {
    const Parameter p = make_parameter("x", c.text);
    EXPECT_EQ(p.is_number, c.number) << c.text;
    if (c.number) {
      EXPECT_EQ(p.number, c.value) << c.text;
    }
  }
  EXPECT_EQ(make_parameter("x", " ff ").text, "ff");
}

TEST(SweepFile, TablesStepsAndParameters) {
  Sweep sweep;
  std::string error;
  ASSERT_TRUE(
      parse_sweep("\xEF\xBB\xBFvin,Table,corner,Step\r\n"
                  "10,a.txt,ff,\r\n"
                  "\n"
                  "20, \"b, c.raw\" ,\"say \"\"hi\"\"\",3\n"
                  ",d.txt,,\n",
                  "s.csv", &sweep, &error))
      << error;
  // The table and step columns are found by name in any case and position, and are left out of the
  // parameter names.
  EXPECT_EQ(sweep.names, (std::vector<std::string>{"vin", "corner"}));
  ASSERT_EQ(sweep.entries.size(), 3u);
  EXPECT_EQ(sweep.entries[0].table, "a.txt");
  EXPECT_EQ(sweep.entries[0].step, 0);
  ASSERT_EQ(sweep.entries[0].parameters.size(), 2u);
  EXPECT_TRUE(sweep.entries[0].parameters[0].is_number);
  EXPECT_EQ(sweep.entries[0].parameters[1].text, "ff");
  EXPECT_EQ(sweep.entries[1].table, "b, c.raw");
  EXPECT_EQ(sweep.entries[1].step, 3);
  // The blank third line of the text is skipped but still counted.
  EXPECT_EQ(sweep.entries[1].line, 4u);
  EXPECT_EQ(sweep.entries[1].parameters[1].text, "say \"hi\"");
  EXPECT_TRUE(sweep.entries[2].parameters.empty());  // empty fields give no value
}

TEST(SweepFile, MistakesNameTheLine) {
  struct Case {
    std::string_view text;
    const char* error;
  };
  using namespace std::string_view_literals;
  // The texts are string views because one of them holds a NUL: the sv suffix keeps the characters
  // after it, where a conversion from a plain literal would stop.
  const Case cases[] = {
      {"", "s.csv: the sweep file is empty: it needs a heading line with a 'table' column"},
      {"vin,file\n1,a\n", "s.csv:1: the heading has no 'table' column (the tables' names)"},
      {"table,vin,VIN\n", "s.csv:1: the heading names 'VIN' twice"},
      {"table,,x\n", "s.csv:1: column 2 of the heading has no name"},
      {"table,vin\na,1\nb\n", "s.csv:3: 1 field where the heading names 2"},
      {"table,vin\na,1,2\n", "s.csv:2: 3 fields where the heading names 2"},
      {"table,vin\n,1\n", "s.csv:2: the line names no table"},
      {"table,step\na,0\n", "s.csv:2: step '0' is not a step number (1, 2, ...)"},
      {"table,step\na,x\n", "s.csv:2: step 'x' is not a step number (1, 2, ...)"},
      {"table\n\"a\n", "s.csv:2: a quoted field is not closed on its line"},
      {"table\na\0b\n"sv,
       "s.csv:2: the line holds a NUL byte: a sweep file is 8-bit or UTF-8 CSV text"},
  };
  for (const Case& c : cases) {
    Sweep sweep;
    std::string error;
    EXPECT_FALSE(parse_sweep(c.text, "s.csv", &sweep, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Writes each character followed by a zero byte, which is UTF-16LE for ASCII text only.
std::string utf16(std::string_view text, bool mark) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(SweepFile, StepLogIn8BitAndUtf16) {
  const std::string log =
      "Circuit: * sweep\n.step vin=10 r1=1k\r\n.STEP vin=20.5 r1=1000\nDate: x\n"
      ".step\n";
  // The unmarked form is recognised by its zero bytes: the log is longer than 64 characters and
  // all ASCII, so all 64 pairs examined have a zero second byte.
  for (const std::string& content : {log, utf16(log, true), utf16(log, false)}) {
    const std::vector<std::vector<Parameter>> steps = parse_step_log(content);
    // The bare ".step" at the end of the log adds no list.
    ASSERT_EQ(steps.size(), 2u);
    ASSERT_EQ(steps[0].size(), 2u);
    EXPECT_EQ(steps[0][0].name, "vin");
    EXPECT_EQ(steps[0][0].number, 10);
    // "1k" is not a plain decimal, so it stays text, while the 1000 of the next step is a number.
    EXPECT_EQ(steps[0][1].text, "1k");
    EXPECT_FALSE(steps[0][1].is_number);
    EXPECT_EQ(steps[1][0].number, 20.5);
    EXPECT_EQ(steps[1][1].number, 1000);
  }
}

}  // namespace
}  // namespace rerorev
