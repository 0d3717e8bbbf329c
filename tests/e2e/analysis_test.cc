// The analysis mode through the real binary: its command line, its formats read back by a
// JSON and a CSV parser, a sweep with a broken table, long tables, the warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

std::string example(const char* name) {
  return e2e::read_file(e2e::source_dir() / "examples" / name);
}

e2e::Run run_with(std::vector<std::string> args, std::map<std::string, std::string> files = {}) {
  e2e::Setup setup;
  setup.args = std::move(args);
  setup.files = std::move(files);
  return e2e::run(setup);
}

std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
    } else {
      field += c;
    }
  }
  return rows;
}

std::string fifteen(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// A table of `rows` rows: 100 kHz square switch node, sine currents; columns in the order
// time vm vdhi id1 id2 vload iload.
std::string llc_table(long rows, double id1_sign = 1.0) {
  std::string table = "time vm vdhi id1 id2 vload iload\n";
  char line[200];
  for (long k = 0; k < rows; ++k) {
    const double t = k * 1e-8;
    const double phase = std::fmod(k, 1000.0) / 1000.0;
    const double vm = phase < 0.5 ? 0.2 : 399.8;
    const double i = 3.0 * std::sin(6.283185307179586 * phase);
    std::snprintf(line, sizeof line, "%.9e %.6f 400 %.6f %.6f 48.0 8.0\n", t, vm,
                  id1_sign * (phase < 0.5 ? i : 0.01), phase < 0.5 ? 0.01 : -i);
    table += line;
  }
  return table;
}

TEST(AnalysisCommandLine, UsageAndInformation) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_start;  // standard error begins with this
    std::string out_start;  // standard output begins with this
  };
  const Case cases[] = {
      {{"--bogus"}, 2, "rerorev: unknown option --bogus\nTry", ""},
      {{"--brekdown", "t.txt"},
       2,
       "rerorev: unknown option --brekdown: did you mean --breakdown?\nTry",
       ""},
      {{"--colums=vm=2", "t.txt"},
       2,
       "rerorev: unknown option --colums: did you mean --columns?",
       ""},
      {{"--plot", "x.png", "t.txt"},
       2,
       "rerorev: --plot: 'x.png' does not end in .svg (the plot is an SVG picture)\n",
       ""},
      {{"--report", "r.pdf", "t.txt"}, 2, "rerorev: --report: 'r.pdf' does not end in .html", ""},
      {{"--rule", "legacy"}, 2, "rerorev: no TABLE given", ""},
      {{"--rule", "simpson", "t.txt"},
       2,
       "rerorev: --rule: 'simpson' is not legacy or trapezoid",
       ""},
      {{"--format", "xml", "t.txt"}, 2, "rerorev: --format: 'xml' is not text, csv or json", ""},
      {{"--no-header", "t.txt"}, 2, "rerorev: --no-header: only --format csv has a heading", ""},
      {{"--format", "jsonl", "--no-header", "t.txt"}, 2, "rerorev: --no-header: only", ""},
      {{"--from", "soon", "t.txt"}, 2, "rerorev: --from: 'soon' is not a time", ""},
      {{"--from", "2", "--to", "1", "t.txt"}, 2, "rerorev: --from must be before --to", ""},
      {{"--columns", "vx=2", "t.txt"}, 2, "rerorev: --columns: unknown quantity 'vx'", ""},
      {{"--columns", "vm=0", "t.txt"}, 2, "rerorev: --columns: column 0 for vm", ""},
      {{"--threads", "0", "t.txt"}, 2, "rerorev: --threads: '0' is not a count from 1 to 256", ""},
      {{"--threads", "2x", "t.txt"}, 2, "rerorev: --threads: '2x' is not a count", ""},
      {{"--threads", "257", "t.txt"}, 2, "rerorev: --threads: '257' is not a count", ""},
      {{"-h"}, 0, "", "Usage: rerorev [OPTIONS] TABLE..."},
      {{"--help", "--bogus"}, 2, "rerorev: unknown option --bogus", ""},
      {{"--version"}, 0, "", "rerorev 1.0.0\n"},
      {{"--", "-t.txt"}, 1, "rerorev: -t.txt: No such file or directory\n", ""},
      {{"--on-level", "5", "t.txt"},
       2,
       "rerorev: --on-level, --off-level, --rds-on and --vce-sat "
       "need --breakdown",
       ""},
      {{"--breakdown", "--on-level", "low", "t.txt"},
       2,
       "rerorev: --on-level: 'low' is not a level",
       ""},
      {{"--breakdown", "--on-level", "95", "t.txt"},
       2,
       "rerorev: --on-level must be below --off-level",
       ""},
      {{"--breakdown", "--rds-on", "low=0.1", "--vce-sat", "low=1.2", "t.txt"},
       2,
       "rerorev: --rds-on and --vce-sat name the same switch",
       ""},
      {{"--breakdown", "--rds-on", "-1", "t.txt"}, 2, "rerorev: --rds-on: '-1' is not a value", ""},
      {{"--deskew", "soon", "t.txt"}, 2, "rerorev: --deskew: 'soon' is not a time", ""},
      {{"--input-format", "xls", "t.txt"}, 2, "rerorev: --input-format: 'xls' is not auto", ""},
      {{"--columns", "vm=2", "--columns", "id1=3", "t.txt"},
       2,
       "rerorev: --columns is given more than once\nTry",
       ""},
      {{"-c", "a.txt", "--control", "b.txt"},
       2,
       "rerorev: --control is given more than once\n",
       ""},
      {{"t.txt", "--from"}, 2, "rerorev: --from: a value is missing\nTry", ""},
      {{"--from", "1", "--from"}, 2, "rerorev: --from: a value is missing\n", ""},
  };
  for (const Case& c : cases) {
    const e2e::Run r = run_with(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << shown;
    if (c.err_start.empty()) {
      EXPECT_EQ(r.err, "") << shown;
    }
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start) << shown;
    EXPECT_TRUE(r.files_after.empty()) << shown;  // nothing is ever created
  }
}

