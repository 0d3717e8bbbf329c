// Channels in several files through the real binary: --join makes the files one table
// (each channel resampled onto the first file's time, names told apart by FILE:NAME), and
// a file with a time column per channel is read the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::run_with;

// The half bridge's six signals at time t: a 1 MHz square switch node on a 400 V bus,
// half-sine switch currents, a 48 V, 8 A load.
double signal(int q, double t) {
  const double phase = std::fmod(t * 1e6 + 10.0, 1.0);
  const double i = 3.0 * std::sin(6.283185307179586 * phase);
  switch (q) {
    case 0:
      return phase < 0.5 ? 0.2 : 399.8;
    case 1:
      return 400.0;
    case 2:
      return phase < 0.5 ? i : 0.01;
    case 3:
      return phase < 0.5 ? 0.01 : -i;
    case 4:
      return 48.0;
    case 5:
      return 8.0;
    case 6:  // the low side's gate: on from 5% to 45% of the period
      return phase > 0.05 && phase < 0.45 ? 12.0 : 0.0;
    default:  // the high side's: from 55% to 95%
      return phase > 0.55 && phase < 0.95 ? 12.0 : 0.0;
  }
}

const char* const kChannels[] = {"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"};
const char* const kUnits[] = {"V", "V", "A", "A", "V", "A", "V", "V"};

// One channel as an oscilloscope saves it: the settings in the first three columns of the
// first rows, time and value in the fourth and fifth, `count` samples from t0.
std::string channel_file(int q, double t0, int count) {
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"Record Length", std::to_string(count)},
      {"Sample Interval", "1.000000e-08"},
      {"Trigger Point", "0"},
      {"Source", kChannels[q]},
      {"Vertical Units", kUnits[q]},
      {"Horizontal Units", "s"}};
  std::string out;
  char line[160];
  for (int k = 0; k < count; ++k) {
    const double t = t0 + k * 1e-8;
    const auto& s = k < static_cast<int>(settings.size()) ? settings[static_cast<std::size_t>(k)]
                                                          : std::pair<std::string, std::string>{};
    std::snprintf(line, sizeof line, "%s,%s,,%.17g,%.17g,\n", s.first.c_str(), s.second.c_str(), t,
                  signal(q, t));
    out += line;
  }
  return out;
}

// The same samples as one table: the six signals, and the two gates when `gates`.
std::string one_table(double t0, int count, bool gates = false) {
  const int channels = gates ? 8 : 6;
  std::string out = "TIME";
  for (int q = 0; q < channels; ++q) out += std::string(",") + kChannels[q];
  out += "\n";
  char value[40];
  for (int k = 0; k < count; ++k) {
    const double t = t0 + k * 1e-8;
    std::snprintf(value, sizeof value, "%.17g", t);
    out += value;
    for (int q = 0; q < channels; ++q) {
      std::snprintf(value, sizeof value, ",%.17g", signal(q, t));
      out += value;
    }
    out += "\n";
  }
  return out;
}

const std::string kByName = "vm=CH1,vdhi=CH2,id1=CH3,id2=CH4,vload=CH5,iload=CH6";

nlohmann::json figures(const e2e::Run& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? nlohmann::json::parse(r.out)[0] : nlohmann::json::object();
}

// Six files of one channel each, sampled on the same instants, give the one table's bits;
// files that start earlier or later are resampled onto the first one's time (the bus and
// the load are constant, so their figures stay exact).
TEST(Join, ChannelFilesMakeOneTable) {
  std::map<std::string, std::string> files = {{"all.csv", one_table(-2e-6, 400)}};
  std::vector<std::string> args = {"--format", "json", "--breakdown", "--columns", kByName};
  const nlohmann::json whole = figures(
      run_with({"--format", "json", "--breakdown", "--columns", kByName, "all.csv"}, files));
  std::vector<std::string> joined = args;
  joined.insert(joined.begin(), "--join");
  for (int q = 0; q < 6; ++q) {
    const std::string name = std::string("ch") + std::to_string(q + 1) + ".csv";
    files[name] = channel_file(q, -2e-6, 400);
    joined.push_back(name);
  }
  const nlohmann::json j = figures(run_with(joined, files));
  EXPECT_EQ(j["table"], "ch1.csv+ch2.csv+ch3.csv+ch4.csv+ch5.csv+ch6.csv");
  for (const char* key : {"rows", "from", "to", "low_side_loss_w", "high_side_loss_w",
                          "load_power_w", "switching_loss_percent"}) {
    EXPECT_EQ(j[key], whole[key]) << key;
  }
  EXPECT_EQ(j["breakdown"], whole["breakdown"]);
  // The bus and the load from files that start 5 ns and 55 ns before the first.
  files["ch2.csv"] = channel_file(1, -2.005e-6, 401);
  files["ch6.csv"] = channel_file(5, -2.055e-6, 410);
  const nlohmann::json shifted = figures(run_with(joined, files));
  EXPECT_EQ(shifted["load_power_w"], whole["load_power_w"]);
  EXPECT_EQ(shifted["high_side_loss_w"], whole["high_side_loss_w"]);
  EXPECT_EQ(shifted["warnings"], whole["warnings"]);
}

