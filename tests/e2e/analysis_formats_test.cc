// The analysis mode on the files simulators and oscilloscopes write, through the real binary:
// delimited text with a preamble and decimal commas, raw files of both simulators (LTspice's
// built from its published layout: it is not available here), a stepped run, --list-columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/raw_builder.h"
#include "harness.h"
#include "model/synthetic_bridge.h"

namespace {

namespace rb = rerorev::raw_builder;

using e2e::run_with;

// Points of a switching half bridge, with noise: time, V(sw), V(drain), I(low), I(high),
// V(out), I(load); 200 points a period, edges of 10 points.
std::vector<std::vector<double>> points(int count) {
  rerorev::synthetic::HalfBridge bridge;
  bridge.step = 5e-8;
  bridge.dead_time = 5e-7;
  rerorev::synthetic::HalfBridgeRows rows(bridge);
  std::vector<std::vector<double>> p;
  for (int k = 0; k < count; ++k) {
    const auto row = rows.next();
    p.emplace_back(row.begin(), row.end());
  }
  return p;
}

const std::vector<std::pair<std::string, std::string>> kVariables = rb::half_bridge_variables();

std::string text_table(const std::vector<std::vector<double>>& p) {
  std::string t = "time V(sw) V(drain) I(Vlow) I(Vhigh) V(out) I(Rload)\n";
  for (const auto& row : p) {
    for (std::size_t v = 0; v < row.size(); ++v) t += (v ? " " : "") + rb::text_value(row[v]);
    t += "\n";
  }
  return t;
}

nlohmann::json figures(const e2e::Run& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out.empty() ? "[]" : r.out);
}

void expect_same_figures(const nlohmann::json& a, const nlohmann::json& b, double tolerance,
                         const std::string& what) {
  for (const char* key :
       {"low_side_loss_w", "high_side_loss_w", "load_power_w", "switching_loss_percent"}) {
    const double x = a[key].get<double>();
    const double y = b[key].get<double>();
    EXPECT_LE(std::fabs(x - y), tolerance * std::fabs(y)) << what << " " << key;
  }
}

// The same waveforms as a text table, a semicolon export with decimal commas and a preamble,
// an ngspice raw file (binary and ASCII) and an LTspice raw file (8-byte values) give the
// same figures; columns are chosen by trace name in each.
TEST(AnalysisFormats, EveryFormatGivesTheSameFigures) {
  const auto p = points(2000);
  std::string semicolons =
      "Model;SIM-1\nDate;2026-12-30\n\n\"Time (s)\";\"V(sw)\";\"V(drain)\";"
      "\"I(Vlow)\";\"I(Vhigh)\";\"V(out)\";\"I(Rload)\"\n";
  for (const auto& row : p) {
    for (std::size_t v = 0; v < row.size(); ++v) {
      std::string value = rb::text_value(row[v]);
      value[value.find('.')] = ',';
      semicolons += (v ? ";" : "") + value;
    }
    semicolons += "\n";
  }
  rb::Plot plot;
  plot.variables = kVariables;
  plot.points = p;
  rb::Plot ascii = plot;
  ascii.binary = false;
  rb::Plot lt = plot;
  lt.flags = "real forward double";
  const std::map<std::string, std::string> files = {{"t.txt", text_table(p)},
                                                    {"s.csv", semicolons},
                                                    {"b.raw", rb::ngspice(plot)},
                                                    {"a.raw", rb::ngspice(ascii)},
                                                    {"lt.raw", rb::ltspice(lt)}};
  const std::vector<std::string> by_name = {
      "--format",  "json",
      "--rule",    "trapezoid",
      "--columns", "vm=V(sw),vdhi=v(drain),id1=I(Vlow),id2=I(Vhigh),vload=V(out),iload=I(Rload)"};
  const nlohmann::json text =
      figures(run_with({"--format", "json", "--rule", "trapezoid", "t.txt"}, files))[0];
  for (const char* name : {"b.raw", "a.raw", "lt.raw"}) {
    std::vector<std::string> args = by_name;
    args.push_back(name);
    const nlohmann::json j = figures(run_with(args, files));
    ASSERT_EQ(j.size(), 1u) << name;
    EXPECT_EQ(j[0]["rows"], 2000) << name;
    // The text carries 16 digits: the figures agree to about that.
    expect_same_figures(j[0], text, 1e-12, name);
  }
  std::vector<std::string> args = by_name;
  args[5] =
      "vm='V(sw)',vdhi='V(drain)',id1='I(Vlow)',id2='I(Vhigh)',vload='V(out)',iload="
      "'I(Rload)'";
  args.push_back("s.csv");
  const nlohmann::json csv = figures(run_with(args, files));
  ASSERT_EQ(csv.size(), 1u);
  expect_same_figures(csv[0], text, 1e-12, "s.csv");
}

