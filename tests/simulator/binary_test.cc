// The real binary on what ngspice writes from the shipped netlists: the raw file, binary and
// ASCII, gives the figures of the same run's text export to the precision that export
// carries; the breakdown's verdicts come out in JSON; the sweep of both netlists in CSV; a
// loop that appends one transient plot per point into one raw file reads as a sweep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The netlist simulated in a scratch folder, once per test program: its table, its binary
// raw file and (from a copy that writes ASCII) its ASCII raw file.
struct Simulated {
  std::string table, binary_raw, ascii_raw;
};

const Simulated& simulated(const std::string& name) {
  static std::map<std::string, Simulated> done;
  auto found = done.find(name);
  if (found != done.end()) return found->second;
  const fs::path dir =
      fs::temp_directory_path() / ("rerorev-binary-" + name + "-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string netlist = read_bytes(e2e::source_dir() / "examples" / (name + ".cir"));
  std::ofstream(dir / (name + ".cir"), std::ios::binary) << netlist;
  const std::string binary_line = "set filetype=binary";
  netlist.replace(netlist.find(binary_line), binary_line.size(), "set filetype=ascii");
  const std::string raw_name = name + ".raw";
  netlist.replace(netlist.rfind(raw_name), raw_name.size(), name + "-ascii.raw");
  const std::string txt_name = name + ".txt";
  netlist.replace(netlist.rfind(txt_name), txt_name.size(), name + "-ascii.txt");
  std::ofstream(dir / (name + "-ascii.cir"), std::ios::binary) << netlist;
  for (const std::string& input : {name + ".cir", name + "-ascii.cir"}) {
    const std::string command = "cd '" + dir.string() + "' && '" RERO_NGSPICE "' -b '" + input +
                                "' > '" + input + ".log' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  Simulated s{read_bytes(dir / (name + ".txt")), read_bytes(dir / (name + ".raw")),
              read_bytes(dir / (name + "-ascii.raw"))};
  fs::remove_all(dir);
  return done[name] = s;
}

nlohmann::json run_json(std::vector<std::string> args, std::map<std::string, std::string> files) {
  e2e::Setup setup;
  setup.args = std::move(args);
  setup.files = std::move(files);
  const e2e::Run r = e2e::run(setup);
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out.empty() ? "[]" : r.out);
}

TEST(BinaryOnNgspiceFiles, RawFilesGiveTheTextExportsFigures) {
  const Simulated& s = simulated("llc_zvs");
  ASSERT_FALSE(s.table.empty());
  ASSERT_FALSE(s.binary_raw.empty());
  ASSERT_FALSE(s.ascii_raw.empty());
  const std::map<std::string, std::string> files = {
      {"zvs.txt", s.table}, {"zvs.raw", s.binary_raw}, {"zvs-ascii.raw", s.ascii_raw}};
  for (const char* rule : {"legacy", "trapezoid"}) {
    const nlohmann::json j = run_json(
        {"--format", "json", "--rule", rule, "zvs.txt", "zvs.raw", "zvs-ascii.raw"}, files);
    ASSERT_EQ(j.size(), 3u);
    for (std::size_t k = 1; k < 3; ++k) {
      EXPECT_EQ(j[k]["rows"], j[0]["rows"]);
      for (const char* key :
           {"low_side_loss_w", "high_side_loss_w", "load_power_w", "switching_loss_percent"}) {
        const double text = j[0][key].get<double>();
        const double raw = j[k][key].get<double>();
        // The export carries 16 significant digits.
        EXPECT_LE(std::fabs(raw - text), 1e-12 * std::fabs(text))
            << j[k]["table"] << " " << rule << " " << key;
      }
    }
  }
}

