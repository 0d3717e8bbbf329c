// A switch's datasheet (--device, --zth, --case-temp) through the real binary on the
// shipped example and the shipped illustrative device file: the junction temperature and
// the datasheet's energies beside each switch's breakdown, in text, JSON and CSV; a
// network from a table that equals the file's; the files that cannot be used, each with
// status 2 and a message naming the file and the field or line; the parts missing or
// overridden, said once per table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::run_with;

std::map<std::string, std::string> example_with(std::map<std::string, std::string> more = {}) {
  std::map<std::string, std::string> files = {
      {"input.txt", e2e::read_file(e2e::source_dir() / "examples" / "input.txt")},
      {"wave_llc.txt", e2e::read_file(e2e::source_dir() / "examples" / "wave_llc.txt")},
      {"d.json", e2e::read_file(e2e::source_dir() / "examples" / "example_switch.json")}};
  for (const auto& [name, bytes] : more) files[name] = bytes;
  return files;
}

const std::string kMicro = "\xC2\xB5";
const std::string kDegree = "\xC2\xB0";
const std::string kOhm = "\xCE\xA9";

// The device's output capacitance as a --coss file: the same points.
const char kCossFile[] =
    "V,F\n1,1.46e-10\n2,1.2e-10\n5,8.66e-11\n10,6.53e-11\n25,4.42e-11\n50,3.3e-11\n"
    "100,2.49e-11\n200,1.91e-11\n400,1.5e-11\n650,1.28e-11\n";

// The datasheet's lines of a switch that turns on at zero voltage.
std::string datasheet_lines(const char* turn_off) {
  return "    datasheet turn-on zero-voltage (the datasheet's E_on is a hard turn-on's)\n"
         "    datasheet turn-off 4.000 " +
         kMicro + "J at 1.929 A and 400.0 V (25.00 " + kDegree + "C, 2.500 " + kOhm +
         ", scaled from 400.0 V, past the curve's currents), measured " + turn_off + "\n";
}

// A switch's device lines, after its turn-on voltage line: `ripple` and `mean` its own,
// the turn-off's measured energy (the channel's, below 0 on the example: no ratio).
std::string device_lines(const std::string& network, const char* mean, const char* peak,
                         const char* ripple, const char* turn_off) {
  return "    junction temperature: mean " + std::string(mean) + " " + kDegree + "C, peak " + peak +
         " " + kDegree + "C, ripple " + ripple + " mK (case 80.00 " + kDegree + "C; " + mean + " " +
         kDegree + "C from the mean loss alone)\n      network " + network +
         "\n    conduction from the channel curve at 12 V (25, 100, 175 " + kDegree + "C) at " +
         mean + " " + kDegree + "C, the mean junction temperature after 2 steps\n" +
         datasheet_lines(turn_off) + "    safe operating area d.json switch.soa[1] (10 " + kMicro +
         "s pulse)\n";
}

std::vector<std::string> both_sides(const std::string& network) {
  return {device_lines(network, "80.68", "80.69", "25.93", "-163.9 nJ"),
          device_lines(network, "80.67", "80.69", "26.50", "-165.3 nJ")};
}

// The breakdown's text with `lines[k]` after the k-th switch's turn-on voltage line.
std::string with_lines(const std::string& plain, const std::vector<std::string>& lines) {
  std::string out;
  std::size_t at = 0;
  for (const std::string& side : lines) {
    const std::size_t current = plain.find("    turn-on voltage ", at);
    if (current == std::string::npos) return "(no turn-on voltage line)";
    const std::size_t end = plain.find('\n', current) + 1;
    out += plain.substr(at, end - at) + side;
    at = end;
  }
  return out + plain.substr(at);
}

