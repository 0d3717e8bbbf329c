// Files as bench instruments export them, through the real binary: units rows, units inside
// the heading's names, the time given by a start and an increment, the settings beside the
// data, preambles and segment headers. Each fixture is the start of such an export, cut
// down to a few rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::run_with;

// Every quantity on column 2: enough to place the window and read the values; the
// figures themselves are checked where a fixture has a voltage and a current.
const char kAllOnTwo[] = "vm=2,vdhi=2,id1=2,id2=2,vload=2,iload=2";

struct Layout {
  const char* what;
  std::string file;     // written as f.csv
  std::string listing;  // --list-columns after its first line
  double from, to;      // the window, in seconds
  int rows;
};

// Each layout lists its channels by name and unit, and gives its time in seconds.
TEST(InstrumentFiles, LayoutsListTheirChannelsAndTimeInSeconds) {
  const Layout layouts[] = {
      {"settings beside the data, no heading, trailing commas",
       "Record Length,4.000000e+00,,  -0.000002000000,  1.20000,\n"
       "Sample Interval,1.000000e-06,,  -00.000001000000,  1.40000,\n"
       "Trigger Point,2.000000e+00,,  00.000000000000,  1.60000,\n"
       ",,,  00.000001000000,  1.80000,\n"
       "Source,CH2,,  00.000002000000,  2.00000,\n"
       "Vertical Units,A,,  00.000003000000,  2.20000,\n"
       "Horizontal Units,s,,  00.000004000000,  2.40000,\n"
       "Probe Atten,1.000000e+01,,  00.000005000000,  2.60000,\n",
       "  1\tTIME\ts\n  2\tCH2\tA\n", -2e-6, 5e-6, 8},
      {"a start and an increment, sample numbers",
       "X,CH1,Start,Increment,\nSequence,Volt,-6.000000e-03,2.000000e-06,\n0,2.40e-01,\n"
       "1,2.50e-01,\n2,2.60e-01,\n",
       "  1\tX\ts\n  2\tCH1\tVolt\n", -6e-3, std::fma(2.0, 2e-6, -6e-3), 3},
      {"a sample interval in the preamble, sample numbers",
       "Time interval: 0.08uS\nNo.,CH1\n0,1.5\n1,1.6\n2,1.7\n", "  1\tNo.\ts\n  2\tCH1\n", 0,
       2 * 8e-8, 3},
      {"a sample interval, a heading that names the channels alone",
       "Time interval: 0.08uS\r\nCH1\r\n0,1.5\r\n1,1.6\r\n", "  1\ttime\ts\n  2\tCH1\n", 0, 8e-8,
       2},
      {"Xinc and Xorg in the preamble", "Xorg,-1e-6\nXinc,2e-9\nIndex,CH1\n0,0.1\n1,0.2\n",
       "  1\tIndex\ts\n  2\tCH1\n", -1e-6, std::fma(1.0, 2e-9, -1e-6), 2},
      {"a sample interval with its unit apart, semicolons",
       "Sample interval;4 ns\nn;V1\n0;1\n1;2\n", "  1\tn\ts\n  2\tV1\n", 0, 4e-9, 2},
      {"a key/value preamble, then TIME,CH1,CH2",
       "Model,DSO1204\nFirmware,1.02\nSample Rate,1.0E+09\nTIME,CH1,CH2\n-1.0E-09,0.5,0.1\n"
       "0.0E+00,0.6,0.2\n1.0E-09,0.7,0.3\n",
       "  1\tTIME\n  2\tCH1\n  3\tCH2\n", -1e-9, 1e-9, 3},
      {"a key/value preamble, then Second,Value",
       "Record Length,3\nSample Interval,1e-9\nSecond,Value\n-1e-9,0.5\n0,0.6\n1e-9,0.7\n",
       "  1\tSecond\n  2\tValue\n", -1e-9, 1e-9, 3},
      {"names in one row, units in the next",
       "x-axis,1,2\nsecond,Volt,Volt\n-1e-6,0.1,0.2\n0,0.3,0.4\n",
       "  1\tx-axis\tsecond\n  2\t1\tVolt\n  3\t2\tVolt\n", -1e-6, 0, 2},
      {"units inside the names", "Time(s),CH1(V),CH2(A)\n0,1,2\n1e-6,1,2\n",
       "  1\tTime(s)\ts\n  2\tCH1(V)\tV\n  3\tCH2(A)\tA\n", 0, 1e-6, 2},
      {"a segment header",
       "LECROYWR104Xi,12345,Waveform\nSegments,1,SegmentSize,3\n"
       "Segment,TrigTime,TimeSinceSegment1\n#1,30-Dec-2026 10:00:00,0\nTime,Ampl\n"
       "-1e-9,0.5\n0,0.6\n1e-9,0.7\n",
       "  1\tTime\n  2\tAmpl\n", -1e-9, 1e-9, 3},
      {"a units row in brackets after a blank line",
       "Time,Channel A\n(us),(mV)\n\n-5.0,100\n0.0,200\n5.0,300\n",
       "  1\tTime\tus\n  2\tChannel A\tmV\n", -5e-6, 5e-6, 3},
      {"microseconds in the heading, semicolons and decimal commas",
       "Time (us);Voltage (mV)\n-10,0;1,5\n10,0;2,5\n",
       "  1\tTime (us)\tus\n  2\tVoltage (mV)\tmV\n", -1e-5, 1e-5, 2},
      {"milliseconds in brackets, tabs", "TIME[ms]\tCH1[V]\n0\t1\n0.5\t2\n",
       "  1\tTIME[ms]\tms\n  2\tCH1[V]\tV\n", 0, 5e-4, 2},
      {"a unit after a slash, the micro sign", "t/\xC2\xB5s,u/kV\n1,0.4\n2,0.4\n",
       "  1\tt/\xC2\xB5s\t\xC2\xB5s\n  2\tu/kV\tkV\n", 1e-6, 2e-6, 2},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    const std::map<std::string, std::string> files = {{"f.csv", l.file}};
    e2e::Run r = run_with({"--list-columns", "f.csv"}, files);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "f.csv (delimited)\n" + l.listing);
    r = run_with({"--format", "json", "--columns", kAllOnTwo, "f.csv"}, files);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out)[0];
    EXPECT_EQ(j["from"].get<double>(), l.from);
    EXPECT_EQ(j["to"].get<double>(), l.to);
    EXPECT_EQ(j["rows"], l.rows);
  }
}