// The shipped example: with --rule legacy every format gives the console run's figures (its
// 15 digits), without it the trapezoid's; JSON and CSV read back by parsers; the control
// file's table is found beside it.
TEST(AnalysisEveryFormat, ExampleInEveryFormat) {
  const std::map<std::string, std::string> files = {{"ex/input.txt", example("input.txt")},
                                                    {"ex/wave_llc.txt", example("wave_llc.txt")}};
  const char* const console[] = {"0.525467013074166", "0.514327957887404", "383.999554459585",
                                 "0.270780254530479"};
  const char* const keys[] = {"low_side_loss_w", "high_side_loss_w", "load_power_w",
                              "switching_loss_percent"};

  const e2e::Run json_run =
      run_with({"-c", "ex/input.txt", "--format", "json", "--rule", "legacy"}, files);
  ASSERT_EQ(json_run.status, 0) << json_run.err;
  EXPECT_EQ(json_run.err, "");
  const nlohmann::json j = nlohmann::json::parse(json_run.out);
  ASSERT_TRUE(j.is_array());
  ASSERT_EQ(j.size(), 1u);
  // Beside the control file, with the platform's separator.
  EXPECT_TRUE(j[0]["table"] == "ex/wave_llc.txt" || j[0]["table"] == "ex\\wave_llc.txt")
      << j[0]["table"];
  EXPECT_EQ(j[0]["rows"], 20000);
  EXPECT_EQ(j[0]["from"], 1.0E-4);
  EXPECT_EQ(j[0]["rule"], "legacy");
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(fifteen(j[0][keys[k]].get<double>()), console[k]) << keys[k];

  const e2e::Run csv_run =
      run_with({"--format", "csv", "--rule", "legacy", "--from", "100u", "--columns",
                "vm=2,vdhi=5,id1=3,id2=4,vload=6,iload=7", "ex/wave_llc.txt"},
               files);
  ASSERT_EQ(csv_run.status, 0) << csv_run.err;
  const auto rows = parse_csv(csv_run.out);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), rows[1].size());
  EXPECT_EQ(rows[0].back(), "error");
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rows[0][6 + k], keys[k]);
    double value = std::stod(rows[1][6 + k]);
    // The text is exact: it reads back to the JSON run's double.
    EXPECT_EQ(value, j[0][keys[k]].get<double>()) << keys[k];
  }
  EXPECT_EQ(rows[1].back(), "");

  // Without --rule the trapezoid is taken: the same bits as asking for it.
  const e2e::Run plain = run_with({"-c", "ex/input.txt", "--format", "json"}, files);
  const e2e::Run trapezoid =
      run_with({"-c", "ex/input.txt", "--format", "json", "--rule", "trapezoid"}, files);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, trapezoid.out);
  EXPECT_EQ(nlohmann::json::parse(plain.out)[0]["rule"], "trapezoid");
  EXPECT_NE(nlohmann::json::parse(plain.out)[0][keys[0]], j[0][keys[0]]);

  const e2e::Run text_run = run_with({"-c", "ex/input.txt"}, files);
  ASSERT_EQ(text_run.status, 0) << text_run.err;
  EXPECT_NE(text_run.out.find("low-side switch loss"), std::string::npos);
  EXPECT_NE(text_run.out.find(" W\n"), std::string::npos);

  // Columns by the heading's names give the same figures as by number.
  const e2e::Run named =
      run_with({"--format", "json", "--rule", "legacy", "--from", "1e-4", "--columns",
                "vm='V(sw)',vdhi=V(drain_hi),id1=id(m_LOW),id2=Id(M_high),"
                "vload=V(out),iload=I(Rload)",
                "ex/wave_llc.txt"},
               files);
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(nlohmann::json::parse(named.out)[0][keys[0]], j[0][keys[0]]);
}