// The gates' channels are joined too: the dead times and the turn-off currents are the
// one table's; a gate's column past the joined ones is an error.
TEST(Join, GateChannelsAreJoined) {
  std::map<std::string, std::string> files = {{"all.csv", one_table(-2e-6, 400, true)}};
  const std::vector<std::string> args = {"--format", "json", "--breakdown", "--columns",
                                         kByName + ",vgs1=CH7,vgs2=CH8"};
  std::vector<std::string> whole_args = args;
  whole_args.push_back("all.csv");
  const nlohmann::json whole = figures(run_with(whole_args, files));
  ASSERT_TRUE(whole["breakdown"].contains("dead_time")) << whole;
  std::vector<std::string> joined = args;
  joined.insert(joined.begin(), "--join");
  for (int q = 0; q < 8; ++q) {
    const std::string name = std::string("ch") + std::to_string(q + 1) + ".csv";
    files[name] = channel_file(q, -2e-6, 400);
    joined.push_back(name);
  }
  const nlohmann::json j = figures(run_with(joined, files));
  EXPECT_EQ(j["breakdown"], whole["breakdown"]);
  EXPECT_EQ(j["columns"]["vgs1"], 8);
  joined[5] = kByName + ",vgs1=CH7,vgs2=99";
  const e2e::Run r = run_with(joined, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "rerorev: ch1.csv+ch2.csv+ch3.csv+ch4.csv+ch5.csv+ch6.csv+ch7.csv+ch8.csv: column 99 "
            "for vgs2 lies past the 9 joined columns\n");
}

