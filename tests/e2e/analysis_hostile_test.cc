// The analysis mode under hostile input and surroundings, through the real binary: bytes
// that are not UTF-8, keys given twice, outputs named over inputs, pictures that cannot be
// written, folders made for nothing, control files behind links, values that are not
// finite, shifts past the table, names a spreadsheet would run, full devices and closed
// pipes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/raw_builder.h"
#include "harness.h"

namespace {

namespace rb = rerorev::raw_builder;

// A half bridge switching at 100 kHz, 100 rows a period, over `periods` periods: time, vm,
// vdhi, id1, id2, vload, iload.
std::string table(int periods = 4, double last_time = 0) {
  std::string out = "time vm vdhi id1 id2 vload iload\n";
  char line[160];
  const int rows = periods * 100;
  for (int k = 0; k < rows; ++k) {
    const double t = k == rows - 1 && last_time != 0 ? last_time : k * 1e-7;
    const bool low_on = k % 100 < 50;
    std::snprintf(line, sizeof line, "%.9g %g 400 %g %g 48 8\n", t, low_on ? 0.5 : 399.5,
                  low_on ? 2.0 + 0.01 * (k % 50) : 0.0, low_on ? 0.0 : 2.0 + 0.01 * (k % 50));
    out += line;
  }
  return out;
}

e2e::Run run_with(std::vector<std::string> args, std::map<std::string, std::string> files = {},
                  std::map<std::string, std::string> links = {}) {
  e2e::Setup setup;
  setup.args = std::move(args);
  setup.files = std::move(files);
  setup.links = std::move(links);
  return e2e::run(setup);
}

std::string shown(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += "'" + a + "' ";
  return s;
}

// The names of the files, for a message that does not print their bytes.
std::string names(const std::map<std::string, std::string>& files) {
  std::string s;
  for (const auto& [name, bytes] : files) s += name + " (" + std::to_string(bytes.size()) + ") ";
  return s;
}

bool whole_svg(const std::string& svg) {
  return svg.rfind("<?xml", 0) == 0 && svg.size() > 7 && svg.substr(svg.size() - 7) == "</svg>\n";
}

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// JSON stays valid UTF-8 whatever bytes the names, headings and values hold; the status is
// what the tables give.
TEST(AnalysisHostile, JsonIsAlwaysUtf8) {
  const std::map<std::string, std::string> files = {
      {"lat\xE9.txt", table()},
      {"head.txt", "time v\xFF" + table().substr(6)},
      {"value.txt", "time vm vdhi id1 id2 vload iload\n0 1 2 3 4 5 6\n1e-7 1 2 \xFE\xFF 4 5 6\n"},
  };
  const e2e::Run r =
      run_with({"--format", "json", "lat\xE9.txt", "head.txt", "value.txt", "no\xFF.txt"}, files);
  EXPECT_EQ(r.status, 1) << r.err;
  nlohmann::json j;
  ASSERT_NO_THROW(j = nlohmann::json::parse(r.out)) << r.out;  // the parser checks UTF-8
  ASSERT_EQ(j.size(), 4u);
  // Windows takes byte names through its code page: they never reach the JSON as bytes.
  if (e2e::runs_through_wine()) return;
  EXPECT_EQ(j[0]["table"], "lat" + kReplacement + ".txt");
  EXPECT_TRUE(j[0].contains("low_side_loss_w"));
  EXPECT_TRUE(j[1].contains("low_side_loss_w")) << j[1];
  // A value's bytes are the file's, shown escaped in the message.
  EXPECT_EQ(j[2]["error"], "value.txt:3: value 4 '\\xfe\\xff' is not a number");
  EXPECT_EQ(j[3]["error"], "no" + kReplacement + ".txt: No such file or directory");
}

// Usage errors, before anything is read or written: the files are left as they were.
TEST(AnalysisHostile, RefusedBeforeAnythingIsWritten) {
  const std::string t = table();
  const std::string control = "t.txt\n0\n2\n3\n4\n5\n6\n7\n";
  const std::map<std::string, std::string> files = {
      {"t.txt", t}, {"a.svg", t}, {"ctl.txt", control}, {"ctl.svg", control}, {"d/a.txt", t}};
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the first line of standard error
  };
  const Case cases[] = {
      {{"--columns", "vm=2,vm=3", "t.txt"}, "rerorev: --columns: vm is given twice"},
      {{"--columns", "VM=2,iload=7,vm='x'", "t.txt"}, "rerorev: --columns: vm is given twice"},
      {{"--breakdown", "--rds-on", "low=0.1", "--rds-on", "low=0.2", "t.txt"},
       "rerorev: --rds-on: the low side's value is given twice"},
      {{"--breakdown", "--vce-sat", "1", "--vce-sat", "high=2", "t.txt"},
       "rerorev: --vce-sat: the high side's value is given twice"},
      {{"--breakdown", "--rds-on", "low=0.1,high=x", "t.txt"},
       "rerorev: --rds-on: 'low=0.1,high=x' is not a value (VALUE, low=VALUE, high=VALUE or "
       "low=VALUE,high=VALUE)"},
      {{"--plot", "", "t.txt"}, "rerorev: --plot: no file name given"},
      {{"--report", "", "t.txt"}, "rerorev: --report: no file name given"},
      {{"--plot-dir", "", "t.txt"}, "rerorev: --plot-dir: no file name given"},
      {{"--plot-from", "1u", "t.txt"},
       "rerorev: --plot-from and --plot-to need --plot, --report or --plot-dir"},
      {{"--plot", "a.svg", "a.svg"},
       "rerorev: the picture 'a.svg' would replace the input 'a.svg'"},
      {{"--plot", "d/../a.svg", "a.svg"},
       "rerorev: the picture 'd/../a.svg' would replace the input 'a.svg'"},
      {{"-c", "ctl.svg", "--plot", "ctl.svg"},
       "rerorev: the picture 'ctl.svg' would replace the input 'ctl.svg'"},
      // A plot's name ends in .svg, a report's in .html: they cannot name one file.
      {{"--plot", "t.txt", "t.txt"},
       "rerorev: --plot: 't.txt' does not end in .svg (the plot is an SVG picture)"},
      {{"--plot", "link.svg", "t.txt"},
       "rerorev: the picture 'link.svg' would replace the input 't.txt'"},
      // A picture named after the first table is the second table.
      {{"--plot-dir", ".", "d/a.txt", "a.svg"},
       "rerorev: the picture './a.svg' would replace the input 'a.svg'"},
      {{"--plot", "same.svg", "--report", "same.svg", "t.txt"},
       "rerorev: --report: 'same.svg' does not end in .html or .htm (the report is an HTML "
       "page)"},
  };
  for (const Case& c : cases) {
    const e2e::Run r = run_with(c.args, files, {{"link.svg", "t.txt"}});
    EXPECT_EQ(r.status, 2) << shown(c.args) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << shown(c.args);
    EXPECT_EQ(r.out, "") << shown(c.args);
    EXPECT_TRUE(r.files_after == files) << shown(c.args) << names(r.files_after);
  }
}