// A stepped LTspice run gives one result per step, each with its number; 4-byte traces and a
// compressed point (its time written negative) are read as the layout says.
TEST(AnalysisFormats, SteppedRunGivesOneResultPerStep) {
  rb::Plot plot;
  plot.variables = kVariables;
  plot.flags = "real forward stepped";
  auto first = points(1000);
  auto second = points(1000);
  for (auto& row : second) row[3] *= 2.0;  // the second step's low side carries more current
  first[500][0] = -first[500][0];          // a compressed point
  plot.points = first;
  plot.points.insert(plot.points.end(), second.begin(), second.end());
  const e2e::Run r = run_with({"--format", "csv", "--columns", "vdhi=3,id1=4,id2=5", "st.raw"},
                              {{"st.raw", rb::ltspice(plot)}});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos;
       at = next + 1) {
    lines.push_back(r.out.substr(at, next - at));
  }
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[1].rfind("st.raw,1,1000,", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("st.raw,2,1000,", 0), 0u) << lines[2];
}

TEST(AnalysisFormats, ListColumnsAndBadFiles) {
  rb::Plot plot;
  plot.variables = kVariables;
  plot.points = points(10);
  std::string truncated = rb::ngspice(plot);
  truncated.resize(truncated.size() - 20);
  const std::map<std::string, std::string> files = {
      {"b.raw", rb::ngspice(plot)},
      {"cut.raw", truncated},
      {"t.txt", "time vm vdhi\n1 2 3\n"},
      {"w.txt", "t[us] vm vdhi id1 id2 vload iload\n1 2 3 4 5 6 7\n"},
      // A simulator's vector of two nodes keeps its comma; a heading's escape sequence is
      // shown, never sent to the terminal.
      {"wr.txt", "time v(gi_hi,sw) \x1b[2Jvm\n0 1 2\n1 1 2\n"}};
  e2e::Run r = run_with({"--list-columns", "b.raw", "t.txt", "w.txt", "wr.txt"}, files);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "b.raw (ngspice-raw)\n  1\ttime\ts\n  2\tV(sw)\tV\n  3\tV(drain)\tV\n"
            "  4\tI(Vlow)\tA\n  5\tI(Vhigh)\tA\n  6\tV(out)\tV\n  7\tI(Rload)\tA\n"
            "t.txt (delimited)\n  1\ttime\n  2\tvm\n  3\tvdhi\n"
            "w.txt (text)\n  1\tt[us]\tus\n  2\tvm\n  3\tvdhi\n  4\tid1\n  5\tid2\n"
            "  6\tvload\n  7\tiload\n"
            "wr.txt (delimited)\n  1\ttime\n  2\tv(gi_hi,sw)\n  3\t\\x1b[2Jvm\n");
  r = run_with({"cut.raw"}, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("rerorev: cut.raw: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
  r = run_with({"--columns", "iload=9", "b.raw"}, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rerorev: b.raw: column 9 for iload lies past the file's 7 traces\n");
  r = run_with({"--input-format", "spreadsheet", "b.raw"}, files);
  EXPECT_EQ(r.status, 2);
}

}  // namespace
