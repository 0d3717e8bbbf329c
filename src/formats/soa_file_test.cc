/*
 * Checks the safe operating area reader from text to points. One table of texts must give the same
 * three points whatever the layout, a second must fail with exact messages, and two reads by path
 * must fail with the file's name in front. Nearly all cases call the parser directly with a
 * made-up file name; just the last test touches the disk.
 */
#include "formats/soa_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rerorev {
namespace {

// The layouts a datasheet's curve comes in: a digitiser's CSV, a spreadsheet's semicolons,
// tabs, blanks, headings of names and units, blank lines, CR LF, a byte-order mark.
TEST(SoaFile, ReadsTheLayoutsCurvesComeIn) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Every text spells the points (1, 30), (10, 30) and (400, 0.5), so one pair of expected vectors
  // serves them all. These values are exact in binary, so comparing doubles for equality is sound.
  const Case cases[] = {
      {"comma", "1,30\n10,30\n400,0.5\n"},
      {"heading and units", "Vds,Id\nV,A\n1, 30\n1e1 ,3e1\n+400,0.5\n"},
      {"semicolon, trailing separator", "U [V];I [A];\r\n1;30;\r\n\r\n10;30\r\n400;.5\r\n"},
      {"tab", "\xEF\xBB\xBFvoltage\tcurrent\n1\t30\n10\t30\n400\t0.5"},
      {"blanks", "  1   30\n\n10 30\n  400 0.50  \n"},
      {"lines ended by a CR alone", "Vds,Id\r1,30\r10,30\r\r400,0.5\r"},
  };
  for (const Case& c : cases) {
    SafeOperatingArea soa;
    std::string error;
    ASSERT_TRUE(parse_soa(c.text, "soa.csv", &soa, &error)) << c.what << ": " << error;
    EXPECT_EQ(soa.name, "soa.csv");
    EXPECT_EQ(soa.voltage_v, (std::vector<double>{1, 10, 400})) << c.what;
    EXPECT_EQ(soa.current_a, (std::vector<double>{30, 30, 0.5})) << c.what;
  }
}

TEST(SoaFile, MistakesNameTheLineAndTheValue) {
  struct Case {
    std::string text;
    const char* error;
  };
  // Messages are compared whole. Blank lines count towards the line number, so the third line is
  // blamed in "10,2\n\n10.0,1". A semicolon on a line leaves its comma inside the field, hence
  // '2,5' in "10;2,5". 1e999 is refused as not finite, while 1e-400 is refused as not above 0.
  // Texts with NUL bytes are built with an explicit length (13 and 22), since a plain literal
  // would end at the first NUL; the UTF-16 literal is cut up so that "\0" and a following digit do
  // not merge into one octal escape.
  const Case cases[] = {
      {"V,A\n1,2,3\n",
       "s.csv:2: a third column ('3'): each line holds two, a voltage and a current"},
      {"1 2 3\n", "s.csv:1: a third column ('3'): each line holds two, a voltage and a current"},
      {"10\n", "s.csv:1: one value ('10'): each line holds two, a voltage and a current"},
      {"1,2\n,,\n", "s.csv:2: no value: each line holds two, a voltage and a current"},
      {",2\n", "s.csv:1: the voltage is missing: each line holds two, a voltage and a current"},
      {"1,2\n10,2 A\n", "s.csv:2: '2 A' is not a number"},
      {"1,2\n10;2,5\n", "s.csv:2: '2,5' is not a number"},
      {"1,2\nVds,Id\n", "s.csv:2: 'Vds' is not a number"},
      {"1,+-2\n", "s.csv:1: '+-2' is not a number"},
      {"1,1e999\n", "s.csv:1: '1e999' is not a finite number"},
      {"1,2\n10,inf\n", "s.csv:2: 'inf' is not a finite number"},
      {"1,1e-400\n",
       "s.csv:1: the current '1e-400' is not above 0 (the limit is read on log-log axes)"},
      {"0,2\n", "s.csv:1: the voltage '0' is not above 0 (the limit is read on log-log axes)"},
      {"1,-2\n", "s.csv:1: the current '-2' is not above 0 (the limit is read on log-log axes)"},
      {"10,2\n\n10.0,1\n",
       "s.csv:3: the voltage '10.0' is not above '10' on line 1: the points go from the lowest "
       "voltage up"},
      {"100,1\n10,2\n",
       "s.csv:2: the voltage '10' is not above '100' on line 1: the points go from the lowest "
       "voltage up"},
      {"",
       "s.csv: the file holds no points: a safe operating area needs at least two lines of a "
       "voltage and a current"},
      {"Vds,Id\nV,A\n\n",
       "s.csv: the file holds no points: a safe operating area needs at least "
       "two lines of a voltage and a current"},
      {"V,A\n10,2\n",
       "s.csv: the file holds one point: a safe operating area needs at least two "
       "lines of a voltage and a current"},
      {std::string("1,2\n10,\0\x1b[2J\n", 13), "s.csv:2: '\\x00\\x1b[2J' is not a number"},
      {"1,30\r10,30,5\r",
       "s.csv:2: a third column ('5'): each line holds two, a voltage and a current"},
      {std::string("\xFF\xFE"
                   "1\0,\0"
                   "3\0"
                   "0\0\n\0"
                   "1\0"
                   "0\0,\0"
                   "3\0\n\0",
                   22),
       "s.csv: UTF-16 text: a curve's file is read as UTF-8 or ASCII text"},
  };
  for (const Case& c : cases) {
    SafeOperatingArea soa;
    std::string error;
    EXPECT_FALSE(parse_soa(c.text, "s.csv", &soa, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// A file that cannot be read, and one past the size bound.
TEST(SoaFile, ReadingFailsWithTheFilesName) {
  SafeOperatingArea soa;
  std::string error;
  EXPECT_FALSE(read_soa_file("no/such/soa.csv", &soa, &error));
  EXPECT_EQ(error, "no/such/soa.csv: No such file or directory");
  const std::string big = testing::TempDir() + "big_soa.csv";
  {
    // Four bytes a line, so the loop ends at 1048580 bytes, the first multiple of four above the
    // bound of 1048576.
    std::string text;
    while (text.size() <= kMostSoaBytes) text += "1,2\n";
    // Binary mode keeps each "\n" one byte on every platform, so the file is exactly as long as
    // the text.
    FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  EXPECT_FALSE(read_soa_file(big, &soa, &error));
  EXPECT_EQ(error, big + ": the file is larger than 1 MiB");
  std::remove(big.c_str());
}

}  // namespace
}  // namespace rerorev
