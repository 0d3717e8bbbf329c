// The row reader's whole-line short cut against every value through the transfers: on the
// edge forms of a table's numbers and separators, and on random rows built from them, the
// same rows bit for bit, the same outcomes, warnings and refusals.
#include "formats/table_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/table_rows_check_test.h"
#include "textio/test_file.h"

namespace rerorev {
namespace {

using table_rows_check::difference;
using table_rows_check::read_rows;
using table_rows_check::RowsRead;

constexpr char kHeading[] = "t a b c d e f\n";
constexpr char kPlainRow[] = "1.000000000000000e-08\t2.5\t-3.882425190101646e-04\t4\t5\t6\t7\n";

// Both readings of a table whose rows are `rows`, after a heading of seven names, with
// the widest column `widest`.
std::string compare(const std::string& rows, int widest = 7) {
  const ColumnIndices columns = {1, 2, 3, 4, 5, 6, widest};
  RowsRead whole_lines;
  RowsRead transfers;
  {
    TestFile file(kHeading + rows);
    whole_lines = read_rows(TestFile::kUnit, columns, 7, false);
  }
  {
    TestFile file(kHeading + rows);
    transfers = read_rows(TestFile::kUnit, columns, 7, true);
  }
  return difference(whole_lines, transfers);
}

TEST(TableRows, WholeLinesReadAsTheTransfersOnEveryEdgeForm) {
  // Each line stands after a row of plain numbers (the first row is always transferred)
  // and before another, so that the short cut takes the lines either side.
  const char* const lines[] = {
      // The export forms, their signs, letters and exponent lengths.
      "-1.234567890123457e-04\t+2.5E+03\t3.0D-01\t-4.5d+00\t5e5\t6.5e-100\t7.25e308",
      "9.999999999999999e-01 9.007199254740993e+15 1.7976931348623157e308 4 5 6 7",
      // No digits after the point, 19 and more digits, leading zeros.
      "1. 2.e3 -3. 4 5 6 7",
      "1234567890123456789 12345678901234567890123 0.00000000000000000000123 4 5 6 7",
      "0000.00012e+03 -0000000000000000000001 007 4 5 6 7",
      // Zeros, subnormals and values beyond the range.
      "0 -0.0 0e999 4.9e-324 1e-400 2.2250738585072011e-308 1e309",
      // Blanks and tabs mixed, commas with blanks round them, a comma after the last.
      "  1.5 \t 2.5\t\t3.5   4.5 \t5.5 6.5 7.5",
      "1.5 , 2.5,3.5\t,4.5 ,\t5.5,6.5,7.5,",
      // Null values, a leading comma, a slash, a repeat count: the row before shows through.
      "1.5,,3.5,4.5,5.5,6.5,7.5",
      ",2.5,3.5,4.5,5.5,6.5,7.5",
      "1.5 2.5 3.5 /",
      "3*1.5 4 5 6 7",
      // More values than the heading names; fewer, running on to the next line.
      "1 2 3 4 5 6 7 8 9",
      "1 2 3 4 5 6 7 , ,",
      "1 2 3\n4 5 6 7",
      // CR LF, a CR inside a line, bytes that end a number for the grammar only.
      "1.5 2.5 3.5 4.5 5.5 6.5 7.5\r",
      "1.5\r2.5 3.5 4.5 5.5 6.5 7.5",
      "1.5) 2.5 3.5 4.5 5.5 6.5 7.5",
      "1.5* 2.5 3.5 4.5 5.5 6.5 7.5",
      // Words, logical-looking text and numbers the grammar refuses.
      "1.5 2.5 INF -nan 5.5 6.5 7.5",
      "1.5 2.5 3.5 4.5 5.5 6.5 T",
      "1.5 2.5 3.5e 4.5 5.5 6.5 7.5",
      "1.5 2.5 3.5q2 4.5 5.5 6.5 7.5",
      "1.5 2.5 1.2.3 4.5 5.5 6.5 7.5",
      "1.5 2.5 abc 4.5 5.5 6.5 7.5",
  };
  for (const char* line : lines) {
    EXPECT_EQ(compare(std::string(kPlainRow) + line + "\n" + kPlainRow), "") << line;
    // The same line last, with and without its line end, and cut short.
    EXPECT_EQ(compare(std::string(kPlainRow) + line), "") << line;
    const std::string cut(line, std::string(line).size() / 2);
    EXPECT_EQ(compare(std::string(kPlainRow) + cut), "") << cut;
    // A row of nine values, where a seven-value line is short and a longer one is a row.
    EXPECT_EQ(compare(std::string(kPlainRow) + line + "\n" + kPlainRow, 9), "") << line;
  }
}

// A table value: the export forms mostly, then any of the edge forms, then a few bytes.
std::string random_value(std::mt19937_64& random) {
  static const char* const kEdges[] = {"1.",
                                       ".5",
                                       "-.5",
                                       "+7",
                                       "0",
                                       "-0",
                                       "1e-400",
                                       "1e309",
                                       "4.9e-324",
                                       "9007199254740993",
                                       "1234567890123456789012",
                                       "0000.0001",
                                       "1.5d3",
                                       "1.5D-03",
                                       "2E",
                                       "1e+",
                                       "INF",
                                       "nan",
                                       "3*",
                                       "2*1.5",
                                       "T",
                                       "/",
                                       "",
                                       "abc",
                                       "1.5e0003",
                                       "1.5e5",
                                       "1.5e-100"};
  const int pick = static_cast<int>(random() % 10);
  if (pick < 6) {
    // d.ddd…e±dd with 1 to 17 fraction digits.
    std::string text = random() % 3 == 0 ? "-" : (random() % 8 == 0 ? "+" : "");
    text += static_cast<char>('0' + random() % 10);
    text += '.';
    const int digits = 1 + static_cast<int>(random() % 17);
    for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    text += "eEdD"[random() % 4];
    text += random() % 2 == 0 ? '-' : '+';
    text += std::to_string(random() % 40 + 100).substr(1);
    return text;
  }
  if (pick < 9) return kEdges[random() % (sizeof kEdges / sizeof kEdges[0])];
  std::string bytes;
  for (int i = static_cast<int>(random() % 4); i > 0; --i)
    bytes += "0123456789.eE+-d,/ \t*)"[random() % 22];
  return bytes;
}

TEST(TableRows, RandomRowsReadAsTheTransfers) {
  std::mt19937_64 random(20270103);
  static const char* const kSeparators[] = {"\t", "\t", " ", ",", ", ", " ,", "  ", "\t,", ",,"};
  static const char* const kLineEnds[] = {"\n", "\n", "\r\n", "\n\n"};
  for (int table = 0; table < 300; ++table) {
    std::string rows = kPlainRow;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int r = 0; r < count; ++r) {
      const int values = 5 + static_cast<int>(random() % 5);
      const bool plain = random() % 2 == 0;  // half the rows of export forms alone
      for (int v = 0; v < values; ++v) {
        if (v > 0) rows += kSeparators[plain ? random() % 2 : random() % 9];
        rows += plain ? "-1.234567890123457e-04" : random_value(random);
      }
      rows += kLineEnds[random() % 4];
    }
    const std::string found = compare(rows, random() % 4 == 0 ? 9 : 7);
    ASSERT_EQ(found, "") << rows;
  }
}

}  // namespace
}  // namespace rerorev
