// A safe operating area (--soa) through the real binary on the shipped example: the
// warning for each switch whose rows leave it (an error with --strict), silence for a
// generous one, a bad file's message before any table is read, the file read from a
// named pipe, and the limit drawn on the switching trajectory of the plot and the report.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::run_with;

std::map<std::string, std::string> example_with(const std::string& soa) {
  return e2e::shipped_example({{"soa.csv", soa}});
}

// 10 A up to 1 V, 0.5 A at 100 V: the example's turn-offs (about 1.9 A at 25 V) cross it.
const char kTight[] = "Vds,Id\nV,A\n1,10\n100,0.5\n600,0.2\n";
const char kGenerous[] = "1;100\n600;50\n";

const char kTightWarnings[] =
    "rerorev: warning: wave_llc.txt: low side: 30 rows lie outside the safe operating area of "
    "soa.csv, the first at 100 \xC2\xB5s (25 V, 1.93 A against a limit of 1.23 A), the worst "
    "at 160 \xC2\xB5s (25 V, 1.93 A against a limit of 1.23 A)\n"
    "rerorev: warning: wave_llc.txt: high side: 30 rows lie outside the safe operating area of "
    "soa.csv, the first at 105 \xC2\xB5s (25 V, 1.93 A against a limit of 1.23 A), the worst "
    "at 175 \xC2\xB5s (25 V, 1.93 A against a limit of 1.23 A)\n";

TEST(Soa, WarnsForEachSwitchOutsideIt) {
  const e2e::Run plain = run_with({"-c", "input.txt"}, example_with(kTight));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const e2e::Run tight = run_with({"-c", "input.txt", "--soa", "soa.csv"}, example_with(kTight));
  EXPECT_EQ(tight.status, 0);
  EXPECT_EQ(tight.out, plain.out);  // the figures stand
  EXPECT_EQ(tight.err, kTightWarnings);
  const e2e::Run strict =
      run_with({"-c", "input.txt", "--soa", "soa.csv", "--strict"}, example_with(kTight));
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err,
            std::string(kTightWarnings) + "rerorev: wave_llc.txt: 2 warnings with --strict\n");
  const e2e::Run generous =
      run_with({"-c", "input.txt", "--soa", "soa.csv", "--strict"}, example_with(kGenerous));
  EXPECT_EQ(generous.status, 0);
  EXPECT_EQ(generous.err, "");
  EXPECT_EQ(generous.out, plain.out);

  // Past the area's last voltage nothing is safe: the off state's leakage at 401 V.
  const e2e::Run past = run_with({"-c", "input.txt", "--to", "100.2u", "--soa", "soa.csv"},
                                 example_with("1,10\n100,1\n400,0.0005\n"));
  EXPECT_EQ(past.status, 0);
  const std::string micro = "\xC2\xB5";
  EXPECT_EQ(past.err,
            "rerorev: warning: wave_llc.txt: low side: 3 rows lie outside the safe "
            "operating area of soa.csv, the first at 100.15 " +
                micro + "s (401 V, 926 " + micro +
                "A above the area's last voltage, 400 V), the worst at 100.15 " + micro +
                "s (401 V, 926 " + micro + "A above the area's last voltage, 400 V)\n");

  // The file through a named pipe: read once, the same warnings.
  if (e2e::runs_through_wine()) return;  // a POSIX file kind
  e2e::Setup setup;
  setup.args = {"-c", "input.txt", "--soa", "soa.csv"};
  setup.files = example_with("");
  setup.files.erase("soa.csv");
  setup.fifos = {"soa.csv"};
  setup.seconds = 20;
  e2e::Running fed(setup);
  EXPECT_TRUE(fed.feed_fifo("soa.csv", kTight, 10));
  const e2e::Run piped = fed.finish();
  EXPECT_EQ(piped.err, kTightWarnings);
  EXPECT_EQ(piped.status, 0);
}