// The breakdown on the shipped example: a table per switch in the text, a line per switch
// in CSV; a window without a complete cycle still gives the averages, with a message.
// The shipped example: every turn-on of both switches is zero-voltage (its currents carry
// about 1 mA of probe noise around zero while the node swings), the span and the turn-off
// current are said, and a window without a complete cycle gives no figure that looks like
// a measurement: words in text, empty CSV fields, null in JSON.
TEST(AnalysisBreakdown, ExampleInTextAndCsvAndAShortWindow) {
  const std::map<std::string, std::string> files = {{"input.txt", example("input.txt")},
                                                    {"wave_llc.txt", example("wave_llc.txt")}};
  e2e::Run r = run_with({"-c", "input.txt", "--breakdown"}, files);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* line :
       {"  breakdown, low-side switch: 9 complete cycles from 105 \u00b5s to 195 \u00b5s at "
        "100.0 kHz; 10 zero-voltage, 0 partial and 0 hard turn-ons, current threshold "
        "16.28 mA\n",
        "  breakdown, high-side switch: 9 complete cycles from 100 \u00b5s to 190 \u00b5s at "
        "100.0 kHz; 10 zero-voltage, 0 partial and 0 hard turn-ons, current threshold "
        "16.28 mA\n",
        // The share of the dissipated energy: the turn-on gives some back and has none.
        "    conduction            3.737 \u00b5J    3.737 \u00b5J    3.737 \u00b5J    "
        "373.7 mW     71.04\n",
        "    turn-on              -1.264 nJ   -8.695 nJ    4.400 nJ   -126.4 \u00b5W   returns\n",
        "    the split is at the terminals: turn-on and turn-off include the output "
        "capacitance's charge and discharge (--coss gives the channel's own)\n",
        "    turn-off current 1.929 A (1.928 A to 1.929 A); peak current 3.256 A, RMS 1.649 A\n",
        "  node transition, high side off to low side on: 128 ns (128 ns to 128 ns)",
        "  the breakdown covers each switch's complete cycles; the losses above cover the "
        "whole window\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  r = run_with({"-c", "input.txt", "--breakdown", "--format", "csv", "--rds-on", "0.1"}, files);
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = parse_csv(r.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][10], "switch");
  EXPECT_EQ(rows[1][10], "low_side");
  EXPECT_EQ(rows[2][10], "high_side");
  EXPECT_EQ(rows[1].size(), rows[0].size());

  // Nothing measured: no cycle on either side.
  const std::vector<std::string> short_window = {"-c", "input.txt", "--breakdown", "--to",
                                                 "1.05e-4"};
  r = run_with(short_window, files);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("breakdown: low side: no complete switching cycle"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("low-side switch loss"), std::string::npos);
  EXPECT_NE(r.out.find("  breakdown, low-side switch: no complete switching cycle; 0 zero-voltage"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("    turn-off current not measured\n"), std::string::npos);
  EXPECT_EQ(r.out.find(" 0 Hz"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" 0 s"), std::string::npos) << r.out;
  std::vector<std::string> args = short_window;
  args.insert(args.end(), {"--format", "json"});
  r = run_with(args, files);
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json low = nlohmann::json::parse(r.out)[0]["breakdown"]["low_side"];
  for (const char* key :
       {"switching_frequency_hz", "total_w", "turn_off_current_a", "worst_turn_on_voltage_v",
        "peak_current_a", "rms_current_a", "first_cycle_start_s"}) {
    EXPECT_TRUE(low[key].is_null()) << key << ": " << low[key];
  }
  EXPECT_TRUE(low["total_j"]["mean"].is_null());
  EXPECT_TRUE(low["share_percent"]["conduction"].is_null());
  EXPECT_EQ(low["cycles"], 0);
  EXPECT_TRUE(nlohmann::json::parse(r.out)[0]["breakdown"]["node_transition"]["falling_s"]["mean"]
                  .is_null());
  args = short_window;
  args.insert(args.end(), {"--format", "csv"});
  r = run_with(args, files);
  rows = parse_csv(r.out);
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    const std::string& name = rows[0][c];
    // The window's switch losses stand in the budget: only their switching part is not
    // measured.
    const bool not_measured = (name.ends_with("_w") && c > 10 && name != "budget_switches_w") ||
                              name == "switching_frequency_hz" || name == "turn_off_current_a" ||
                              name == "rms_current_a";
    if (not_measured) {
      EXPECT_EQ(rows[1][c], "") << name;
    }
  }
}