// The units apply to the values: a voltage in mV and a current in mA give watts, a time in
// µs gives seconds in every message and figure, and --from is read in seconds.
TEST(InstrumentFiles, UnitsScaleTheValues) {
  const std::string table =
      "Time (us),Voltage (mV),Current (mA)\n-10,2000,3000\n0,2000,3000\n10,2000,3000\n";
  const std::map<std::string, std::string> files = {{"u.csv", table}};
  const std::vector<std::string> columns = {"--columns", "vm=2,vdhi=2,id1=3,id2=3,vload=2,iload=3"};
  std::vector<std::string> args = columns;
  args.push_back("u.csv");
  e2e::Run r = run_with(args, files);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "u.csv\n  3 rows; window -10 \u00b5s to 10 \u00b5s; rule trapezoid\n"
            "  low-side switch loss    6.000 W\n  high-side switch loss   0 W\n"
            "  load power              6.000 W\n"
            "  switching loss          100.0 % (both switches' losses of the load power)\n"
            "  input power             not measured (no bus current, ibus)\n"
            "  efficiency              not measured\n"
            "  switching frequency     not measured (fewer than two rising edges of the switch "
            "node)\n"
            "  ripple             mean  peak-to-peak  RMS\n"
            "    load voltage  2.000 V           0 V  0 V\n"
            "    load current  3.000 A           0 A  0 A\n");
  // The same names without their units choose the same columns.
  r = run_with({"--format", "json", "--from", "-5u", "--columns",
                "vm=Voltage,vdhi=voltage,id1=Current,id2=3,vload=2,iload=Current", "u.csv"},
               files);
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out)[0];
  EXPECT_EQ(j["from"].get<double>(), -5e-6);
  EXPECT_DOUBLE_EQ(j["duration_s"].get<double>(), 1.5e-5);
  EXPECT_DOUBLE_EQ(j["load_energy_j"].get<double>(), 6 * 1.5e-5);
}