// A bad file is an input that failed: its message and status 1, before any table is read
// (the missing table is never named). A file that a picture or the edges would replace
// is refused as a usage error.
TEST(Soa, BadFileStopsTheRunFirst) {
  struct Case {
    std::string soa;
    const char* err;
  };
  const Case cases[] = {
      {"V,A\n10,2\n",
       "rerorev: soa.csv: the file holds one point: a safe operating area needs at least two "
       "lines of a voltage and a current\n"},
      {"1,10\n100,1,0.5\n",
       "rerorev: soa.csv:2: a third column ('0.5'): each line holds two, a voltage and a "
       "current\n"},
      {"1,10\n100,1 A\n", "rerorev: soa.csv:2: '1 A' is not a number\n"},
      {"100,1\n10,10\n",
       "rerorev: soa.csv:2: the voltage '10' is not above '100' on line 1: the points go from "
       "the lowest voltage up\n"},
  };
  for (const Case& c : cases) {
    const e2e::Run r = run_with({"--soa", "soa.csv", "gone.txt"}, {{"soa.csv", c.soa}});
    EXPECT_EQ(r.status, 1) << c.soa;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  const e2e::Run missing = run_with({"--soa", "none.csv", "gone.txt"}, {});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "rerorev: none.csv: No such file or directory\n");
  const e2e::Run unnamed = run_with({"--soa", "", "t.txt"}, {});
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_EQ(unnamed.err.substr(0, unnamed.err.find('\n')), "rerorev: --soa: no file named");
  const e2e::Run over =
      run_with({"-c", "input.txt", "--breakdown", "--soa", "soa.csv", "--edges", "soa.csv"},
               example_with(kTight));
  EXPECT_EQ(over.status, 2);
  EXPECT_EQ(over.err.substr(0, over.err.find('\n')),
            "rerorev: the edges file 'soa.csv' would replace 'soa.csv'");
  const e2e::Run picture =
      run_with({"-c", "input.txt", "--soa", "soa.svg", "--plot", "soa.svg"},
               {{"soa.svg", kTight}, {"input.txt", example_with("")["input.txt"]}});
  EXPECT_EQ(picture.status, 2);
  EXPECT_EQ(picture.err.substr(0, picture.err.find('\n')),
            "rerorev: the picture 'soa.svg' would replace the input 'soa.svg'");
  EXPECT_EQ(picture.files_after.at("soa.svg"), kTight);
}

// The limit on the switching trajectory, the rows outside it noted, and the file among the
// report's settings.
TEST(Soa, LimitIsDrawnOnTheTrajectory) {
  const e2e::Run r = run_with({"-c", "input.txt", "--breakdown", "--soa", "soa.csv", "--plot",
                               "p.svg", "--report", "r.html"},
                              example_with(kTight));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& svg = r.files_after.at("p.svg");
  const std::string& html = r.files_after.at("r.html");
  for (const std::string* picture : {&svg, &html}) {
    EXPECT_NE(picture->find("Switching trajectory"), std::string::npos);
    EXPECT_NE(picture->find("SOA limit (soa.csv)"), std::string::npos);
    EXPECT_NE(picture->find("stroke-dasharray=\"7 4\""), std::string::npos);
    EXPECT_NE(picture->find("rows of the plotted span lie outside the limit"), std::string::npos);
    EXPECT_NE(picture->find("id=\"traj-low-outside\""), std::string::npos);
  }
  EXPECT_NE(html.find("soa.csv: 3 points from 1 V to 600 V"), std::string::npos);
  const e2e::Run generous =
      run_with({"-c", "input.txt", "--breakdown", "--soa", "soa.csv", "--plot", "p.svg"},
               example_with(kGenerous));
  ASSERT_EQ(generous.status, 0) << generous.err;
  EXPECT_EQ(generous.files_after.at("p.svg").find("outside the limit"), std::string::npos);
}

}  // namespace