// The example read with the default columns (which are not its own): a switching loss of
// some 20 000 % is called out, and --strict fails.
TEST(AnalysisTables, ColumnsThatLookMappedWrong) {
  const std::map<std::string, std::string> files = {{"wave_llc.txt", example("wave_llc.txt")}};
  e2e::Run r = run_with({"wave_llc.txt"}, files);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("rerorev: warning: wave_llc.txt: the columns may be mapped wrong: the "
                       "switching loss is 20837.3 % of the load power; the high-side switch's "
                       "loss (79645.5 W) exceeds the load power (384 W); the drain voltage's mean "
                       "(0.925613 V) lies below the switch node's (200.015 V) (rerorev "
                       "--list-columns wave_llc.txt lists the table's columns; --columns maps "
                       "them)\n"),
            std::string::npos)
      << r.err;
  r = run_with({"--strict", "wave_llc.txt"}, files);
  EXPECT_EQ(r.status, 1);
  r = run_with({"--columns", "vm=2,vdhi=5,id1=3,id2=4", "--strict", "wave_llc.txt"}, files);
  EXPECT_EQ(r.err.find("mapped wrong"), std::string::npos) << r.err;
}

// The bus current: the input power as the trapezoid of vbus·ibus, the efficiency and the
// rest of the loss; a bus current that gives less than the load, or flows back into the
// supply, is called out as a mapping check would. Three rows of 1 µs, a 400 V bus, a 48 V
// 8 A load (384 W); ibus in column 8, vbus in column 9 (or the drain voltage).
TEST(AnalysisTables, BusCurrentGivesTheBudgetAndItsDoubts) {
  auto table = [](double ibus) {
    std::string t = "time vm vdhi id1 id2 vload iload ibus vbus\n";
    for (int k = 0; k < 3; ++k) {
      t += std::to_string(k) + "e-6 " + (k == 1 ? "400" : "0") + " 400 0 0 48 8 " +
           std::to_string(ibus) + " 400\n";
    }
    return t;
  };
  const struct {
    double ibus;
    std::vector<std::string> columns;
    const char* input;       // the text's line
    const char* efficiency;  // the text's line
    const char* doubt;       // empty: no warning
  } cases[] = {
      {1.0, {"--columns", "ibus=8"}, "400.0 W", "96.00 %", ""},
      {1.0, {"--columns", "ibus=8,vbus=9"}, "400.0 W", "96.00 %", ""},
      {0.5,
       {"--columns", "ibus=8"},
       "200.0 W",
       "192.0 %",
       "the input power (200 W) is below the load power (384 W)"},
      {-1.0,
       {"--columns", "ibus=8"},
       "-400.0 W",
       "-96.00 %",
       "the input power is negative (-400 W): ibus must flow from the bus supply into the half "
       "bridge"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.columns;
    args.push_back("t.txt");
    const e2e::Run r = run_with(args, {{"t.txt", table(c.ibus)}});
    SCOPED_TRACE(c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(std::string("  input power             ") + c.input), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(std::string("  efficiency              ") + c.efficiency),
              std::string::npos)
        << r.out;
    if (*c.doubt == '\0') {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, std::string("rerorev: warning: t.txt: the columns may be mapped wrong: ") +
                           c.doubt +
                           " (rerorev --list-columns t.txt lists the table's columns; "
                           "--columns maps them)\n");
    }
  }
}

