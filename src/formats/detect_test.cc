#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "formats/formats.h"
#include "formats/raw_builder.h"

namespace rerorev {
namespace {

std::string example_table() {
  const std::filesystem::path path =
      std::filesystem::path(RERO_SOURCE_DIR) / "examples" / "wave_llc.txt";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every table of seven columns or more the console run reads stays with the text reader;
// the delimited reader gets what the console run cannot read but it can, tab-separated
// decimal commas (which the console run would take as two values each) and narrower tables
// whose heading names each row's values (which the console run would read seven values at
// a time across the lines).
TEST(Detect, FromTheContent) {
  const std::string example = example_table();
  ASSERT_GT(example.size(), kDetectBytes);
  raw_builder::Plot plot;
  plot.points = {{0.0}};
  struct Case {
    const char* what;
    std::string head;
    InputFormat format;
  };
  const Case cases[] = {
      {"the shipped example", example, InputFormat::kText},
      {"an ngspice wrdata export of three traces",
       " time                   v(in)                  i(vs)                 \n"
       " 0.000000000000000e+00  1.000000000000000e+01  9.516916348510235e-03 \n",
       InputFormat::kDelimited},
      {"commas and one heading line, seven columns",
       "time,v(sw),a,b,c,d,i(l)\n0.0,1.5,1,2,3,4,-2e-3\n1e-6,1.75,1,2,3,4,3e-3\n",
       InputFormat::kText},
      {"commas and one heading line, three columns",
       "time,v(sw),i(l)\n0.0,1.5,-2e-3\n1e-6,1.75,3e-3\n", InputFormat::kDelimited},
      {"a quoted heading the console run skips",
       "\"time\",\"v\",a,b,c,d,e\n0.0,1.5,1,2,3,4,5\n1.0,2.5,1,2,3,4,5\n", InputFormat::kText},
      {"a narrow table with a row over two lines", "t v w\n1 2 3\n4 5\n", InputFormat::kText},
      {"values after the seventh are never read", "h\n1 2 3 4 5 6 7 ; 'x' n/a\n",
       InputFormat::kText},
      {"a row over two lines, D exponents, repeats, nulls",
       "h\n1.0D-3 2*5.0\n,, 3 4 / rest\n(1.5,2) 2 3 4 5 6 7\n", InputFormat::kText},
      {"an empty file", "", InputFormat::kText},
      {"a heading only", "time v\n", InputFormat::kText},
      {"a word in the third row: the text reader names it", "t v\n0 1\nn/a 2\n",
       InputFormat::kText},
      {"semicolons and decimal commas", "Zeit;U\n0,0E+00;1,5\n1,0E-4;2,5\n",
       InputFormat::kDelimited},
      {"semicolons and points", "t;u\n0.0;1.5\n", InputFormat::kDelimited},
      {"preamble rows", "Model,DSO\nSerial,12\nTime,CH1\n0,1\n1,2\n", InputFormat::kDelimited},
      {"quoted values", "t,v\n\"0\",\"1\"\n", InputFormat::kDelimited},
      {"tabs with decimal commas", "t\tv\n0\t1,5\n1\t2,5\n", InputFormat::kDelimited},
      {"tabs with decimal points", "t\tv\ta\tb\tc\td\te\n0\t1.5\t1\t2\t3\t4\t5\n",
       InputFormat::kText},
      {"a units row", "TIME,CH1\ns,V\n0,1\n", InputFormat::kDelimited},
      // Which probes decide: a narrow table whose rows disagree goes to whichever reader
      // reads it, as does a wide one.
      {"a narrow table of rows that disagree, the console run reads it", "t,v,w\n1,2,3\n4,5\n",
       InputFormat::kText},
      {"a narrow table of rows that disagree, only as delimited text", "t;v;w\n1;2;3\n4;5\n",
       InputFormat::kDelimited},
      {"seven columns the console run cannot read", "a;b;c;d;e;f;g\n1;2;3;4;5;6;7\n",
       InputFormat::kDelimited},
      {"seven columns neither reads", "a;b;c;d;e;f;g\n1;2;3;4;5;6;7\n1;x;3;4;5;6;7\n",
       InputFormat::kText},
      // The separator is judged by the first row of numbers, which may hold one value.
      {"one value, then commas", "h\n5\n1,2\n", InputFormat::kDelimited},
      {"one value, then tabs", "h\n5\n1\t2\n", InputFormat::kText},
      {"an ngspice raw file", raw_builder::ngspice(plot), InputFormat::kNgspiceRaw},
      {"an LTspice raw file", raw_builder::ltspice(plot), InputFormat::kLtspiceRaw},
      {"a heading that begins with Title:", "Title: bench run\n0 1\n", InputFormat::kText},
      {"an 8-bit raw header naming LTspice", raw_builder::header(plot, true),
       InputFormat::kLtspiceRaw},
      {"UTF-16 text (its reader says it is no raw file)", raw_builder::utf16("t\tv\n0\t1\n"),
       InputFormat::kLtspiceRaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(detect_format(c.head), c.format);
  }
}

// Only the first kDetectBytes are looked at, and a line the cut interrupts is not judged.
TEST(Detect, LooksAtTheHeadOnly) {
  std::string table = "t v a b c d e\n";
  while (table.size() < kDetectBytes - 24) table += "1.5 2.5 1 2 3 4 5\n";
  table += "1.5 2.5 1 2 3 4 5.";  // cut inside a number
  EXPECT_EQ(detect_format(table), InputFormat::kText);
  EXPECT_EQ(detect_format(table + "5\nn/a;x\n"), InputFormat::kText);
  std::string semicolons = "t;v\n";
  while (semicolons.size() < kDetectBytes + 100) semicolons += "1,5;2,5\n";
  EXPECT_EQ(detect_format(semicolons), InputFormat::kDelimited);
}

TEST(Detect, OptionsOverrideOrForce) {
  ReadOptions options;
  const std::string table = "t v a b c d e\n1,5 2,5 1 2 3 4 5\n";
  EXPECT_EQ(resolve_format(table, options), InputFormat::kText);
  options.force_decimal_comma = true;
  EXPECT_EQ(resolve_format(table, options), InputFormat::kDelimited);
  options.format = InputFormat::kText;
  EXPECT_EQ(resolve_format(table, options), InputFormat::kText);
}

TEST(Detect, NamesRoundTrip) {
  for (InputFormat format : {InputFormat::kAuto, InputFormat::kText, InputFormat::kDelimited,
                             InputFormat::kNgspiceRaw, InputFormat::kLtspiceRaw}) {
    EXPECT_EQ(format_from_name(format_name(format)), format);
  }
  EXPECT_EQ(format_from_name("NGSPICE-RAW"), InputFormat::kNgspiceRaw);
  EXPECT_EQ(format_from_name("csv"), std::nullopt);
}

}  // namespace
}  // namespace rerorev