// --time-unit forces the time's unit over the table's (or where it gives none).
TEST(InstrumentFiles, TimeUnitOption) {
  const std::map<std::string, std::string> files = {{"bare.csv", "t,v,i\n0,1,1\n2,1,1\n"},
                                                    {"us.csv", "t (us),v,i\n0,1,1\n2,1,1\n"}};
  struct Case {
    std::vector<std::string> args;
    int status;
    double to;
    std::string err;
  };
  const Case cases[] = {
      {{"--time-unit", "ns", "bare.csv"}, 0, 2e-9, ""},
      {{"--time-unit", "ms", "us.csv"}, 0, 2e-3, ""},
      {{"--time-unit", "s", "us.csv"}, 0, 2, ""},
      {{"us.csv"}, 0, 2e-6, ""},
      {{"--time-unit", "mV", "us.csv"},
       2,
       0,
       "rerorev: --time-unit: 'mV' is not s, ms, us or ns\nTry 'rerorev --help' for more "
       "information.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--format", "json", "--columns",
                                     "vm=2,vdhi=2,id1=3,id2=3,vload=2,iload=3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const e2e::Run r = run_with(args, files);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.err, c.err);
    if (c.status == 0) {
      EXPECT_EQ(nlohmann::json::parse(r.out)[0]["to"].get<double>(), c.to);
    }
  }
}

// A name several columns hold is an error that names them; a column whose unit is another
// quantity's is called out.
TEST(InstrumentFiles, AmbiguousNamesAndWrongUnits) {
  const std::map<std::string, std::string> files = {
      {"v.csv", "t,V,V,V\n0,1,2,3\n1,1,2,3\n"}, {"u.csv", "TIME,CH1,CH2\ns,V,A\n0,1,2\n1,1,2\n"}};
  e2e::Run r = run_with({"--columns", "vm=V", "v.csv"}, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "rerorev: v.csv: the name 'V' for vm is held by columns 2, 3 and 4: choose one by "
            "its number (vm=2)\n");
  EXPECT_EQ(r.out, "");
  r = run_with(
      {"--strict", "--columns", "vm=CH1,vdhi=CH1,id1=CH2,id2=CH2,vload=CH2,iload=CH2", "u.csv"},
      files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("rerorev: warning: u.csv: column 3 'CH2' for vload is in A, not a "
                        "voltage\n",
                        0),
            0u)
      << r.err;
}

// The unit of every column is found and said, or the table is refused: a heading in the
// Windows code page keeps its micro sign, a units row and a heading that disagree and a
// time in a unit that is not read are each an error naming the place.
TEST(InstrumentFiles, UnitsAreFoundOrRefused) {
  const std::string rows = "0,1,1\n2,1,1\n";
  const std::string seven = "0 1 1 1 1 1 1\n2 1 1 1 1 1 1\n";
  struct Case {
    const char* what;
    std::string file;  // written as f.csv
    int status;
    double to;        // the window's end, when read
    std::string err;  // all of standard error
  };
  const Case cases[] = {
      {"Windows-1252 micro sign", "Time (\xB5s),v,i\n" + rows, 0, 2e-6, ""},
      {"UTF-8 micro sign", "Time (\xC2\xB5s),v,i\n" + rows, 0, 2e-6, ""},
      {"units row and heading agree", "Time (us),v,i\nus,V,A\n" + rows, 0, 2e-6, ""},
      {"units row beats no heading unit", "t,v,i\nms,V,A\n" + rows, 0, 2e-3, ""},
      {"units row against the heading's time", "Time (us),v,i\nms,V,A\n" + rows, 1, 0,
       "rerorev: f.csv:2: column 1: the units row gives ms, but the heading 'Time (us)' (line "
       "1) gives us\n"},
      {"units row against the heading's current", "t,v,i (mA)\ns,V,A\n" + rows, 1, 0,
       "rerorev: f.csv:2: column 3: the units row gives A, but the heading 'i (mA)' (line 1) "
       "gives mA\n"},
      {"hours", "time (h),v,i\n" + rows, 1, 0,
       "rerorev: f.csv: column 1 'time (h)' for time is in 'h', which is not a unit of time "
       "that is read (s, ms, us, ns, ps; or give --time-unit)\n"},
      {"fortnights after a slash", "t/fortnight,v,i\n" + rows, 1, 0,
       "rerorev: f.csv: column 1 't/fortnight' for time is in 'fortnight', which is not a unit "
       "of time that is read (s, ms, us, ns, ps; or give --time-unit)\n"},
      {"hours in the console run's layout", "time (h) vm vdhi id1 id2 vload iload\n" + seven, 1, 0,
       "rerorev: f.csv: column 1 'time (h)' for time is in 'h', which is not a unit of time "
       "that is read (s, ms, us, ns, ps; or give --time-unit)\n"},
      {"seven columns and a units row",
       "t,a,b,c,d,e,f\nms,V,V,A,A,V,A\n0,1,1,1,1,1,1\n2,1,1,1,1,1,1\n", 0, 2e-3, ""},
  };
  for (const Case& c : cases) {
    const bool narrow =
        c.file.find(' ') == std::string::npos || c.file.find(',') < c.file.find('\n');
    std::vector<std::string> args = {"--format", "json", "f.csv"};
    if (narrow && c.file.find("a,b") == std::string::npos) {
      args.insert(args.begin() + 2, {"--columns", "vm=2,vdhi=2,id1=3,id2=3,vload=2,iload=3"});
    }
    const e2e::Run r = run_with(args, {{"f.csv", c.file}});
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, c.err) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(nlohmann::json::parse(r.out)[0]["to"].get<double>(), c.to) << c.what;
    }
  }
  // The report says the unit and where it was found.
  const e2e::Run r = run_with(
      {"--report", "r.html", "--columns", "vm=2,vdhi=2,id1=3,id2=3,vload=2,iload=3", "f.csv"},
      {{"f.csv", "Time (\xB5s),v,i\nus,V,mA\n" + rows}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.files_after.at("r.html").find("time=1 (Time (\xC2\xB5s), in us from the units row "
                                      "(line 2)), vm=2 (v, in V from the units row (line 2))"),
      std::string::npos);
}