// --edges: one line per turn-on and turn-off, the same edges in JSON; never written over
// an input, and only with --breakdown.
TEST(AnalysisBreakdown, EdgesInCsvAndJson) {
  const std::map<std::string, std::string> files = {{"input.txt", example("input.txt")},
                                                    {"wave_llc.txt", example("wave_llc.txt")}};
  e2e::Run r = run_with(
      {"-c", "input.txt", "--breakdown", "--edges", "edges.csv", "--format", "json"}, files);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.files_after.count("edges.csv"), 1u);
  const auto rows = parse_csv(r.files_after.at("edges.csv"));
  ASSERT_EQ(rows.size(), 41u);  // 10 turn-ons and 10 turn-offs per switch
  EXPECT_EQ(rows[0], (std::vector<std::string>{"table", "step", "switch", "edge", "time_s",
                                               "voltage_v", "current_a", "energy_j", "verdict",
                                               "terminal_energy_j", "voltage_percent",
                                               "zvs_margin_s", "charge_left_c", "energy_left_j"}));
  const nlohmann::json b = nlohmann::json::parse(r.out)[0]["breakdown"];
  std::size_t line = 1;
  for (const char* side : {"low_side", "high_side"}) {
    const nlohmann::json& edges = b[side]["edges"];
    ASSERT_EQ(edges.size(), 20u) << side;
    for (const nlohmann::json& e : edges) {
      const std::vector<std::string>& row = rows[line++];
      SCOPED_TRACE(row[4]);
      EXPECT_EQ(row[2], side);
      EXPECT_EQ(row[3], e["edge"]);
      EXPECT_EQ(std::stod(row[4]), e["time_s"].get<double>());
      if (e["edge"] == "turn_on") {
        EXPECT_EQ(row[8], "zvs");  // the shipped example switches at zero voltage throughout
        EXPECT_EQ(e["verdict"], "zvs");
        // The voltage when the channel took the current, and how long after the node's
        // arrival; no capacitance given, so nothing is said of what is left in it.
        EXPECT_EQ(std::stod(row[5]), e["voltage_v"].get<double>());
        // At most the on-level (10 %): some take the current as the node arrives there.
        EXPECT_LE(e["voltage_percent"].get<double>(), 10.0 + 1e-6);
        EXPECT_GE(e["zvs_margin_s"].get<double>(), 0.0);
        EXPECT_EQ(row[12], "");
        EXPECT_TRUE(e["energy_left_j"].is_null());
      } else if (!e["current_a"].is_null()) {
        EXPECT_NEAR(std::stod(row[6]), 1.929, 0.002);  // the tank current at each turn-off
      }
    }
  }
  EXPECT_EQ(line, rows.size());
  // Without --edges, JSON lists no edges.
  r = run_with({"-c", "input.txt", "--breakdown", "--format", "json"}, files);
  EXPECT_FALSE(nlohmann::json::parse(r.out)[0]["breakdown"]["low_side"].contains("edges"));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-c", "input.txt", "--breakdown", "--edges", "wave_llc.txt"},
        std::vector<std::string>{"-c", "input.txt", "--breakdown", "--edges", "./input.txt"},
        std::vector<std::string>{"-c", "input.txt", "--breakdown", "--plot", "p.svg", "--edges",
                                 "p.svg"}}) {
    r = run_with(args, files);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "rerorev: the edges file '" + args.back() + "' would replace '" +
                  (args.back() == "p.svg"         ? "p.svg"
                   : args.back() == "./input.txt" ? "input.txt"
                                                  : "wave_llc.txt") +
                  "'");
    EXPECT_EQ(r.files_after.size(), 2u);
  }
  EXPECT_EQ(r.files_after.at("wave_llc.txt"), files.at("wave_llc.txt"));
  r = run_with({"--edges", "e.csv", "wave_llc.txt"}, files);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "rerorev: --edges needs --breakdown");
  EXPECT_EQ(r.files_after.count("e.csv"), 0u);
}