TEST(Join, MistakesNameTheFile) {
  const std::map<std::string, std::string> files = {
      {"a.csv", channel_file(0, -2e-6, 400)},
      {"b.csv", channel_file(0, -2e-6, 400)},
      {"i.csv", channel_file(2, -2e-6, 400)},
      {"late.csv", channel_file(2, -1e-6, 300)},
      {"t.txt", one_table(-2e-6, 10)},
      {"two.csv", "TIME1,CH1,TIME2,CH3\n0,1,0,2\n1,1,1,2\n"},
      {"head.csv", "TIME,CH3\n"},
  };
  const std::string columns = "vm=CH1,vdhi=none,id1=CH3,id2=none,vload=none,iload=none";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // standard error begins with this
  };
  const Case cases[] = {
      {{"--columns", columns, "a.csv", "b.csv", "i.csv"},
       1,
       "rerorev: a.csv+b.csv+i.csv: 'CH1' for vm is a channel of several files: name it as "
       "a.csv:CH1 or b.csv:CH1\n"},
      {{"--columns", "vm=b.csv:CH1,vdhi=none,id1=CH3,id2=none,vload=none,iload=none", "a.csv",
        "b.csv", "i.csv"},
       0,
       ""},
      {{"--columns", columns, "a.csv", "late.csv"},
       1,
       "rerorev: late.csv: 'CH3' runs from -1e-06 s to "},
      {{"--from", "-1u", "--columns", columns, "a.csv", "late.csv"}, 0, ""},
      {{"--columns", columns, "a.csv", "t.txt"},
       1,
       "rerorev: t.txt: a table in the console run's format: channels are joined from delimited "
       "text and raw files"},
      {{"--columns", columns, "a.csv", "head.csv"},
       1,
       "rerorev: head.csv: a heading and no rows: no channel to join\n"},
      {{"--columns", columns, "two.csv", "a.csv"},
       1,
       "rerorev: two.csv+a.csv: 'CH1' for vm is a channel of several files"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--join");
    const e2e::Run r = run_with(args, files);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// Every file joined is an input: no output may name the second or a later one (nor the
// first), whatever its extension. The run is refused before anything is read or written.
TEST(Join, OutputsNeverReplaceAJoinedFile) {
  std::map<std::string, std::string> files;
  std::vector<std::string> tables;
  for (int q = 0; q < 6; ++q) {
    const std::string name = "c" + std::to_string(q + 1) + ".csv";
    files[name] = channel_file(q, -2e-6, 400);
    tables.push_back(name);
  }
  // The first channel again under a picture's name, where --plot-dir would put the
  // pictures named after c1.csv.
  files["c1.svg"] = files["c1.csv"];
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> tables;  // empty: c1.csv to c6.csv
    std::string err;                  // the first line of standard error
  };
  const std::vector<std::string> with_svg = {"c1.csv", "c1.svg", "c2.csv", "c3.csv",
                                             "c4.csv", "c5.csv", "c6.csv"};
  const Case cases[] = {
      {{"--breakdown", "--edges", "c2.csv"},
       {},
       "rerorev: the edges file 'c2.csv' would replace 'c2.csv'"},
      {{"--breakdown", "--edges", "./c6.csv"},
       {},
       "rerorev: the edges file './c6.csv' would replace 'c6.csv'"},
      {{"--plot", "c1.svg"},
       with_svg,
       "rerorev: the picture 'c1.svg' would replace the input 'c1.svg'"},
      {{"--report", "c1.svg"},
       with_svg,
       "rerorev: --report: 'c1.svg' does not end in .html or .htm (the report is an HTML page)"},
      {{"--plot-dir", "."},
       with_svg,
       "rerorev: the picture './c1.svg' would replace the input 'c1.svg'"},
      {{"--sweep-report", "c1.svg"},
       with_svg,
       "rerorev: the picture 'c1.svg' would replace the input 'c1.svg'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--join", "--columns", "vm=c1.csv:CH1," + kByName.substr(7)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const std::vector<std::string>& named = c.tables.empty() ? tables : c.tables;
    args.insert(args.end(), named.begin(), named.end());
    const e2e::Run r = run_with(args, files);
    EXPECT_EQ(r.status, 2) << c.options[0] << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.files_after == files) << c.options[0];
  }
}

// A smooth current, 1 A ± 0.5 A at 1 MHz: a straight line between samples 10 ns apart
// follows it to about 1e-4.
double smooth(double t) {
  return 1.0 + 0.5 * std::sin(6.283185307179586e6 * t);
}

// A time column per channel: the same table when the time columns agree; resampled onto
// the first, with a warning, where they differ.
TEST(Join, TimeColumnPerChannel) {
  std::string same = "TIME1,CH1,TIME2,CH3\n";
  std::string differ = same;
  std::string single = "TIME,CH1,CH3\n";
  char line[200];
  for (int k = 0; k < 400; ++k) {
    const double t = -2e-6 + k * 1e-8;
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g\n", t, signal(0, t), t, smooth(t));
    same += line;
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g\n", t, signal(0, t), t - 5e-9,
                  smooth(t - 5e-9));
    differ += line;
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g\n", t, signal(0, t), smooth(t));
    single += line;
  }
  const std::map<std::string, std::string> files = {
      {"same.csv", same}, {"differ.csv", differ}, {"single.csv", single}};
  const std::vector<std::string> args = {
      "--format", "json",      "--to",
      "1.9u",     "--columns", "vm=CH1,vdhi=none,id1=CH3,id2=none,vload=none,iload=none"};
  auto with = [&](const char* name) {
    std::vector<std::string> a = args;
    a.push_back(name);
    return run_with(a, files);
  };
  const nlohmann::json one = figures(with("single.csv"));
  e2e::Run r = with("same.csv");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(figures(r)["low_side_loss_w"], one["low_side_loss_w"]);
  r = with("differ.csv");
  EXPECT_EQ(r.err,
            "rerorev: warning: differ.csv: the time column 'TIME2' is not the same as 'TIME1': "
            "its channels are resampled onto the first one\n");
  EXPECT_NEAR(figures(r)["low_side_loss_w"].get<double>(), one["low_side_loss_w"].get<double>(),
              1e-3 * one["low_side_loss_w"].get<double>());
}

}  // namespace
