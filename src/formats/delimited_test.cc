/*
 * Checks the delimited-text reader through the general entry points, list_columns_in and
 * read_columns_in, on small tables held in string literals. One helper fixes the format so that
 * content detection has no say, and the tests then cover the layouts that read, the forced decimal
 * comma, the exact error messages and the warning for uneven rows. Wanted columns are passed as
 * indexes from 0, while lines, values and columns in messages count from 1. Each case or test
 * starts with fresh output vectors and a fresh error string.
 */
#include "formats/delimited.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats.h"

namespace rerorev {
namespace {

// Naming kDelimited matters for the failing tables: under kAuto, detect_format gives a table such
// as `t;v;i` with `n/a` in a row to the text reader, and these messages would not be reached.
ReadOptions delimited(bool force_decimal_comma = false) {
  ReadOptions options;
  options.format = InputFormat::kDelimited;
  options.force_decimal_comma = force_decimal_comma;
  return options;
}

// Tables as instruments and spreadsheets write them: the separator, the decimal mark, the
// preamble and the quoting are found from the text; the heading is the last row that is
// not numbers before the first one that is.
TEST(Delimited, ReadsTheLayoutsInstrumentsWrite) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    std::vector<double> second;  // the second column
  };
  // In the first case `1,0E-4;-2,25E3` splits at the semicolon only, and its second value is
  // -2.25E3 = -2250. In the quoted heading each doubled quote stands for one, so the name is CH1
  // "sw". The byte-order mark must not end up in the first name.
  const Case cases[] = {
      {"semicolons, decimal comma",
       "Zeit;U(sw)\n0,0E+00;1,5\n1,0E-4;-2,25E3\n",
       {"Zeit", "U(sw)"},
       {1.5, -2250.0}},
      {"semicolons, decimal point", "t;u\n0.0;1.5\n1e-4;2\n", {"t", "u"}, {1.5, 2.0}},
      {"oscilloscope preamble, quoted heading, CR LF",
       "Model,DSO-X 2024A\r\nSerial,MY1234\r\n\r\n\"Time (s)\",\"CH1 \"\"sw\"\"\"\r\n"
       "-1.0e-06,0.5\r\n-9.9e-07,0.75\r\n",
       {"Time (s)", "CH1 \"sw\""},
       {0.5, 0.75}},
      {"tabs, decimal comma, trailing tab",
       "time\tv\n0\t1,5\t\n1\t2,5\t\n",
       {"time", "v"},
       {1.5, 2.5}},
      {"blanks after a preamble",
       "# exported\n# by hand\ntime  v(sw)\n0   1\n1   2\n",
       {"time", "v(sw)"},
       {1.0, 2.0}},
      {"quoted numbers, byte-order mark",
       "\xef\xbb\xbf\"t\",\"v\"\n\"0\",\"7\"\n\"1\",\"8\"\n",
       {"t", "v"},
       {7.0, 8.0}},
      {"no heading: names empty", "0;1\n1;2\n", {"", ""}, {1.0, 2.0}},
      {"heading shorter than the rows", "t\n0,1\n1,2\n", {"t", ""}, {1.0, 2.0}},
      {"lone CR line ends", "t;v\r0;1\r1;2\r", {"t", "v"}, {1.0, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ColumnList list;
    std::string error;
    ASSERT_TRUE(list_columns_in(c.text, "scope.csv", delimited(), &list, &error)) << error;
    EXPECT_EQ(list.format, InputFormat::kDelimited);
    EXPECT_EQ(list.names, c.names);
    std::vector<ColumnData> data;
    std::vector<std::string> warnings;
    // Asking for column 1 twice checks that a repeated index gets its own full copy in the output,
    // in the order asked for.
    ASSERT_TRUE(read_columns_in(c.text, "scope.csv", delimited(), {1, 1}, &data, &warnings, &error))
        << error;
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].columns[0], c.second);
    EXPECT_EQ(data[0].columns[1], c.second);
    // Rows ending in a tab and a heading shorter than its rows must not count as rows of another
    // length.
    EXPECT_TRUE(warnings.empty());
  }
}