// A sweep: every table is analysed in order; the broken one is named with its line and
// value, and the run fails.
TEST(AnalysisSweep, BrokenTableIsReportedAndTheOthersRun) {
  std::string broken = llc_table(6000);
  std::size_t line_start = 0;
  for (int line = 1; line < 5002; ++line) line_start = broken.find('\n', line_start) + 1;
  const std::size_t third = broken.find(' ', broken.find(' ', line_start) + 1) + 1;
  broken.replace(third, broken.find(' ', third) - third, "n/a");
  const e2e::Run r =
      run_with({"--format", "csv", "a.txt", "bad.txt", "missing.txt", "c.txt"},
               {{"a.txt", llc_table(3000)}, {"bad.txt", broken}, {"c.txt", llc_table(4000)}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "rerorev: bad.txt:5002: value 3 'n/a' is not a number\n"
            "rerorev: missing.txt: No such file or directory\n");
  const auto rows = parse_csv(r.out);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1][0], "a.txt");
  EXPECT_EQ(rows[1][2], "3000");
  EXPECT_EQ(rows[2][0], "bad.txt");
  EXPECT_EQ(rows[2].back(), "bad.txt:5002: value 3 'n/a' is not a number");
  EXPECT_EQ(rows[3].back(), "missing.txt: No such file or directory");
  EXPECT_EQ(rows[4][2], "4000");
  EXPECT_EQ(r.files_after.count("missing.txt"), 0u);
}

