// Oscilloscopes' binary captures through the real binary: --list-columns shows each
// family's channels with their units, samples, interval and segments (control bytes
// escaped); files of one channel each make one table with --join, sample for sample;
// segments are steps; and a binary file no reader reads, or a version not read, is an
// error that says so, with nothing binary on the terminal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "capture_figures.h"
#include "formats/lecroy_builder.h"
#include "formats/tek_builder.h"
#include "harness.h"

namespace {

#if RERO_HAVE_HDF5
constexpr bool kProgramReadsHdf5 = true;
#else
constexpr bool kProgramReadsHdf5 = false;
#endif

using e2e::run_with;

TEST(ScopeCaptures, ListColumnsShowsChannelsUnitsAndTimeBase) {
  rerorev::tek_builder::Wfm wfm;
  wfm.label = "CH\x1b[2J1";  // a label that would clear the screen
  wfm.frames = {{1, 2, 3, 4}};
  wfm.interval = 2e-9;
  rerorev::tek_builder::Isf isf;
  isf.y_unit = "A";
  rerorev::lecroy_builder::Trc trc;
  trc.segments = {{1, 2}, {3, 4}, {5, 6}};
  trc.wave_source = 1;
  trc.interval = 0.5f;
  const e2e::Run r = run_with({"--list-columns", "a.wfm", "b.isf", "c.trc"},
                              {{"a.wfm", rerorev::tek_builder::wfm(wfm)},
                               {"b.isf", rerorev::tek_builder::isf(isf)},
                               {"c.trc", rerorev::lecroy_builder::trc(trc)}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "a.wfm (tek-wfm, WFM#003: 4 samples every 2e-09 s, 1 segment)\n"
            "  1\ttime\ts\n"
            "  2\tCH\\x1b[2J1\tV\n"
            "b.isf (tek-isf, 3 samples every 4e-09 s, 1 segment)\n"
            "  1\ttime\ts\n"
            "  2\tCh1\tA\n"
            "c.trc (lecroy-trc, LECROY_2_3: 2 samples every 0.5 s, 3 segments as steps)\n"
            "  1\ttime\ts\n"
            "  2\tC2\tV\n");
}

TEST(ScopeCaptures, FilesNoReaderReadsAreErrors) {
  rerorev::tek_builder::Wfm later;
  later.version_text = ":WFM#004";
  rerorev::lecroy_builder::Trc older;
  older.template_name = "LECROY_1_0";
  const std::map<std::string, std::string> files = {
      {"scope.h5x", std::string("\x89HDF\r\n\x1a\n\0\0\0\0\0\x08\x08\0\x04\0\x10\0", 20)},
      {"program.out", std::string("\x7f"
                                  "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0",
                                  20)},
      {"later.wfm", rerorev::tek_builder::wfm(later)},
      {"older.trc", rerorev::lecroy_builder::trc(older)},
  };
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--list-columns", "program.out"},
       "rerorev: program.out: not a table: binary data at byte 4\n"},
      {{"program.out"}, "rerorev: program.out: not a table: binary data at byte 4\n"},
      // An HDF5 signature over a damaged superblock: the library's refusal, named; a program
      // built without the library (as the Windows one is) says so.
      {{"--list-columns", "scope.h5x"},
       kProgramReadsHdf5 && !e2e::runs_through_wine()
           ? "rerorev: scope.h5x: the HDF5 library cannot open it as an HDF5 file (damaged or "
             "cut short?)\n"
           : "rerorev: scope.h5x: an HDF5 capture, but this build of rerorev reads no HDF5 "
             "files (it was built without the HDF5 library)\n"},
      {{"--list-columns", "later.wfm"},
       "rerorev: later.wfm: a Tektronix .wfm file of version 'WFM#004': versions WFM#001, "
       "WFM#002 and WFM#003 are read\n"},
      {{"older.trc"},
       "rerorev: older.trc: a Teledyne LeCroy .trc file of template 'LECROY_1_0': template "
       "LECROY_2_3 is read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const e2e::Run r = run_with(c.args, files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// The half bridge's six signals at time t (as the join tests have them).
double signal(int q, double t) {
  const double phase = std::fmod(t * 1e6 + 10.0, 1.0);
  const double i = 3.0 * std::sin(6.283185307179586 * phase);
  const double values[] = {phase < 0.5 ? 0.2 : 399.8, 400.0, phase < 0.5 ? i : 0.01,
                           phase < 0.5 ? 0.01 : -i,   48.0,  8.0};
  return values[q];
}

// Six .wfm files of one channel each, on one time base, give the bits of the same samples
// as one table: the channels are taken as they are, never resampled.
TEST(ScopeCaptures, ChannelFilesJoinSampleForSample) {
  const char* const names[] = {"CH1", "CH2", "CH3", "CH4", "CH5", "CH6"};
  const char* const units[] = {"V", "V", "A", "A", "V", "A"};
  std::map<std::string, std::string> files;
  std::vector<std::string> joined = {
      "--join",      "--format",  "json",
      "--breakdown", "--columns", "vm=CH1,vdhi=CH2,id1=CH3,id2=CH4,vload=CH5,iload=CH6"};
  std::string table = "TIME,CH1,CH2,CH3,CH4,CH5,CH6\n";
  char line[256];
  for (int k = 0; k < 400; ++k) {
    const double t = k * 1e-8 + -2e-6;
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", t, signal(0, t),
                  signal(1, t), signal(2, t), signal(3, t), signal(4, t), signal(5, t));
    table += line;
  }
  files["all.csv"] = table;
  for (int q = 0; q < 6; ++q) {
    rerorev::tek_builder::Wfm w;
    w.label = names[q];
    w.vertical_unit = units[q];
    w.format = 5;  // doubles: the samples exactly
    w.scale = 1;
    w.offset = 0;
    w.interval = 1e-8;
    w.x0 = -2e-6;
    w.frames = {{}};
    for (int k = 0; k < 400; ++k) w.frames[0].push_back(signal(q, k * 1e-8 + -2e-6));
    const std::string name = "tek000" + std::to_string(q + 1) + ".wfm";
    files[name] = rerorev::tek_builder::wfm(w);
    joined.push_back(name);
  }
  const nlohmann::json one =
      e2e::figures(run_with({"--format", "json", "--breakdown", "--columns",
                             "vm=CH1,vdhi=CH2,id1=CH3,id2=CH4,vload=CH5,iload=CH6", "all.csv"},
                            files));
  const e2e::Run r = run_with(joined, files);
  e2e::expect_figures_of(r, one);
}

// A sequence capture's segments are analysed as the steps of a stepped run, each from its
// own trigger.
TEST(ScopeCaptures, SegmentsAreAnalysedAsSteps) {
  rerorev::lecroy_builder::Trc t;
  t.wave_source = 0;
  t.gain = 1;
  t.offset = 0;
  t.interval = 1e-8f;
  t.segments.assign(3, {});
  t.trigger_offsets = {-1e-6, -1e-6, -1e-6};
  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < 300; ++k) t.segments[s].push_back((s + 1) * (k % 100 < 50 ? 10 : -10));
  }
  const e2e::Run r = run_with({"--format", "json", "--columns",
                               "vm=C1,vdhi=none,id1=C1,id2=none,vload=none,iload=none", "seq.trc"},
                              {{"seq.trc", rerorev::lecroy_builder::trc(t)}});
  const nlohmann::json j = e2e::figures(r);
  ASSERT_EQ(j.size(), 3u) << r.out;
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(j[s]["step"], s + 1);
    EXPECT_EQ(j[s]["rows"], 300);
    EXPECT_EQ(j[s]["from"], -1e-6);
  }
}

}  // namespace