// Channels named 1, 2, 3 (as some scopes save them) against column numbers: a number
// alone takes the column of that number and says which name it passed over; #N is the
// number, name:N or a quoted N the name.
TEST(InstrumentFiles, ChannelsNamedByNumbers) {
  const std::string file =
      "x-axis,1,2,3\nsecond,Volt,Volt,Ampere\n0,5,400,7\n1e-6,5,400,7\n2e-6,5,400,7\n";
  struct Case {
    std::string vm;
    int status;
    int column;       // the column vm took
    std::string err;  // all of standard error
  };
  const Case cases[] = {
      {"2", 0, 2,
       "rerorev: warning: f.csv: vm=2 takes column 2, not the column named '2' (column 3): "
       "vm=name:2 takes that one, vm=#2 this one\n"},
      {"#2", 0, 2, ""},
      {"name:2", 0, 3, ""},
      {"'2'", 0, 3, ""},
      {"name:1", 0, 2, ""},
      {"#x", 2, 0,
       "rerorev: --columns: '#x' for vm is not a column number (#1, #2, ...)\nTry 'rerorev "
       "--help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const e2e::Run r =
        run_with({"--format", "json", "--columns",
                  "vm=" + c.vm + ",vdhi=#3,id1=#4,id2=none,vload=none,iload=none", "f.csv"},
                 {{"f.csv", file}});
    EXPECT_EQ(r.status, c.status) << c.vm << "\n" << r.err;
    // The choices only: a vm on the bus's column is a mapping the figures doubt.
    EXPECT_EQ(r.err.substr(0, r.err.find("rerorev: warning: f.csv: the columns may")), c.err)
        << c.vm;
    if (c.status == 0) {
      EXPECT_EQ(nlohmann::json::parse(r.out)[0]["columns"]["vm"], c.column) << c.vm;
    }
  }
}

}  // namespace