// --rds-on and --vce-sat take one value each time, never the table after them.
TEST(AnalysisHostile, ConductionModelsTakeOneValue) {
  const std::vector<std::vector<std::string>> cases = {
      {"--breakdown", "--rds-on", "0.1", "t.txt"},
      {"--breakdown", "--rds-on=0.1", "t.txt"},
      {"--breakdown", "--rds-on", "low=0.1,high=0.2", "t.txt"},
      {"--breakdown", "--vce-sat", "high=1.2", "--rds-on", "low=0.1", "t.txt"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::vector<std::string> json = args;
    json.insert(json.begin(), {"--format", "json"});
    const e2e::Run r = run_with(json, {{"t.txt", table()}});
    ASSERT_EQ(r.status, 0) << shown(args) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 1u) << shown(args);
    EXPECT_EQ(j[0]["table"], "t.txt");
    EXPECT_EQ(j[0]["breakdown"]["low_side"]["conduction_corrected"], true) << shown(args);
  }
}

// NaN and infinities in the window are named (an error with --strict); a table whose time
// ends at an infinity or spans more than a double holds still draws a finite plot.
TEST(AnalysisHostile, ValuesThatAreNotFinite) {
  std::string nan_table = table();
  const std::size_t row_6 = [&] {
    std::size_t at = 0;
    for (int line = 0; line < 6; ++line) at = nan_table.find('\n', at) + 1;
    return at;
  }();
  nan_table.replace(nan_table.find(' ', nan_table.find(' ', row_6) + 1) + 1, 3, "NaN");
  const std::string warning =
      "rerorev: warning: n.txt: row 6 of the window holds nan for vdhi: the figures are not "
      "finite numbers\n";
  e2e::Run r = run_with({"n.txt"}, {{"n.txt", nan_table}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
  r = run_with({"--strict", "n.txt"}, {{"n.txt", nan_table}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
  // Outside the window it is not counted.
  r = run_with({"--from", "1e-6", "n.txt"}, {{"n.txt", nan_table}});
  EXPECT_EQ(r.err.find("not finite"), std::string::npos) << r.err;

  // A table that does not switch, so that the plot shows the whole window: to an infinity,
  // or over more than a double's range.
  std::string flat = table(4, INFINITY);
  for (std::size_t at = 0; (at = flat.find(" 399.5 ", at)) != std::string::npos;) {
    flat.replace(at, 7, " 0.5 ");
  }
  std::string wide = flat;
  wide.replace(wide.find('\n') + 1, 1, "-1e308");
  wide.replace(wide.rfind("inf"), 3, "1e308");
  for (const std::string& source : {flat, wide}) {
    r = run_with({"--plot", "p.svg", "t.txt"}, {{"t.txt", source}});
    const std::string svg = r.files_after["p.svg"];
    EXPECT_TRUE(whole_svg(svg)) << r.err;
    const std::size_t axis = svg.find("id=\"time-axis\">");
    ASSERT_NE(axis, std::string::npos);
    const std::string shown_span = svg.substr(axis, svg.find('<', axis) - axis);
    if (source == flat) {
      EXPECT_EQ(shown_span, "id=\"time-axis\">time (\xC2\xB5s), 0 s to 39.8000 \xC2\xB5s");
    }
    EXPECT_EQ(shown_span.find("inf"), std::string::npos) << shown_span;
    EXPECT_EQ(shown_span.find("nan"), std::string::npos) << shown_span;
    EXPECT_NE(r.err.find("is not a finite length of time"), std::string::npos) << r.err;
  }
}

// A deskew that leaves the currents no row in the window is an error; one longer than a
// tenth of the window a warning.
TEST(AnalysisHostile, DeskewPastTheTable) {
  struct Case {
    const char* deskew;
    int status;
    std::string err;  // found in standard error; empty: no deskew message
  } const cases[] = {
      {"1e9", 1,
       "rerorev: t.txt: --deskew 1e+09 s moves the currents out of the window 0 to 3.99e-05 s: "
       "no shifted row is left in it\n"},
      {"-1e308", 1, "--deskew -1e+308 s moves the currents out of the window"},
      {"5u", 0, "rerorev: warning: t.txt: --deskew 5e-06 s is more than a tenth of the window"},
      {"5n", 0, ""},
  };
  for (const Case& c : cases) {
    const e2e::Run r = run_with({"--deskew", c.deskew, "t.txt"}, {{"t.txt", table()}});
    EXPECT_EQ(r.status, c.status) << c.deskew << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err.find("deskew"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.deskew << ": " << r.err;
    }
    EXPECT_EQ(r.out.empty(), c.status != 0) << c.deskew;
  }
}

// Picture names are unique by the file they name, a step's number goes into the file's
// name, and --plot-dir makes folders only for a picture it writes.
TEST(AnalysisHostile, PictureNamesAndFolders) {
  e2e::Run r = run_with({"--plot", "x.svg", "d1/a.txt", "./d1/a.raw"},
                        {{"d1/a.txt", table()}, {"d1/a.raw", table(5)}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.files_after["d1/a.svg"].find("400 rows"), std::string::npos);
  EXPECT_NE(r.files_after["d1/a-2.svg"].find("500 rows"), std::string::npos);

  rb::Plot plot;
  plot.variables = rb::half_bridge_variables();
  plot.flags = "real forward stepped";
  for (int step = 0; step < 2; ++step) {
    for (int k = 0; k < 400; ++k) {
      const bool low_on = k % 100 < 50;
      plot.points.push_back(
          {k * 1e-7, low_on ? 0.5 : 399.5, 400.0, low_on ? 2.0 : 0.0, low_on ? 0.0 : 2.0, 48, 8});
    }
  }
  const std::string stepped = rb::ltspice(plot);
  r = run_with({"--plot", "x.svg", "c/s.raw", "c/s-step1.raw"},
               {{"c/s.raw", stepped}, {"c/s-step1.raw", table()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.files_after["c/s-step1.svg"].find("c/s-step1.raw"), std::string::npos);
  EXPECT_NE(r.files_after["c/s-step1-2.svg"].find("c/s.raw (step 1)"), std::string::npos)
      << names(r.files_after);
  EXPECT_EQ(r.files_after.count("c/s-step1.svg"), 1u);
  EXPECT_EQ(r.files_after.count("c/s-step2.svg"), 1u);
  // The same when the plain table's picture is written first, while the stepped run is
  // still read on another thread: its step takes the next name, never the written file.
  rb::Plot slow = plot;
  slow.points.clear();
  for (int step = 0; step < 2; ++step) {
    for (int k = 0; k < 200000; ++k) {
      const bool low_on = k % 100 < 50;
      slow.points.push_back(
          {k * 1e-7, low_on ? 0.5 : 399.5, 400.0, low_on ? 2.0 : 0.0, low_on ? 0.0 : 2.0, 48, 8});
    }
  }
  r = run_with({"--threads", "2", "--plot", "x.svg", "c/s.raw", "c/s-step1.raw"},
               {{"c/s.raw", rb::ltspice(slow)}, {"c/s-step1.raw", table()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.files_after["c/s-step1.svg"].find("c/s-step1.raw"), std::string::npos);
  EXPECT_NE(r.files_after["c/s-step1-2.svg"].find("c/s.raw (step 1)"), std::string::npos)
      << names(r.files_after);
  r = run_with({"--plot", "my.dir/plot.SVG", "s.raw"}, {{"s.raw", stepped}, {"my.dir/.keep", ""}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(whole_svg(r.files_after["my.dir/plot-step1.SVG"])) << names(r.files_after);
  EXPECT_TRUE(whole_svg(r.files_after["my.dir/plot-step2.SVG"]));

  r = run_with({"--plot-dir", "a/b/c", "nosuch.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rerorev: nosuch.txt: No such file or directory\n");
  EXPECT_TRUE(r.folders_after.empty());
  r = run_with({"--plot-dir", "f/sub", "t.txt"}, {{"f", "a file"}, {"t.txt", table()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("rerorev: f/sub: the folder cannot be made: Not a directory\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("low-side switch loss"), std::string::npos);
}

// A picture that cannot be written leaves the older file whole, names the file, keeps the
// figures on standard output and fails the run.
TEST(AnalysisHostile, FailedPictureWrite) {
  const std::map<std::string, std::string> files = {
      {"t.txt", table()}, {"old.svg", "older"}, {"old.html", "older"}};
  struct Case {
    std::vector<std::string> args;
    std::uint64_t file_size_limit;
    std::string err;
    bool posix_only;
  } const cases[] = {
      {{"--plot", "old.svg", "t.txt"}, 4096, "rerorev: old.svg: File too large\n", true},
      {{"--report", "old.html", "t.txt"}, 4096, "rerorev: old.html: File too large\n", true},
      {{"--plot", "dir.svg", "t.txt"}, 0, "rerorev: dir.svg: not a regular file", false},
      {{"--plot", "full.svg", "t.txt"}, 0, "rerorev: full.svg: not a regular file", true},
  };
  for (const Case& c : cases) {
    if (c.posix_only && e2e::runs_through_wine()) continue;  // a POSIX limit or device
    for (const char* format : {"text", "csv", "json"}) {
      e2e::Setup setup;
      setup.args = c.args;
      setup.args.insert(setup.args.begin(), {"--format", format});
      setup.files = files;
      setup.files["dir.svg/x"] = "";
      setup.links["full.svg"] = "/dev/full";
      setup.file_size_limit = c.file_size_limit;
      const e2e::Run r = e2e::run(setup);
      EXPECT_EQ(r.status, 1) << shown(setup.args) << r.err;
      EXPECT_EQ(r.signal, 0);
      EXPECT_NE(r.err.find(c.err), std::string::npos) << shown(setup.args) << r.err;
      // No half file and nothing left over.
      EXPECT_TRUE(r.files_after == setup.files) << shown(setup.args) << names(r.files_after);
      EXPECT_NE(r.out.find(std::string(format) == "text"  ? "low-side switch loss   "
                           : std::string(format) == "csv" ? "t.txt,,400,0,"
                                                          : "\"low_side_loss_w\""),
                std::string::npos)
          << format << ": " << r.out;
    }
  }
}

// The control file's table is found as the file system goes from the control file's
// folder (through a link), and a byte-order mark is not part of its name.
TEST(AnalysisHostile, ControlFileTableName) {
  const std::string numbers = "\n0\n2\n3\n4\n5\n6\n7\n";
  const std::map<std::string, std::string> files = {
      {"far/t.txt", table()},
      {"t.txt", table(5)},  // what joining the names as text would read
      {"far/deep/ctl.txt", "../t.txt" + numbers},
      {"bom.txt", "\xEF\xBB\xBFt.txt" + numbers},
  };
  e2e::Run r;
  if (!e2e::runs_through_wine()) {  // Windows takes ".." by the name, not through a link
    r = run_with({"--format", "csv", "-c", "lnk/ctl.txt"}, files, {{"lnk", "far/deep"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nlnk/../t.txt,,400,"), std::string::npos) << r.out;
  }
  r = run_with({"--format", "csv", "-c", "bom.txt"}, files);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nt.txt,,500,"), std::string::npos) << r.out;
}

// The control file's table name is read whole, however long (the console run's field of
// 68 characters would cut it to another name), and one too long for any path is refused.
TEST(AnalysisHostile, ControlFileTableNameIsNeverCut) {
  const std::string numbers = "\n0\n2\n3\n4\n5\n6\n7\n";
  const std::string deep = std::string(60, 'd') + "/" + std::string(30, 'e') + ".txt";
  const e2e::Run r = run_with({"--format", "csv", "-c", "ctl.txt"},
                              {{deep, table()}, {"ctl.txt", deep + numbers}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n" + deep + ",,400,"), std::string::npos) << r.out;
  const e2e::Run huge =
      run_with({"-c", "ctl.txt"}, {{"ctl.txt", std::string(5000, 'x') + numbers}});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.err, "rerorev: ctl.txt:1: the table's name is longer than 4096 characters\n");
  EXPECT_EQ(huge.out, "");
}

// A control character that a file puts into a message is shown escaped: it neither cuts
// the message short (a NUL) nor reaches the terminal (an escape sequence, a bell).
TEST(AnalysisHostile, MessagesShowControlCharactersEscaped) {
  const std::string numbers = "\n0\n2\n3\n4\n5\n6\n7\n";
  struct Case {
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    std::string err;
  };
  const std::string rows = table().substr(table().find('\n'));
  const Case cases[] = {
      {{{"ctl.txt", std::string("t.txt\0x", 7) + numbers}},
       {"-c", "ctl.txt"},
       "rerorev: t.txt\\x00x: the name holds a NUL character\n"},
      {{{"t.txt", "time \x1b[2Jv\a vdhi id1 id2 vload iload" + rows}},
       {"--columns", "vm=vs", "t.txt"},
       "rerorev: t.txt: no column named 'vs' for vm (the heading names: time, \\x1b[2Jv\\x07, "
       "vdhi, id1, id2, vload, iload)\n"},
  };
  for (const Case& c : cases) {
    const e2e::Run r = run_with(c.args, c.files);
    EXPECT_EQ(r.status, 1) << shown(c.args);
    EXPECT_EQ(r.err, c.err) << shown(c.args);
  }
}

// An escape sequence in a table's name from a sweep file is shown escaped on every path a
// message takes: a table's own error, the edges file and the pictures refused before the
// run, and a usage error.
TEST(AnalysisHostile, AnEscapeInANameIsShownEscapedOnEveryPath) {
  const std::string esc = "\x1b[31m";
  const std::string try_help = "Try 'rerorev --help' for more information.\n";
  struct Case {
    const char* path;
    std::string table;  // the sweep file's one table
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"a table of the sweep file that fails",
       "t" + esc + ".txt",
       {},
       1,
       // Windows takes no control byte in a file's name.
       std::string("rerorev: t\\x1b[31m.txt: ") +
           (e2e::runs_through_wine() ? "Invalid name" : "No such file or directory") + "\n"},
      {"--edges over a table",
       "t" + esc + ".txt",
       {"--breakdown", "--edges", "t" + esc + ".txt"},
       2,
       "rerorev: the edges file 't\\x1b[31m.txt' would replace 't\\x1b[31m.txt'\n" + try_help},
      {"--plot over a table",
       "t" + esc + ".svg",
       {"--plot", "t" + esc + ".svg"},
       2,
       "rerorev: the picture 't\\x1b[31m.svg' would replace the input 't\\x1b[31m.svg'\n" +
           try_help},
      {"--report over a table",
       "t" + esc + ".html",
       {"--report", "t" + esc + ".html"},
       2,
       "rerorev: the picture 't\\x1b[31m.html' would replace the input 't\\x1b[31m.html'\n" +
           try_help},
      {"a usage error",
       "t.txt",
       {"--from", esc},
       2,
       "rerorev: --from: '\\x1b[31m' is not a time\n" + try_help},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--sweep", "s.csv"});
    const e2e::Run r = run_with(args, {{"s.csv", "table\n" + c.table + "\n"}});
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.err, c.err) << c.path;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.path;
  }
}

// A heading's names are the same to the listing and to the look-up by name: quotes taken
// off (a quoted name may hold a blank), a byte-order mark before the heading passed over.
TEST(AnalysisHostile, HeadingNamesAsListedAreFound) {
  const std::string rows = table().substr(table().find('\n'));
  struct Case {
    std::string heading;
    std::string vm;  // the name given for vm, as the listing shows it
  };
  const Case cases[] = {
      {"time vm vdhi id1 id2 vload iload", "vm"},
      {"\xEF\xBB\xBFtime vm vdhi id1 id2 vload iload", "vm"},
      {"\"time\",\"vm\",\"vdhi\",\"id1\",\"id2\",\"vload\",\"iload\"", "vm"},
      {"\xEF\xBB\xBF\"time\",\"vm\",\"vdhi\",\"id1\",\"id2\",\"vload\",\"iload\"", "vm"},
      {"time 'v sw' vdhi id1 id2 vload iload", "v sw"},
  };
  for (const Case& c : cases) {
    const std::map<std::string, std::string> files = {{"t.txt", c.heading + rows}};
    e2e::Run r = run_with({"--list-columns", "t.txt"}, files);
    EXPECT_EQ(r.status, 0) << c.heading << r.err;
    EXPECT_EQ(r.out, "t.txt (text)\n  1\ttime\n  2\t" + c.vm +
                         "\n  3\tvdhi\n  4\tid1\n  5\tid2\n  6\tvload\n  7\tiload\n")
        << c.heading;
    r = run_with(
        {"--format", "csv", "--no-header", "--columns",
         "time=time,vm=" + c.vm + ",vdhi=vdhi,id1=id1,id2=id2,vload=vload,iload=iload", "t.txt"},
        files);
    EXPECT_EQ(r.status, 0) << c.heading << r.err;
    EXPECT_EQ(r.out.rfind("t.txt,,400,", 0), 0u) << c.heading << r.out;
  }
}

// A name that starts as a formula stays text in the CSV, in its field and in the message.
TEST(AnalysisHostile, CsvNamesStayData) {
  const e2e::Run r = run_with({"--format", "csv", "--", "=1+1.txt", "+a.txt", "-a.txt", "@a.txt"},
                              {{"=1+1.txt", table()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n'=1+1.txt,,400,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n'+a.txt" + e2e::failed_csv_commas(r.out, 1) +
                       "'+a.txt: No such file or directory\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n'-a.txt,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n'@a.txt,"), std::string::npos) << r.out;
}

// Standard output that fails: --help and --version say so; a closed pipe ends the run as
// it ends any filter.
TEST(AnalysisHostile, StandardOutputThatFails) {
  if (e2e::runs_through_wine()) GTEST_SKIP() << "POSIX stream conditions";
  for (const char* option : {"--help", "--version"}) {
    e2e::Setup setup;
    setup.args = {option};
    setup.stdout_stream = e2e::Stream::kDeviceFull;
    const e2e::Run r = e2e::run(setup);
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.err, "rerorev: standard output: the text could not be written\n") << option;
  }
  e2e::Setup setup;
  setup.args = {"--help"};
  setup.stdout_stream = e2e::Stream::kClosedPipe;
  EXPECT_EQ(e2e::run(setup).signal, SIGPIPE);
}

// A pipe named twice is read once, by the first of its names, on any number of threads:
// the later names are errors, and the bytes are those of one thread.
TEST(AnalysisHostile, APipeNamedTwiceIsReadOnce) {
  if (e2e::runs_through_wine()) GTEST_SKIP() << "no /dev/stdin on Windows";
  std::string first_out;
  for (const char* threads : {"1", "4"}) {
    e2e::Setup setup;
    setup.args = {"--threads", threads, "--format", "csv", "/dev/stdin", "/dev/stdin"};
    e2e::Running piped(setup);
    piped.write_input(table());
    piped.close_input();
    const e2e::Run r = piped.finish();
    EXPECT_EQ(r.status, 1) << threads;
    EXPECT_EQ(r.err,
              "rerorev: /dev/stdin: the stream '/dev/stdin' is named again: a pipe or a FIFO "
              "is read once\n")
        << threads;
    const std::size_t second = r.out.find("\n/dev/stdin,,400,");
    EXPECT_NE(second, std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find("\n/dev/stdin" + e2e::failed_csv_commas(r.out, 1) + "/dev/stdin: the stream"),
        std::string::npos);
    if (first_out.empty()) first_out = r.out;
    EXPECT_EQ(r.out, first_out) << threads;
  }
}

}  // namespace
