// Sweeps through the real binary: --sweep's parameters in CSV, JSON and text, a missing
// table, a stepped run's values from the simulator's log, sweep files with a bad line, and
// many tables on several threads giving the bytes of one.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/raw_builder.h"
#include "harness.h"

namespace {

namespace rb = rerorev::raw_builder;

using e2e::run_with;

// A switching half bridge; `scale` sets the low side's current.
std::vector<std::vector<double>> points(int count, double scale) {
  std::vector<std::vector<double>> p;
  for (int k = 0; k < count; ++k) {
    const double phase = std::fmod(k, 200.0) / 200.0;
    const double i = scale * std::sin(6.283185307179586 * phase);
    p.push_back({k * 5e-8, phase < 0.5 ? 0.25 : 399.5, 400.0, phase < 0.5 ? i : 0.0,
                 phase < 0.5 ? 0.0 : -0.5 * i, 48.0, 8.0});
  }
  return p;
}

// A stepped run of two steps of 600 points, the low side's current 3 A in the first and
// 5 A in the second.
rb::Plot two_step_run() {
  rb::Plot plot;
  plot.variables = rb::half_bridge_variables();
  plot.flags = "real forward stepped";
  plot.points = points(600, 3.0);
  const auto second = points(600, 5.0);
  plot.points.insert(plot.points.end(), second.begin(), second.end());
  return plot;
}

std::string text_table(const std::vector<std::vector<double>>& p) {
  std::string t = "time vsw vdrain ilow ihigh vout iload\n";
  for (const auto& row : p) {
    for (std::size_t v = 0; v < row.size(); ++v) t += (v ? " " : "") + rb::text_value(row[v]);
    t += "\n";
  }
  return t;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
    lines.push_back(text.substr(at, next - at));
  return lines;
}

const std::map<std::string, std::string> kTables = {
    {"runs/a.txt", text_table(points(1000, 3.0))},
    {"runs/b.txt", text_table(points(1000, 4.0))},
};

// The parameters stand after `table`, in the sweep file's order; everything after them is
// what the same tables give without a sweep. Table names are taken from the sweep file's
// folder; a missing table keeps its line and its parameters, and the status is 1.
TEST(Sweep, ParametersInCsvAfterTheTable) {
  auto files = kTables;
  files["runs/sweep.csv"] =
      "table,vin,corner\n"
      "a.txt,380,\"slow, hot\"\n"
      "gone.txt,400,typical\n"
      "b.txt,4.2e2,\n";
  const e2e::Run plain = run_with({"--format", "csv", "runs/a.txt", "runs/b.txt"}, files);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::string> p = lines_of(plain.out);
  ASSERT_EQ(p.size(), 3u);
  auto after_table = [](const std::string& line) { return line.substr(line.find(',')); };
  const e2e::Run r = run_with({"--format", "csv", "--sweep", "runs/sweep.csv"}, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rerorev: runs/gone.txt: No such file or directory\n");
  EXPECT_EQ(r.out, "table,vin,corner" + after_table(p[0]) + "\n" + "runs/a.txt,380,\"slow, hot\"" +
                       after_table(p[1]) + "\n" + "runs/gone.txt,400,typical" +
                       e2e::failed_csv_commas(r.out, 3) +
                       "runs/gone.txt: No such file or directory\n" + "runs/b.txt,420," +
                       after_table(p[2]) + "\n");
}

// JSON: a `parameters` object, numbers as numbers and the rest as strings; the text
// format names them under the table.
TEST(Sweep, ParametersInJsonAndText) {
  auto files = kTables;
  files["sweep.csv"] = "corner,table\nff,runs/a.txt\n-1.5,runs/b.txt\n";
  const e2e::Run r = run_with({"--format", "json", "--sweep", "sweep.csv"}, files);
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["parameters"], nlohmann::json::parse(R"({"corner": "ff"})"));
  EXPECT_EQ(j[1]["parameters"], nlohmann::json::parse(R"({"corner": -1.5})"));
  EXPECT_EQ(j[1]["table"], "runs/b.txt");
  const e2e::Run text = run_with({"--sweep", "sweep.csv"}, files);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(lines_of(text.out)[1], "  parameters: corner=ff");
}

std::string utf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// A stepped run's values come from the log beside it, in the order of the steps (the log
// in UTF-16 or 8-bit); a `step` column picks one step, and a step the run lacks fails.
TEST(Sweep, SteppedRunTakesItsValuesFromTheLog) {
  const rb::Plot plot = two_step_run();
  const std::string log =
      "Circuit: * half bridge\n.step vin=380 rload=10\n.step vin=420 rload=10\n";
  for (const std::string& bytes : {log, utf16(log)}) {
    const std::map<std::string, std::string> files = {
        {"st.raw", rb::ltspice(plot)},
        {"st.log", bytes},
        {"sweep.csv", "table,step,corner\nst.raw,2,ff\nst.raw,,tt\nst.raw,3,ss\n"}};
    const e2e::Run r = run_with({"--format", "csv", "--sweep", "sweep.csv"}, files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rerorev: st.raw: step 3 is not in the run (it has 2 steps)\n");
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines[0].rfind("table,corner,vin,rload,step,rows,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("st.raw,ff,420,10,2,600,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("st.raw,tt,380,10,1,600,", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("st.raw,tt,420,10,2,600,", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "st.raw,ss,,,3" + e2e::failed_csv_commas(r.out, 5) +
                            "st.raw: step 3 is not in the run (it has 2 steps)");
  }
}

// Each step takes its own line of the log, whatever blanks stand around its '=' and
// however its lines end; a line that cannot be read, a step the log lacks and log lines
// past the run's steps are each a warning, and no step takes another's values.
TEST(Sweep, StepValuesMatchTheirSteps) {
  const rb::Plot plot = two_step_run();
  const std::string step_2_unknown =
      "rerorev: warning: st.raw (step 2): the simulator's log lists 1 step: this step's values "
      "are not known\n";
  struct Case {
    const char* what;
    std::string log;
    std::string step_1, step_2;  // each step's line of the CSV up to its rows
    std::string err;
  };
  const Case cases[] = {
      {"blanks around =", ".step vin = 380 rload=10\n.step vin =420 rload= 10\n",
       "st.raw,380,10,1,600,", "st.raw,420,10,2,600,", ""},
      {"lines ended by a CR alone", "Circuit: x\r.step vin=380 rload=10\r.step vin=420 rload=10\r",
       "st.raw,380,10,1,600,", "st.raw,420,10,2,600,", ""},
      {"a line that cannot be read", ".step vin\n.step vin=420 rload=10\n", "st.raw,,,1,600,",
       "st.raw,420,10,2,600,",
       "rerorev: warning: st.raw (step 1): the simulator's log line of step 1 holds no "
       "NAME=VALUE pairs: this step's values are not known\n"},
      {"fewer steps than the run", ".step vin=380 rload=10\n", "st.raw,380,10,1,600,",
       "st.raw,,,2,600,", step_2_unknown},
      {"more steps than the run",
       ".step vin=380 rload=10\n.step vin=420 rload=10\n.step vin=460 rload=10\n",
       "st.raw,380,10,1,600,", "st.raw,420,10,2,600,",
       "rerorev: warning: st.raw: the simulator's log lists 3 steps, the run 2: the log's values "
       "from step 3 on belong to no result\n"},
  };
  for (const Case& c : cases) {
    const e2e::Run r =
        run_with({"--format", "csv", "st.raw"}, {{"st.raw", rb::ltspice(plot)}, {"st.log", c.log}});
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, c.err) << c.what;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << c.what << "\n" << r.out;
    EXPECT_EQ(lines[0].rfind("table,vin,rload,step,rows,", 0), 0u) << c.what << lines[0];
    EXPECT_EQ(lines[1].rfind(c.step_1, 0), 0u) << c.what << "\n" << lines[1];
    EXPECT_EQ(lines[2].rfind(c.step_2, 0), 0u) << c.what << "\n" << lines[2];
  }
  // Values named as the results' columns are told apart from them.
  const e2e::Run named =
      run_with({"--format", "csv", "st.raw"},
               {{"st.raw", rb::ltspice(plot)},
                {"st.log", ".step rows=1 table=a step=3 error=x\n.step rows=2\n"}});
  EXPECT_EQ(
      named.out.substr(0, named.out.find('\n'))
          .rfind("table,rows (parameter),table (parameter),step (parameter),error (parameter),step,"
                 "rows,from,",
                 0),
      0u)
      << named.out;
  // A sweep file whose lines end with a CR alone is read line by line.
  auto files = kTables;
  files["s.csv"] = "table,vin\rruns/a.txt,380\rruns/b.txt,400\r";
  const e2e::Run r = run_with({"--format", "csv", "--sweep", "s.csv"}, files);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0].rfind("table,vin,step,rows,", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("runs/a.txt,380,", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("runs/b.txt,400,", 0), 0u) << lines[2];
}

// A sweep file that cannot be read stops the run before any table, naming its line.
TEST(Sweep, BadSweepFileNamesItsLine) {
  struct Case {
    std::string sweep;
    std::string err;
  };
  const Case cases[] = {
      {"table,vin\nruns/a.txt,380\nruns/b.txt\n",
       "rerorev: s.csv:3: 1 field where the heading names 2\n"},
      {"file,vin\nruns/a.txt,380\n",
       "rerorev: s.csv:1: the heading has no 'table' column (the tables' names)\n"},
      {"table,step\nruns/a.txt,two\n",
       "rerorev: s.csv:2: step 'two' is not a step number (1, 2, ...)\n"},
      {"table,note\nruns/a.txt,\"open\n",
       "rerorev: s.csv:2: a quoted field is not closed on its line\n"},
      {"table,corner\nruns/a.txt,\"hot\" 85 C\n",
       "rerorev: s.csv:2: field 2 has text after its closing quote (quote the whole field: "
       "\"\"\"hot\"\" 85 C\")\n"},
  };
  for (const Case& c : cases) {
    auto files = kTables;
    files["s.csv"] = c.sweep;
    const e2e::Run r = run_with({"--format", "csv", "--sweep", "s.csv"}, files);
    EXPECT_EQ(r.status, 1) << c.sweep;
    EXPECT_EQ(r.err, c.err) << c.sweep;
    EXPECT_EQ(r.out, "") << c.sweep;
  }
  const e2e::Run none = run_with({"--sweep", "nothing.csv"}, kTables);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "rerorev: nothing.csv: No such file or directory\n");
  // The page's folder is made, as --plot-dir makes its; a file in its way is a message.
  const e2e::Run folder = run_with({"--sweep-report", "no/such/page.html", "runs/a.txt"}, kTables);
  EXPECT_EQ(folder.status, 0) << folder.err;
  EXPECT_EQ(folder.files_after.count("no/such/page.html"), 1u);
  auto blocked = kTables;
  blocked["no"] = "a file where the folder would be\n";
  const e2e::Run in_the_way =
      run_with({"--sweep-report", "no/such/page.html", "runs/a.txt"}, blocked);
  EXPECT_EQ(in_the_way.status, 1);
  EXPECT_EQ(in_the_way.err.rfind("rerorev: no/such: the folder cannot be made: ", 0), 0u)
      << in_the_way.err;
}

// Many tables, some failing, some with warnings, analysed on several threads: standard
// output and standard error are byte for byte those of one thread, in every format.
TEST(Sweep, ManyTablesOnSeveralThreadsGiveTheBytesOfOne) {
  std::map<std::string, std::string> files;
  std::vector<std::string> names;
  for (int k = 0; k < 24; ++k) {
    const std::string name = "t" + std::to_string(k) + ".txt";
    names.push_back(name);
    if (k % 7 == 3) continue;  // missing
    std::string table = text_table(points(300 + 50 * k, 1.0 + k));
    if (k % 5 == 2) table += "1e-3 1 2 3 4 5\n";  // a short last row: a warning
    files[name] = table;
  }
  for (const char* format : {"text", "csv", "json"}) {
    std::vector<std::string> one = {"--format", format, "--threads", "1"};
    std::vector<std::string> many = {"--format", format, "--threads", "5"};
    one.insert(one.end(), names.begin(), names.end());
    many.insert(many.end(), names.begin(), names.end());
    const e2e::Run a = run_with(one, files);
    const e2e::Run b = run_with(many, files);
    EXPECT_EQ(a.status, 1) << format;
    EXPECT_EQ(b.status, a.status) << format;
    EXPECT_EQ(b.out, a.out) << format;
    EXPECT_EQ(b.err, a.err) << format;
    EXPECT_NE(a.err.find("warning"), std::string::npos) << a.err;
  }
}

}  // namespace

// A sweep split into parts: CSV parts after the first without their heading, and JSON
// lines, concatenate to what one call over the whole sweep writes.
TEST(Sweep, PartsOfASweepConcatenateWithoutEdits) {
  auto files = kTables;
  files["runs/all.csv"] = "table,vin\na.txt,380\nb.txt,400\nmissing.txt,420\na.txt,440\n";
  files["runs/one.csv"] = "table,vin\na.txt,380\nb.txt,400\n";
  files["runs/two.csv"] = "table,vin\nmissing.txt,420\na.txt,440\n";
  const std::vector<std::vector<std::string>> formats = {{"--format", "csv"},
                                                         {"--format", "jsonl"}};
  for (const std::vector<std::string>& format : formats) {
    auto call = [&](const char* sweep, bool heading) {
      std::vector<std::string> args = format;
      if (!heading) args.push_back("--no-header");
      args.push_back("--sweep");
      args.push_back(sweep);
      return run_with(args, files);
    };
    const bool csv = format[1] == "csv";
    const e2e::Run whole = call("runs/all.csv", true);
    const e2e::Run one = call("runs/one.csv", true);
    const e2e::Run two = call("runs/two.csv", !csv);
    EXPECT_EQ(whole.status, 1) << format[1];
    EXPECT_EQ(one.status, 0) << format[1];
    EXPECT_EQ(two.status, 1) << format[1];
    EXPECT_EQ(one.out + two.out, whole.out) << format[1];
    EXPECT_EQ(one.err + two.err, whole.err) << format[1];
  }
}

namespace {

// The page across a sweep of one stepped run: each step's pages named after the table and
// its step (never "-2-step2" as for two tables of one name), linked from the page; the x
// axis is the load power unless --sweep-x names a parameter, and a name the sweep does
// not have is a usage error before anything is read.
TEST(Sweep, ReportPagesAreNamedAfterTheirTablesAndSteps) {
  const rb::Plot plot = two_step_run();
  const std::map<std::string, std::string> files = {
      {"st.raw", rb::ltspice(plot)},
      {"st.log", "Circuit: * half bridge\n.step rload=10\n.step rload=20\n"},
      {"sweep.csv", "table,step\nst.raw,1\nst.raw,2\n"}};
  const e2e::Run r = run_with({"--sweep", "sweep.csv", "--report", "x.html", "--plot-dir", "pages",
                               "--sweep-report", "out/sweep.html", "--breakdown"},
                              files);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* page : {"pages/st-step1.html", "pages/st-step2.html", "out/sweep.html"})
    EXPECT_EQ(r.files_after.count(page), 1u) << page;
  const std::string& html = r.files_after.at("out/sweep.html");
  for (const char* text :
       {"href=\"../pages/st-step1.html\"", "href=\"../pages/st-step2.html\"", "Efficiency",
        "Power budget", "Low-side switch loss by phase", "High-side switch loss by phase",
        "Turn-on voltage", "Shortest ZVS margin", "Dead time", ">load power (W)<"}) {
    EXPECT_NE(html.find(text), std::string::npos) << text;
  }
  const e2e::Run along =
      run_with({"--sweep", "sweep.csv", "--sweep-report", "s.html", "--sweep-x", "rload"}, files);
  EXPECT_EQ(along.status, 0) << along.err;
  EXPECT_NE(along.files_after.at("s.html").find(">rload<"), std::string::npos);
  const e2e::Run unknown =
      run_with({"--sweep", "sweep.csv", "--sweep-report", "s.html", "--sweep-x", "vin"}, files);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "rerorev: --sweep-x vin: not a parameter of the sweep (load_power_w, input_power_w, "
            "rload)\nTry 'rerorev --help' for more information.\n");
  EXPECT_EQ(unknown.files_after.count("s.html"), 0u);
  const e2e::Run alone = run_with({"--sweep", "sweep.csv", "--sweep-x", "rload"}, files);
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err.rfind("rerorev: --sweep-x needs --sweep-report\n", 0), 0u) << alone.err;
}

}  // namespace