TEST(AnalysisTables, ErrorsNameThePlace) {
  struct Case {
    std::vector<std::string> args;
    std::string table;
    std::string err;
  };
  const std::string good = llc_table(2000);
  const Case cases[] = {
      {{"--from", "1"},
       good,
       "rerorev: t.txt: window start 1 lies outside the table's time 0 to 1.999e-05\n"},
      {{"--columns", "vm=Vx"},
       good,
       "rerorev: t.txt: no column named 'Vx' for vm (the heading names: time, vm, vdhi, id1, "
       "id2, vload, iload)\n"},
      {{}, "time vm\n", "rerorev: t.txt: the table holds no rows after its heading\n"},
      {{}, "", "rerorev: t.txt: the file is empty: a table needs a heading line and rows\n"},
      {{"--columns", "iload=9"}, good, "rerorev: t.txt:2: column 9 lies past the row's 7 values\n"},
      {{}, "h\n1 2 3 4 5 6 7\n", "rerorev: t.txt: the table holds one row: a window needs two\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("t.txt");
    const e2e::Run r = run_with(args, {{"t.txt", c.table}});
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(AnalysisTables, WarningsAndStrict) {
  std::string stalled = llc_table(2000);
  // Row 11 repeats row 10's time.
  std::size_t row10 = 0;
  for (int line = 1; line < 11; ++line) row10 = stalled.find('\n', row10) + 1;
  const std::size_t row11 = stalled.find('\n', row10) + 1;
  stalled.replace(row11, stalled.find(' ', row11) - row11,
                  stalled.substr(row10, stalled.find(' ', row10) - row10));
  std::string split = llc_table(2000);
  split[split.find(' ', split.find('\n', 100) + 1)] = '\n';
  struct Case {
    std::string table;
    std::vector<std::string> args;
    std::string warning;
  };
  const Case cases[] = {
      {llc_table(3000, -1.0),
       {},
       "rerorev: warning: t.txt: the low-side switch's summed power is negative"},
      {stalled, {}, "rerorev: warning: t.txt: the time does not increase at row 11"},
      {split, {}, "rerorev: warning: t.txt:"},
      {llc_table(3000),
       {"--rule", "legacy", "--columns", "vdhi=2"},
       "rerorev: warning: t.txt: the high-side drain voltage varies from 0.2 to 399.8 V"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("t.txt");
    e2e::Run r = run_with(args, {{"t.txt", c.table}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.substr(0, c.warning.size()), c.warning) << r.err;
    EXPECT_NE(r.out, "");
    args.insert(args.begin(), "--strict");
    r = run_with(args, {{"t.txt", c.table}});
    EXPECT_EQ(r.status, 1) << c.warning;
    EXPECT_NE(r.err.find("with --strict"), std::string::npos) << r.err;
  }
}

// Past the console run's 89999 rows, with a window end between rows.
TEST(AnalysisTables, MillionRows) {
  const e2e::Run r =
      run_with({"--format", "json", "--to", "0.0099995", "t.txt"}, {{"t.txt", llc_table(1000000)}});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j[0]["rows"], 1000000);
  EXPECT_EQ(j[0]["to"], 0.0099995);
  EXPECT_NEAR(j[0]["load_power_w"].get<double>(), 384.0, 1e-6);
}

// A table large enough for the threads, with rows the threads leave to the sequential
// reader (over two lines, null values, a repeat count, words, a row with more values and a
// short last row): every thread count gives the bytes of one thread, warnings included;
// and so does a bad value's message.
TEST(AnalysisTables, ThreadsGiveTheSameBytes) {
  std::string table = llc_table(160000);  // 9 MB: worth the threads
  for (std::size_t at : {std::size_t{1} << 20, std::size_t{3} << 20, std::size_t{7} << 20}) {
    const std::size_t line = table.find('\n', at) + 1;
    table.insert(line,
                 "1e-3 2 3\n4 5 6 7\n1e-3,,400,,,48,\n2*1e-3 5*400\n1e-3 NaN 400 inf 1 48 8\n"
                 "1e-3 0.2 400 1 1 48 8 9\n");
  }
  table += "1 2 3\n";
  std::string bad = table;
  bad.replace(bad.find("400", std::size_t{5} << 20), 3, "4O0");
  for (const char* threads : {"2", "5", "16"}) {
    for (const std::string* t : {&table, &bad}) {
      const e2e::Run one =
          run_with({"--format", "json", "--threads", "1", "t.txt"}, {{"t.txt", *t}});
      const e2e::Run many =
          run_with({"--format", "json", "--threads", threads, "t.txt"}, {{"t.txt", *t}});
      EXPECT_EQ(many.status, one.status) << threads;
      EXPECT_EQ(many.out, one.out) << threads;
      EXPECT_EQ(many.err, one.err) << threads;
    }
  }
  const e2e::Run one = run_with({"--threads", "1", "t.txt"}, {{"t.txt", bad}});
  EXPECT_NE(one.err.find("value 3 '4O0' is not a number"), std::string::npos) << one.err;
  EXPECT_NE(run_with({"t.txt"}, {{"t.txt", table}}).err.find("fewer than 7 values"),
            std::string::npos);
}

// Each rule's figures and the breakdown's keep their bits on any thread count, the odd
// ones included (chunks that do not divide the rows evenly): the same bytes as one thread.
TEST(AnalysisTables, EveryRuleAndTheBreakdownKeepTheirBitsOnAnyThreadCount) {
  const std::map<std::string, std::string> files = {{"t.txt", llc_table(160000)}};
  const std::vector<std::vector<std::string>> runs = {{}, {"--rule", "legacy"}, {"--breakdown"}};
  for (const std::vector<std::string>& options : runs) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--format", "json", "--threads", "1", "t.txt"});
    const e2e::Run one = run_with(args, files);
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {"2", "3", "8"}) {
      args[args.size() - 2] = threads;
      const e2e::Run many = run_with(args, files);
      SCOPED_TRACE(std::string(threads) + " threads, " +
                   (options.empty() ? "the default rule" : options[0]));
      EXPECT_EQ(many.status, 0);
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
    }
  }
}

}  // namespace