TEST(DeviceOnTheExample, JunctionTemperatureAndDatasheetBesideEachSwitch) {
  // The device's parts are what the options give: its output capacitance the same curve
  // as a --coss file, its channel none with --rds-on. The text is the plain run's with the
  // device's lines added.
  const std::vector<std::string> args = {"-c", "input.txt", "--breakdown", "--rds-on", "0.0500"};
  std::vector<std::string> plain_args = args;
  plain_args.insert(plain_args.end(), {"--coss", "c.csv"});
  const e2e::Run plain = run_with(plain_args, example_with({{"c.csv", kCossFile}}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> device_args = args;
  device_args.insert(device_args.end(), {"--device", "d.json", "--soa", "soa.csv"});
  const e2e::Run with_rds = run_with(device_args, example_with({{"soa.csv", "1;100\n600;50\n"}}));
  EXPECT_EQ(with_rds.status, 0);
  EXPECT_EQ(with_rds.err, "");  // an option in a part's place is said, not warned of
  std::vector<std::string> added;
  for (const char* turn_off : {"-163.9 nJ", "-165.3 nJ"}) {
    added.push_back(datasheet_lines(turn_off) +
                    "    device d.json: --soa soa.csv in place of its safe operating area; "
                    "--rds-on in place of its channel curve\n");
  }
  EXPECT_EQ(with_rds.out, with_lines(plain.out, added));

  // The done-when run: the junction temperature and the datasheet under each switch.
  const e2e::Run device =
      run_with({"-c", "input.txt", "--breakdown", "--device", "d.json", "--case-temp", "80"},
               example_with());
  EXPECT_EQ(device.status, 0);
  EXPECT_EQ(device.err, "");
  for (const std::string& side :
       both_sides("d.json (4 elements, within 0.0885 % of graph_t_rthjc)")) {
    EXPECT_NE(device.out.find(side), std::string::npos) << side << "\nin\n" << device.out;
  }
  // The same network as a Foster table gives the same temperatures.
  const e2e::Run table = run_with({"-c", "input.txt", "--breakdown", "--device", "d.json", "--zth",
                                   "z.csv", "--case-temp", "80"},
                                  example_with({{"z.csv",
                                                 "R_K_per_W,tau_s\n0.03,8e-6\n"
                                                 "0.12,1.2e-4\n0.3,1.5e-3\n0.4,1.2e-2\n"}}));
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.err, "");
  for (std::string side : both_sides("z.csv (4 elements)")) {
    side += "    device d.json: --zth z.csv in place of its thermal network\n";
    EXPECT_NE(table.out.find(side), std::string::npos) << side << "\nin\n" << table.out;
  }
}

TEST(DeviceOnTheExample, JsonAndCsvCarryTheFigures) {
  const std::vector<std::string> args = {"-c",     "input.txt",   "--breakdown", "--device",
                                         "d.json", "--case-temp", "80"};
  std::vector<std::string> jsonl = args;
  jsonl.insert(jsonl.end(), {"--format", "jsonl"});
  const e2e::Run json = run_with(jsonl, example_with());
  ASSERT_EQ(json.status, 0) << json.err;
  for (const char* key :
       {"\"junction_temp_c\":{\"mean\":80.6", "\"junction_temp_from_mean_loss_c\":80.6",
        "\"case_temp_c\":80.0", "\"datasheet_energy\":{\"turn_on\":\"zero_voltage\",\"turn_off\":{",
        "\"safe_operating_area\":\"d.json switch.soa[1] (10 \xC2\xB5s pulse)\""}) {
    const std::size_t first = json.out.find(key);
    EXPECT_NE(first, std::string::npos) << key;
    EXPECT_NE(json.out.find(key, first + 1), std::string::npos) << key << " (both switches)";
  }
  // A table that fails beside it: its line has as many fields as the heading, too.
  std::vector<std::string> csv = args;
  csv.insert(csv.end(), {"--format", "csv", "wave_llc.txt", "missing.txt"});
  const e2e::Run table = run_with(csv, example_with());
  ASSERT_EQ(table.status, 1) << table.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < table.out.size();) {
    const std::size_t end = table.out.find('\n', at);
    lines.push_back(table.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << table.out;  // the heading, two switches, the missing table
  const auto fields = [](const std::string& line) {
    return std::count(line.begin(), line.end(), ',');
  };
  for (const std::string& line : lines) EXPECT_EQ(fields(line), fields(lines[0])) << line;
  EXPECT_NE(lines[1].find(",low_side,"), std::string::npos);
  EXPECT_NE(lines[1].find(",80.6"), std::string::npos);  // the junction's mean
  const std::string heading = table.out.substr(0, table.out.find('\n') + 1);
  EXPECT_NE(heading.find(",terminal_off_state_w,junction_temp_mean_c,junction_temp_peak_c,"
                         "junction_temp_ripple_k,junction_temp_from_mean_loss_c,case_temp_c,"
                         "turn_on_datasheet_j,turn_on_ratio,turn_off_datasheet_j,turn_off_ratio,"
                         "node_transition_falling_s_mean,"),
            std::string::npos)
      << heading;
  // Without a device the heading is the breakdown's alone, then the table's timing.
  const e2e::Run plain =
      run_with({"-c", "input.txt", "--breakdown", "--format", "csv"}, example_with());
  EXPECT_NE(plain.out.find(",terminal_off_state_w,node_transition_falling_s_mean,"),
            std::string::npos);
  EXPECT_EQ(plain.out.find("junction_temp"), std::string::npos);
}

TEST(DeviceOnTheExample, FilesThatCannotBeUsed) {
  const std::string good = e2e::read_file(e2e::source_dir() / "examples" / "example_switch.json");
  std::string negative = good;
  negative.replace(negative.find("0.12,"), 5, "-0.12,");
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    std::string err;
  } cases[] = {
      {{"--device", "bad.json"},
       {{"bad.json", "{\"switch\": "}},
       "rerorev: bad.json: not a JSON file: parse error at line 1, column 12: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal\n"},
      {{"--device", "list.json"},
       {{"list.json", "[1, 2]\n"}},
       "rerorev: list.json: not a device file: it holds no object 'switch' (a transistor's JSON "
       "file of the open transistor database)\n"},
      {{"--device", "neg.json", "--case-temp", "80"},
       {{"neg.json", negative}},
       "rerorev: neg.json: switch.thermal_foster.r_th_vector[1]: a negative resistance (-0.12)\n"},
      {{"--zth", "z.csv", "--case-temp", "80"},
       {{"z.csv", "R_K_per_W,tau_s\n0.1,1e-4\n0.2\n"}},
       "rerorev: z.csv:3: 1 value: each line holds two numbers, R_K_per_W,tau_s\n"},
      {{"--zth", "z.csv", "--case-temp", "80"},
       {{"z.csv", "0.1,-1e-4\n"}},
       "rerorev: z.csv:1: the time constant '-1e-4' is negative\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-c", "input.txt", "--breakdown"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const e2e::Run r = run_with(args, example_with(c.files));
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // A faulty part the run does not use is no error: the thermal network without
  // --case-temp.
  const e2e::Run unused = run_with({"-c", "input.txt", "--breakdown", "--device", "neg.json"},
                                   example_with({{"neg.json", negative}}));
  EXPECT_EQ(unused.status, 0);
  EXPECT_EQ(unused.err, "");
}

TEST(DeviceOnTheExample, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--device", "d.json", "--case-temp", "80"},
       "--case-temp and --heatsink-temp need --breakdown (the junction temperature follows each "
       "switch's complete cycles)"},
      {{"--breakdown", "--zth", "z.csv"},
       "--zth needs --case-temp (or --heatsink-temp with --rth-cs)"},
      {{"--breakdown", "--case-temp", "80"},
       "--case-temp and --heatsink-temp need a thermal network: --device or --zth"},
      {{"--breakdown", "--device", "d.json", "--heatsink-temp", "60"},
       "--heatsink-temp and --rth-cs go together (the case is the heatsink plus the switch's "
       "loss through --rth-cs)"},
      {{"--breakdown", "--device", "d.json", "--case-temp", "80", "--heatsink-temp", "60",
        "--rth-cs", "0.5"},
       "--case-temp and --heatsink-temp both set the case: give one"},
      {{"--breakdown", "--device", "d.json", "--case-temp", "hot"},
       "--case-temp: 'hot' is not a number"},
      {{"--breakdown", "--device", "low=d.json,mid=x"},
       "--device: 'mid=x' is not low=FILE or high=FILE (or one FILE for both switches)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-c", "input.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const e2e::Run r = run_with(args, example_with());
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, std::string("rerorev: ") + c.message +
                         "\nTry 'rerorev --help' for more information.\n");
  }
}

TEST(DeviceOnTheExample, PartMissingIsAWarningOnlyWhereAskedFor) {
  std::string no_e_off = e2e::read_file(e2e::source_dir() / "examples" / "example_switch.json");
  const std::size_t from = no_e_off.find("\"e_off\"");
  const std::size_t to = no_e_off.find("\"soa\"");
  no_e_off.erase(from, to - from);
  const e2e::Run asked = run_with({"-c", "input.txt", "--breakdown", "--device", "d.json"},
                                  example_with({{"d.json", no_e_off}}));
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(asked.err,
            "rerorev: warning: wave_llc.txt: d.json: the device file gives no turn-off energy "
            "(switch.e_off)\n");
  // Without --breakdown no energy is compared: nothing is missing.
  const e2e::Run not_asked =
      run_with({"-c", "input.txt", "--device", "d.json"}, example_with({{"d.json", no_e_off}}));
  EXPECT_EQ(not_asked.status, 0);
  EXPECT_EQ(not_asked.err, "");
}

}  // namespace