// Forcing the decimal comma: the comma is never a separator, and a decimal point is wrong.
TEST(Delimited, ForcedDecimalComma) {
  const std::string blanks = "t v\n0 1,5\n1 2,5\n";
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(read_columns_in(blanks, "m.txt", delimited(true), {1}, &data, &warnings, &error))
      << error;
  EXPECT_EQ(data[0].columns[0], (std::vector<double>{1.5, 2.5}));
  EXPECT_FALSE(read_columns_in("t;v\n0;1,5\n1;2.5\n", "m.txt", delimited(true), {1}, &data,
                               &warnings, &error));
  EXPECT_EQ(error, "m.txt:3: value 2 '2.5' is not a number");
}

TEST(Delimited, BadRowsNameTheLineAndValue) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The UTF-16 text is built with an explicit length of 4, since a plain literal would end at its
  // first NUL.
  const Case cases[] = {
      {"t;v;i\n0;1;2\n1;n/a;2\n", "scope.csv:3: value 2 'n/a' is not a number"},
      {"t;v;i\n0;1;2\n1;2\n", "scope.csv:3: the row has 2 values; value 3 is wanted"},
      {"t;v;i\n0;1;2\n1;;2\n", "scope.csv:3: value 2 is empty"},
      {"t,v,i\n0,1,2\n1,\"2,3\n", "scope.csv:3: a quote is not closed"},
      {"t,v,i\n0,1,2\n1,\"2\"x,3\n", "scope.csv:3: text after a closing quote"},
      {"t,v,i\n0,1,2\n1,2,3\nend of data\n", "scope.csv:4: value 1 'end of data' is not a number"},
      {"just words\nand more\n",
       "scope.csv: no row of numbers (a delimited table is rows of "
       "values separated by commas, semicolons or tabs)"},
      {"\"t,v\n0,1\n", "scope.csv:1: the heading row has an unclosed quote"},
      {"Time interval: 0uS\nNo.,CH1\n0,1.5\n1,1.6\n",
       "scope.csv:1: the sample interval '0uS' is not a finite time above 0"},
      {"Model,X\nXinc,1e400\nIndex,CH1\n0,1.5\n1,1.6\n",
       "scope.csv:2: the sample interval '1e400' is not a finite time above 0"},
      {"Xinc,4e-9\nXorg,-inf\nIndex,CH1\n0,1.5\n1,1.6\n",
       "scope.csv:2: the time origin '-inf' is not a finite time"},
      {std::string("t\0v\0", 4),
       "scope.csv: UTF-16 text: a delimited table is read as UTF-8 "
       "or ASCII text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<ColumnData> data;
    std::vector<std::string> warnings;
    std::string error;
    // All three columns are wanted, so the short row `1;2` fails for lack of value 3. Some tables
    // here have only two columns, and their heading or preamble fault must be reported before the
    // lack of a third.
    EXPECT_FALSE(
        read_columns_in(c.text, "scope.csv", delimited(), {0, 1, 2}, &data, &warnings, &error));
    EXPECT_EQ(error, c.message);
  }
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_FALSE(
      read_columns_in("t;v\n0;1\n", "scope.csv", delimited(), {2}, &data, &warnings, &error));
  EXPECT_EQ(error, "scope.csv: column 3 is wanted, but the table has 2");
}

// Rows with more or fewer values than the table has columns are read when the wanted ones
// are there, with one warning that counts them.
TEST(Delimited, WarnsOfRowsOfAnotherLength) {
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(read_columns_in("t;v;i\n0;1;2\n1;2\n2;3;4;5\n3;4;5\n", "scope.csv", delimited(),
                              {0, 1}, &data, &warnings, &error))
      << error;
  EXPECT_EQ(data[0].columns[1], (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "scope.csv:3: the row has 2 values, the table 3 (and 1 more such rows)"}));
}

}  // namespace
}  // namespace rerorev
