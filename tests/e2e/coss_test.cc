// The output capacitance (--coss) through the real binary on the shipped example: the
// phases become the channel's, the terminals' split and the totals stay, and every
// mistake in the value or the file is a usage error naming its place, before any table.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::run_with;

std::map<std::string, std::string> example_with(const std::string& coss) {
  return e2e::shipped_example({{"coss.csv", coss}});
}

const char kCurve[] = "Vds (V),Coss (pF)\n1,1500\n25,400\n100,150\n400,60\n";

nlohmann::json breakdown_of(const e2e::Run& r) {
  return nlohmann::json::parse(r.out)[0]["breakdown"];
}

// With a constant 150 pF the turn-on gains the stored energy between the levels,
// C / 2 * (off-level^2 - on-level^2), and the turn-off loses it; the terminals' figures are
// the run's without the capacitance, and so are the losses.
TEST(Coss, ChannelBesideTheTerminals) {
  const std::vector<std::string> json = {"-c", "input.txt", "--breakdown", "--format", "json"};
  const e2e::Run plain = run_with(json, example_with(kCurve));
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> args = json;
  args.insert(args.end(), {"--coss", "150pF"});
  const e2e::Run with = run_with(args, example_with(kCurve));
  ASSERT_EQ(with.status, 0) << with.err;
  const nlohmann::json a = breakdown_of(plain), b = breakdown_of(with);
  const double on = b["on_level_v"], off = b["off_level_v"];
  const double stored = 75e-12 * (off * off - on * on);
  for (const char* side : {"low_side", "high_side"}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(a[side]["channel"], false);
    EXPECT_EQ(b[side]["channel"], true);
    EXPECT_EQ(b[side]["total_w"], a[side]["total_w"]);
    EXPECT_EQ(b[side]["terminal_turn_on_j"], a[side]["turn_on_j"]);
    EXPECT_EQ(b[side]["terminal_turn_off_w"], a[side]["turn_off_w"]);
    EXPECT_NEAR(b[side]["turn_on_j"]["mean"].get<double>(),
                a[side]["turn_on_j"]["mean"].get<double>() + stored, 1e-15);
    EXPECT_NEAR(b[side]["turn_off_j"]["mean"].get<double>(),
                a[side]["turn_off_j"]["mean"].get<double>() - stored, 1e-15);
  }
  EXPECT_EQ(nlohmann::json::parse(with.out)[0]["low_side_loss_w"],
            nlohmann::json::parse(plain.out)[0]["low_side_loss_w"]);

  // In text the terminals' line; a curve for one switch and a value for the other.
  const e2e::Run text = run_with(
      {"-c", "input.txt", "--breakdown", "--coss", "low=coss.csv,high=150p"}, example_with(kCurve));
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("\n    at the terminals, per cycle: turn-on -1.264 nJ, "),
            std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find("the split is at the terminals"), std::string::npos);

  // The report names the capacitances among its settings and lists the terminals' split.
  const e2e::Run report = run_with(
      {"-c", "input.txt", "--breakdown", "--coss", "low=coss.csv,high=150p", "--report", "r.html"},
      example_with(kCurve));
  ASSERT_EQ(report.status, 0) << report.err;
  ASSERT_EQ(report.files_after.count("r.html"), 1u);
  const std::string& page = report.files_after.at("r.html");
  EXPECT_NE(page.find("low side coss.csv: 4 points from 1 V to 400 V, high side 150p"),
            std::string::npos);
  EXPECT_NE(page.find("turn-on at the terminals"), std::string::npos);
}

// One curve for both switches is read once: through a named pipe too.
TEST(Coss, OneFileForBothIsReadOnce) {
  if (e2e::runs_through_wine()) return;  // a POSIX file kind
  const std::vector<std::string> args = {"-c",   "input.txt", "--breakdown", "--format",
                                         "json", "--coss",    "coss.csv"};
  const e2e::Run plain = run_with(args, example_with(kCurve));
  ASSERT_EQ(plain.status, 0) << plain.err;
  e2e::Setup setup;
  setup.args = args;
  setup.files = example_with("");
  setup.files.erase("coss.csv");
  setup.fifos = {"coss.csv"};
  setup.seconds = 20;
  e2e::Running fed(setup);
  EXPECT_TRUE(fed.feed_fifo("coss.csv", kCurve, 10));
  const e2e::Run piped = fed.finish();
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, plain.out);
}

TEST(Coss, MistakesAreUsageErrorsNamingTheirPlace) {
  const char* const kTry = "\nTry 'rerorev --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string err;
  };
  const Case cases[] = {
      {{"--coss", "coss.csv"},
       "V,pF\n1,1500\n100,-150\n",
       "rerorev: coss.csv:3: the capacitance '-150' is not above 0 (the curve is read on "
       "log-log axes)\n"},
      {{"--coss", "coss.csv"},
       "V,pF\n1,1500\n100,150\n50,200\n",
       "rerorev: coss.csv:4: the voltage '50' is not above '100' on line 3: the points go from "
       "the lowest voltage up\n"},
      {{"--coss", "low=150p,high=none.csv"}, "", "rerorev: none.csv: No such file or directory\n"},
      {{"--coss", "-150p"},
       "",
       "rerorev: --coss: the capacitance '-150p' is not a value of 0 F or more\n"},
      {{"--coss", "150"},
       "",
       "rerorev: --coss: the capacitance '150' reads as farads: write its unit (150p or "
       "150pF)\n"},
      {{"--coss", "low=150pf,high=1n"},
       "",
       "rerorev: --coss: '150pf' is neither a low side's capacitance (150p, 150pF, 1.5e-10) "
       "nor a file\n"},
      {{"--coss", "150pV"},
       "",
       "rerorev: --coss: '150pV' is neither a capacitance (150p, 150pF, 1.5e-10) nor a file\n"},
      {{"--coss", "nan"},
       "",
       "rerorev: --coss: 'nan' is neither a capacitance (150p, 150pF, 1.5e-10) nor a file\n"},
      {{"--coss", "low=1n,high=1e400"},
       "",
       "rerorev: --coss: the high side's capacitance '1e400' is out of range\n"},
      {{"--coss", "low=150p"},
       "",
       "rerorev: --coss: the high side has no capacitance: name both switches "
       "(low=\xE2\x80\xA6,high=\xE2\x80\xA6)" +
           std::string(kTry)},
      {{"--coss", "low=1n,low=2n,high=1n"},
       "",
       "rerorev: --coss: the low side is named twice" + std::string(kTry)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--breakdown", "gone.txt"};
    args.insert(args.begin(), c.args.begin(), c.args.end());
    const e2e::Run r = run_with(args, {{"coss.csv", c.file}});
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  const e2e::Run alone = run_with({"--coss", "150p", "gone.txt"}, {});
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err, "rerorev: --coss needs --breakdown" + std::string(kTry));
}

}  // namespace
