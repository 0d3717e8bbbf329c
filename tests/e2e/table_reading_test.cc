// The analysis mode's readers on tables as they come, through the real binary: every way of
// ending lines gives the figures of plain line feeds on every thread count; a bad value in
// the first rows of a CSV is an error on its line, never preamble; and the messages name a
// real line, show control characters, and say what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "formats/raw_builder.h"
#include "harness.h"

namespace {

namespace rb = rerorev::raw_builder;

using e2e::run_with;

// `rows` points of a switching half bridge: time, V(sw), V(drain), I(low), I(high), V(out),
// I(load).
std::vector<std::vector<double>> points(long rows) {
  std::vector<std::vector<double>> p;
  for (long k = 0; k < rows; ++k) {
    const double phase = std::fmod(static_cast<double>(k), 200.0) / 200.0;
    const double i = 3.0 * std::sin(6.283185307179586 * phase);
    p.push_back({k * 5e-8, phase < 0.5 ? 0.25 : 399.5, 400.0, phase < 0.5 ? i : 0.01,
                 phase < 0.5 ? 0.01 : -i, 48.0 + 0.001 * static_cast<double>(k % 100), 8.0});
  }
  return p;
}

// The points as lines of `separator`-separated values, after `heading`, each line ended by
// `end`; the last value with a D exponent (which only the full value grammar reads).
std::string table(const std::vector<std::vector<double>>& p, const std::string& heading,
                  char separator, const std::string& end) {
  std::string t = heading + end;
  char value[40];
  for (const auto& row : p) {
    for (std::size_t v = 0; v < row.size(); ++v) {
      std::snprintf(value, sizeof value, "%.9E", row[v]);
      std::string text = value;
      if (&row == &p.back() && v + 1 == row.size()) text[text.find('E')] = 'D';
      t += (v ? std::string(1, separator) : std::string()) + text;
    }
    t += end;
  }
  return t;
}

std::string replaced(const std::string& text, char from, const std::string& to) {
  std::string out;
  out.reserve(text.size() * to.size());
  for (const char c : text) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

std::string without_last(std::string text, std::size_t bytes) {
  text.resize(text.size() - bytes);
  return text;
}

// Every table is run as t.dat, so that each rewriting must give its plain twin's bytes.
TEST(TableReading, EveryLineEndGivesTheFiguresOfLineFeeds) {
  const auto small = points(2000);
  const auto large = points(120000);  // 9 MB: worth the threads
  const std::string text_heading = "time vm vdhi id1 id2 vload iload";
  const std::string csv_heading = "time,vm,vdhi,id1,id2,vload,iload";
  rb::Plot plot;
  plot.variables = rb::half_bridge_variables();
  plot.points = small;
  plot.binary = false;
  const std::string raw = rb::ngspice(plot);
  const std::string text = table(small, text_heading, ' ', "\n");
  const std::string big = table(large, text_heading, ' ', "\n");
  const std::string csv = table(small, csv_heading, ',', "\n");
  // The delimited reader takes E exponents only.
  const std::string semicolons =
      replaced(table(small, "time;vm;vdhi;id1;id2;vload;iload", ';', "\n"), 'D', "E");
  struct Case {
    const char* what;
    std::string plain;      // with line feeds
    std::string rewritten;  // the same table with other line ends
  };
  const Case cases[] = {
      {"text, CR alone", text, replaced(text, '\n', "\r")},
      {"text, CR LF, the last line without its LF", text,
       without_last(replaced(text, '\n', "\r\n"), 1)},
      {"large text, CR LF, the last line without its LF", big,
       without_last(replaced(big, '\n', "\r\n"), 1)},
      {"large text, CR alone", big, replaced(big, '\n', "\r")},
      {"CSV, CR alone", csv, replaced(csv, '\n', "\r")},
      {"CSV, CR LF, the last line without its LF", csv,
       without_last(replaced(csv, '\n', "\r\n"), 1)},
      {"semicolons, CR alone", semicolons, replaced(semicolons, '\n', "\r")},
      {"ASCII raw file, CR alone", raw, replaced(raw, '\n', "\r")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const e2e::Run plain = run_with({"--format", "csv", "t.dat"}, {{"t.dat", c.plain}});
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(threads);
      const e2e::Run r =
          run_with({"--format", "csv", "--threads", threads, "t.dat"}, {{"t.dat", c.rewritten}});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, plain.out);
      EXPECT_EQ(r.err, plain.err);
    }
    const e2e::Run listed = run_with({"--list-columns", "t.dat"}, {{"t.dat", c.rewritten}});
    EXPECT_EQ(listed.out, run_with({"--list-columns", "t.dat"}, {{"t.dat", c.plain}}).out);
  }
}

// Rows after the heading that hold a value that is no number are rows of the table: the
// reading fails on the first of them, whichever reader takes the file; the heading stays
// the heading. Preamble rows before the heading are passed over as before.
TEST(TableReading, BadValuesInTheFirstRowsAreErrorsOnTheirLine) {
  std::string csv = "time,vm,vdhi,id1,id2,vload,iload\n";
  for (int k = 0; k < 200; ++k) {
    csv += (k < 100 ? "n/a" : std::to_string(k) + "e-7") + ",200,400,1,0,48,8\n";
  }
  std::string nul = "time,vm,vdhi,id1,id2,vload,iload\n";
  nul += std::string("0,2") + '\0' + "00,400,1,0,48,8\n";
  nul += "1e-7,200,400,1,0,48,8\n2e-7,200,400,1,0,48,8\n";
  const std::string preamble = "Model,DSO\nSerial,12\nTime,CH1\n0,1\n1,2\n";
  struct Case {
    std::vector<std::string> args;
    std::string table;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"t.csv"}, csv, 1, "", "rerorev: t.csv:2: value 1 'n/a' is not a number\n"},
      {{"--input-format", "delimited", "t.csv"},
       csv,
       1,
       "",
       "rerorev: t.csv:2: value 1 'n/a' is not a number\n"},
      {{"--input-format", "delimited", "t.csv"},
       nul,
       1,
       "",
       "rerorev: t.csv:2: value 2 '2\\x0000' is not a number\n"},
      {{"--input-format", "delimited", "--list-columns", "t.csv"},
       csv,
       0,
       "t.csv (delimited)\n  1\ttime\n  2\tvm\n  3\tvdhi\n  4\tid1\n  5\tid2\n  6\tvload\n"
       "  7\tiload\n",
       ""},
      {{"--list-columns", "t.csv"}, preamble, 0, "t.csv (delimited)\n  1\tTime\n  2\tCH1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.err);
    const e2e::Run r = run_with(c.args, {{"t.csv", c.table}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// Messages name the line they are about (never line 0), show a CR or a NUL escaped, say
// "out of range" for a number beyond its type, say why a window cannot lie in a table whose
// time decreases, and count rows in good grammar.
TEST(TableReading, MessagesSayWhatIsWrong) {
  const std::string heading = "t a b c d e f\n";
  std::string decreasing = heading;
  for (int k = 0; k < 10; ++k) decreasing += std::to_string(400 - k) + " 1 2 3 4 5 6\n";
  std::string split_rows = heading;
  for (int k = 0; k < 12; ++k) {
    split_rows += std::to_string(k) + (k < 9 ? " 1 2 3\n4 5 6\n" : " 1 2 3 4 5 6\n");
  }
  const std::string ctl = "t.txt\n0\n99999999999\n3\n4\n5\n6\n7\n";
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"t.txt"},
       {{"t.txt", "h\n1 2 3\n" + std::string(std::size_t{65} << 20, '7') + "\n"}},
       1,
       "rerorev: t.txt:3: the line is too long to hold in memory\n"},
      {{"t.txt"},
       {{"t.txt", heading + "1 2 3 4 5 6 7\n2 2 3 4 5 6 7D0\r\r\n"}},
       1,
       "rerorev: t.txt:3: value 7 '7D0\\r' is not a number\n"},
      {{"t.txt"},
       {{"t.txt", heading + "1 2 3 4 5 6 7\n2 2 3 4 5 6" + '\0' + "7\n"}},
       1,
       "rerorev: t.txt:3: value 6 '6\\x007' is not a number\n"},
      {{"--from", "1e-400", "t.txt"},
       {},
       2,
       "rerorev: --from: '1e-400' is out of range for a time\n"
       "Try 'rerorev --help' for more information.\n"},
      {{"--deskew", "1e400s", "t.txt"},
       {},
       2,
       "rerorev: --deskew: '1e400s' is out of range for a time\n"
       "Try 'rerorev --help' for more information.\n"},
      {{"-c", "ctl.txt"},
       {{"ctl.txt", ctl}},
       1,
       "rerorev: ctl.txt:3: '99999999999' is out of range for a column number\n"},
      {{"--from", "395", "t.txt"},
       {{"t.txt", decreasing}},
       1,
       "rerorev: warning: t.txt: the time does not increase at row 2 (399 after 400)\n"
       "rerorev: t.txt: window start 395 cannot be placed: the table's time decreases, from "
       "400 on its first row to 391 on its last\n"},
      {{"--columns", "vdhi=2", "t.txt"},  // the node at the bus: the rows' warning alone
       {{"t.txt", split_rows}},
       0,
       "rerorev: warning: t.txt:2: 9 rows hold fewer than 7 values on their lines and run on "
       "to the next\n"},
      // A row whose values blanks part in a tab-separated table is a row that fails, not a
      // second heading.
      {{"--input-format", "delimited", "--columns", "vm=2,vdhi=2,id1=3,id2=3,vload=2,iload=3",
        "t.txt"},
       {{"t.txt", "t\ta\tb\nn/a 1 2\n0\t1\t2\n"}},
       1,
       "rerorev: t.txt:2: value 1 'n/a 1 2' is not a number\n"},
      {{"--columns", "vdhi=2", "t.txt"},
       {{"t.txt", heading + "0 1 2 3\n4 5 6\n1 1 2 3 4 5 6\n"}},
       0,
       "rerorev: warning: t.txt:2: 1 row holds fewer than 7 values on its line and runs on "
       "to the next\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const e2e::Run r = run_with(c.args, c.files);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