TEST(BinaryOnNgspiceFiles, BreakdownVerdictsInJson) {
  const Simulated& zvs = simulated("llc_zvs");
  const Simulated& hard = simulated("llc_hard");
  const nlohmann::json j = run_json({"--format", "json", "--breakdown", "zvs.raw", "hard.raw"},
                                    {{"zvs.raw", zvs.binary_raw}, {"hard.raw", hard.binary_raw}});
  ASSERT_EQ(j.size(), 2u);
  for (const char* side : {"low_side", "high_side"}) {
    const nlohmann::json& z = j[0]["breakdown"][side];
    EXPECT_GT(z["zvs_turn_ons"].get<int>(), 0) << side;
    EXPECT_EQ(z["hard_turn_ons"], 0) << side;
    EXPECT_EQ(z["partial_turn_ons"], 0) << side;
    // The short dead time leaves the node at about 86 % of the bus when the channel takes
    // over: partial, not hard (above 90 %), and never zero-voltage.
    const nlohmann::json& h = j[1]["breakdown"][side];
    EXPECT_GT(h["partial_turn_ons"].get<int>(), 0) << side;
    EXPECT_EQ(h["zvs_turn_ons"], 0) << side;
    EXPECT_GT(h["worst_turn_on_voltage_v"].get<double>(), 100.0) << side;
    for (const nlohmann::json* b : {&z, &h}) {
      for (const char* key : {"cycles", "switching_frequency_hz", "turn_on_w", "turn_off_w",
                              "conduction_w", "reverse_conduction_w", "off_state_w", "total_w",
                              "turn_off_current_a", "turn_on_j", "turn_off_j", "conduction_j"}) {
        EXPECT_TRUE(b->contains(key)) << side << " " << key;
      }
      EXPECT_NEAR((*b)["switching_frequency_hz"].get<double>(), 100e3, 1e3);
    }
  }
}

// A load swept by a foreach/alter loop with appendwrite: one transient plot per point in one
// raw file, read as steps 1 to 3 (the load power 48 V squared over each resistance);
// --raw-plot still picks one plot.
TEST(BinaryOnNgspiceFiles, AppendedPlotsAreASweep) {
  const fs::path dir = fs::temp_directory_path() / ("rerorev-sweep-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "sweep.cir", std::ios::binary)
      << "* a half bridge's terminals with a load swept over three values\n"
         "vsw sw 0 pulse(0 400 0 20n 20n 4.98u 10u)\n"
         "vdr drain 0 dc 400\n"
         "vid1 sw n1 0\nrlow n1 0 1k\n"
         "vid2 drain n2 0\nrhigh n2 sw 2k\n"
         "vout out 0 dc 48\nvil out n3 0\nrload n3 0 4\n"
         ".control\nset filetype=binary\nset appendwrite\nforeach r 4 6 8\n"
         "  alter rload = $r\n  tran 10n 20u\n"
         "  write sweep.raw time v(sw) v(drain) i(vid1) i(vid2) v(out) i(vil)\n"
         "end\nquit 0\n.endc\n.end\n";
  const std::string command =
      "cd '" + dir.string() + "' && '" RERO_NGSPICE "' -b sweep.cir > sweep.log 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string raw = read_bytes(dir / "sweep.raw");
  fs::remove_all(dir);
  ASSERT_FALSE(raw.empty());
  const std::string columns =
      "vm=v(sw),vdhi=v(drain),id1=i(vid1),id2=i(vid2),vload=v(out),iload=i(vil)";
  const nlohmann::json j =
      run_json({"--format", "json", "--columns", columns, "sweep.raw"}, {{"sweep.raw", raw}});
  ASSERT_EQ(j.size(), 3u);
  const double loads[] = {4, 6, 8};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(j[k]["step"], k + 1);
    EXPECT_NEAR(j[k]["load_power_w"].get<double>(), 48.0 * 48.0 / loads[k], 1e-9);
    EXPECT_EQ(j[k]["warnings"].size(), 0u) << j[k]["warnings"];
  }
  const nlohmann::json one =
      run_json({"--format", "json", "--raw-plot", "2", "--columns", columns, "sweep.raw"},
               {{"sweep.raw", raw}});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(one[0].contains("step"));
  EXPECT_NEAR(one[0]["load_power_w"].get<double>(), 384.0, 1e-9);

  // A sweep file picks the plots by their numbers and gives each its load.
  const nlohmann::json swept = run_json(
      {"--format", "json", "--columns", columns, "--sweep", "sweep.csv"},
      {{"sweep.raw", raw}, {"sweep.csv", "table,step,rload\nsweep.raw,3,8\nsweep.raw,1,4\n"}});
  ASSERT_EQ(swept.size(), 2u);
  EXPECT_EQ(swept[0]["step"], 3);
  EXPECT_EQ(swept[0]["parameters"]["rload"], 8);
  EXPECT_NEAR(swept[0]["load_power_w"].get<double>(), 288.0, 1e-9);
  EXPECT_EQ(swept[1]["step"], 1);
  EXPECT_NEAR(swept[1]["load_power_w"].get<double>(), 576.0, 1e-9);
}

}  // namespace
