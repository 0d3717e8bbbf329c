// The multi-waveform containers through the real binary: Keysight/Agilent and Rigol .bin,
// Rohde & Schwarz .bin beside its .Wfm.bin, and HDF5 captures. --list-columns shows each
// file's channels with their units and time base; the same six channels saved as one .bin,
// one .h5 or six R&S exports give the figures of the same samples as CSV, to the bit;
// segments are steps; a missing samples file or a header that lies is an error that
// names it; and a damaged .h5, on which the HDF5 library may fault, is that file's error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "capture_figures.h"
#include "formats/keysight_bin_builder.h"
#include "formats/rs_bin_builder.h"
#include "formats/scope_hdf5_builder.h"
#include "harness.h"

namespace {

using e2e::run_with;
namespace kb = rerorev::keysight_bin_builder;
namespace rs = rerorev::rs_bin_builder;

kb::Waveform bin_channel(const std::string& label, std::vector<float> values, int y_units) {
  kb::Waveform w;
  w.label = label;
  w.increment = 1e-8;
  w.origin = -2e-6;
  w.y_units = y_units;
  w.buffers = {kb::floats(std::move(values))};
  return w;
}

TEST(ScopeContainers, ListColumnsShowsChannelsUnitsAndTimeBase) {
  kb::File agilent;
  agilent.waveforms = {bin_channel("1", {1, 2, 3}, 1), bin_channel("2", {4, 5, 6}, 4)};
  kb::File dho;
  dho.cookie = "RG";
  dho.version = "03";
  dho.wide = true;
  dho.waveforms = {bin_channel("CH1", {1, 2}, 1)};
  dho.waveforms[0].origin = 1e-8;
  kb::File segmented;
  for (int s = 0; s < 3; ++s) {
    segmented.waveforms.push_back(bin_channel("1", {1, 2}, 1));
    segmented.waveforms.back().segment = static_cast<std::uint32_t>(s + 1);
  }
  std::map<std::string, std::string> files = {
      {"agilent.bin", kb::build(agilent)},
      {"dho.bin", kb::build(dho)},
      {"segments.bin", kb::build(segmented)},
      {"rtp.bin", rs::metadata(rs::float_props(5, 3, 1))},
      {"rtp.Wfm.bin", rs::samples<float>({0, 1, 2, 3, 4})},
  };
  std::string expected =
      "agilent.bin (keysight-bin, AG10: 3 samples every 1e-08 s, 1 segment)\n"
      "  1\ttime\ts\n"
      "  2\t1\tV\n"
      "  3\t2\tA\n"
      "dho.bin (keysight-bin, RG03: 2 samples every 1e-08 s, 1 segment)\n"
      "  1\ttime\ts\n"
      "  2\tCH1\tV\n"
      "segments.bin (keysight-bin, AG10: 2 samples every 1e-08 s, 3 segments as steps)\n"
      "  1\ttime\ts\n"
      "  2\t1\tV\n"
      "rtp.bin (rs-bin, 3 samples every 1.25e-06 s, 1 segment)\n"
      "  1\ttime\ts\n"
      "  2\tCH1_TR1\tV\n";
  std::vector<std::string> args = {"--list-columns", "agilent.bin", "dho.bin", "segments.bin",
                                   "rtp.bin"};
#if RERO_HAVE_HDF5
  rerorev::hdf5_builder::Waveform probe;
  probe.name = "Channel 3";
  probe.y_units = "Ampere";
  probe.levels = {1, 2, 3, 4};
  files["infiniium.h5"] = rerorev::hdf5_builder::build({probe});
  // The Windows program is built without the HDF5 library.
  if (!e2e::runs_through_wine()) {
    args.push_back("infiniium.h5");
    expected +=
        "infiniium.h5 (hdf5, 4 samples every 1e-09 s, 1 segment)\n"
        "  1\ttime\ts\n"
        "  2\tChannel 3\tA\n";
  }
#endif
  const e2e::Run r = run_with(args, files);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expected);
}

// The half bridge's six signals at time t (as the join tests have them), as the 32-bit
// floats the containers store.
double signal(int q, double t) {
  const double phase = std::fmod(t * 1e6 + 10.0, 1.0);
  const double i = 3.0 * std::sin(6.283185307179586 * phase);
  const double values[] = {phase < 0.5 ? 0.2 : 399.8, 400.0, phase < 0.5 ? i : 0.01,
                           phase < 0.5 ? 0.01 : -i,   48.0,  8.0};
  return static_cast<float>(values[q]);
}

// The six channels as one .bin, one .h5 and six R&S exports joined give the bits of the
// same samples as CSV: each channel's name and unit as the file gives them, its samples as
// stored, its time from the header's origin and increment.
TEST(ScopeContainers, EveryFamilyGivesTheFiguresOfItsSamplesAsCsv) {
  const char* const names[] = {"CH1", "CH2", "CH3", "CH4", "CH5", "CH6"};
  const bool amperes[] = {false, false, true, true, false, true};
  const std::string columns = "vm=CH1,vdhi=CH2,id1=CH3,id2=CH4,vload=CH5,iload=CH6";
  constexpr int kSamples = 400;
  std::map<std::string, std::string> files;
  std::string table = "TIME,CH1,CH2,CH3,CH4,CH5,CH6\n";
  char line[256];
  for (int k = 0; k < kSamples; ++k) {
    const double t = k * 1e-8 + -2e-6;
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", t, signal(0, t),
                  signal(1, t), signal(2, t), signal(3, t), signal(4, t), signal(5, t));
    table += line;
  }
  files["all.csv"] = table;

  kb::File bin;
  std::vector<std::string> joined = {"--join",      "--format",  "json",
                                     "--breakdown", "--columns", columns};
#if RERO_HAVE_HDF5
  std::vector<rerorev::hdf5_builder::Waveform> h5;
#endif
  for (int q = 0; q < 6; ++q) {
    std::vector<float> values;
    for (int k = 0; k < kSamples; ++k)
      values.push_back(static_cast<float>(signal(q, k * 1e-8 + -2e-6)));
    bin.waveforms.push_back(bin_channel(names[q], values, amperes[q] ? 4 : 1));
    std::map<std::string, std::string> props = rs::float_props(kSamples, kSamples, 0);
    props["Source"] = std::string("eRS_SIGNAL_SOURCE_") + names[q];
    props["BaseUnit"] = amperes[q] ? "eRS_UNIT_LEVEL_A" : "eRS_UNIT_LEVEL_V";
    props["XStart"] = "-2e-06";
    props["SignalResolution"] = "1e-08";
    const std::string stem = "RefCurve_" + std::to_string(q + 1);
    files[stem + ".bin"] = rs::metadata(props);
    files[stem + ".Wfm.bin"] = rs::samples<float>(values);
    joined.push_back(stem + ".bin");
#if RERO_HAVE_HDF5
    rerorev::hdf5_builder::Waveform w;
    w.name = names[q];
    w.volts = values;
    w.x_increment = 1e-8;
    w.x_origin = -2e-6;
    w.y_units = amperes[q] ? "Ampere" : "Volt";
    h5.push_back(w);
#endif
  }
  files["scope.bin"] = kb::build(bin);
#if RERO_HAVE_HDF5
  files["scope.h5"] = rerorev::hdf5_builder::build(h5);
#endif

  const nlohmann::json one = e2e::figures(
      run_with({"--format", "json", "--breakdown", "--columns", columns, "all.csv"}, files));
  ASSERT_EQ(one.size(), 1u);
  std::map<std::string, std::vector<std::string>> runs = {
      {"scope.bin", {"--format", "json", "--breakdown", "--columns", columns, "scope.bin"}},
      {"R&S files joined", joined},
  };
#if RERO_HAVE_HDF5
  if (!e2e::runs_through_wine()) {  // the Windows program has no HDF5 library
    runs["scope.h5"] = {"--format", "json", "--breakdown", "--columns", columns, "scope.h5"};
  }
#endif
  for (const auto& [what, args] : runs) {
    SCOPED_TRACE(what);
    const e2e::Run r = run_with(args, files);
    e2e::expect_figures_of(r, one);
  }
}

// Segmented memory: each segment a step, each from its own origin.
TEST(ScopeContainers, SegmentsAreAnalysedAsSteps) {
  kb::File file;
  for (int s = 0; s < 3; ++s) {
    std::vector<float> square;
    for (int k = 0; k < 300; ++k)
      square.push_back(static_cast<float>((s + 1) * (k % 100 < 50 ? 10 : -10)));
    kb::Waveform w = bin_channel("1", square, 1);
    w.origin = -1e-6 * (s + 1);
    w.segment = static_cast<std::uint32_t>(s + 1);
    file.waveforms.push_back(w);
  }
  const e2e::Run r = run_with({"--format", "json", "--columns",
                               "vm=1,vdhi=none,id1=1,id2=none,vload=none,iload=none", "seg.bin"},
                              {{"seg.bin", kb::build(file)}});
  const nlohmann::json j = e2e::figures(r);
  ASSERT_EQ(j.size(), 3u) << r.out;
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(j[s]["step"], s + 1);
    EXPECT_EQ(j[s]["rows"], 300);
    EXPECT_EQ(j[s]["from"], -1e-6 * (s + 1));
  }
}

TEST(ScopeContainers, MissingSamplesAndLyingHeadersAreErrors) {
  kb::File lying;
  lying.waveforms = {bin_channel("1", {1, 2, 3}, 1)};
  lying.waveforms[0].buffers[0].size = 3;  // 8-bit codes under a header of floats
  const std::map<std::string, std::string> files = {
      {"alone.bin", rs::metadata(rs::float_props(3, 3, 0))},
      {"lying.bin", kb::build(lying)},
  };
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--list-columns", "alone.bin"},
       "rerorev: alone.bin: its samples file alone.Wfm.bin: No such file or directory\n"},
      {{"alone.bin"},
       "rerorev: alone.bin: its samples file alone.Wfm.bin: No such file or directory\n"},
      {{"lying.bin"},
       "rerorev: lying.bin: waveform 1: buffer size 3 bytes is not its 3 points of 4 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const e2e::Run r = run_with(c.args, files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

#if RERO_HAVE_HDF5
// Damaged HDF5 files: the library refuses some and faults on others (Debian's 1.10 dies
// by SIGSEGV on a garbled link message); either way the program ends with status 1 and
// one line naming the file, listing or analysing.
TEST(ScopeContainers, DamagedHdf5FilesAreTheirErrors) {
  rerorev::hdf5_builder::Waveform volts;
  volts.volts = {0.5f, -1.25f, 3.0f, 2.0f};
  rerorev::hdf5_builder::Waveform amps;
  amps.name = "Channel 2";
  amps.levels = {-2, 0, 7, 1};
  amps.y_units = "Ampere";
  const std::string whole = rerorev::hdf5_builder::build({volts, amps});
  const std::size_t link = whole.find(
      "\x09"
      "Channel 1");  // the name in /Waveforms' link to it
  ASSERT_NE(link, std::string::npos);
  const auto changed = [&](std::size_t at, std::string_view bytes) {
    std::string damaged = whole;
    damaged.replace(at, bytes.size(), bytes);
    return damaged;
  };
  const std::map<std::string, std::string> files = {
      {"signature only.h5", whole.substr(0, 8)},
      {"half.h5", whole.substr(0, whole.size() / 2)},
      {"one byte short.h5", whole.substr(0, whole.size() - 1)},
      {"superblock version.h5", changed(8, "\xff")},
      {"end of file address.h5", changed(40, "\x01\x02\x03\x04\x05\x06\x07\x08")},
      {"root header address.h5", changed(64, "\xf0\xff\xff\xff\x00\x00\x00\x00")},
      {"link flags.h5", changed(link - 9, "\x20")},
      {"link garbage.h5", changed(link - 24, std::string(24, '\xa5'))},
      {"object headers zeroed.h5", changed(link - 200, std::string(400, '\0'))},
  };
  const std::string columns = "vm=Channel 1,vdhi=none,id1=Channel 2,id2=none,vload=none,iload=none";
  for (const auto& [name, bytes] : files) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list-columns", name},
          std::vector<std::string>{"--columns", columns, name}}) {
      SCOPED_TRACE(args.front() + " " + name);
      const e2e::Run r = run_with(args, files);
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.rfind("rerorev: " + name + ": ", 0), 0u) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
  }
}

// The HDF5 library is loaded only to read an HDF5 file: one the loader cannot load (here
// an empty file found first by the library path) is that file's error, and every other
// capture is read as ever.
TEST(ScopeContainers, AnHdf5LibraryThatCannotBeLoadedIsTheFilesError) {
  if (e2e::runs_through_wine()) GTEST_SKIP() << "the Windows program reads no HDF5 file";
  rerorev::hdf5_builder::Waveform volts;
  volts.volts = {0.5f, -1.25f, 3.0f, 2.0f};
  const std::string library = std::string("lib/") + RERO_HDF5_SONAME;
  kb::File bin;
  bin.waveforms = {bin_channel("1", {0.5f, -1.25f}, 1)};
  e2e::Setup setup;
  setup.files = {{"cap.h5", rerorev::hdf5_builder::build({volts})},
                 {"cap.bin", kb::build(bin)},
                 {library, ""}};
  setup.environment = {{"LD_LIBRARY_PATH", "lib"}};
  setup.args = {"--list-columns", "cap.h5"};
  const e2e::Run refused = e2e::run(setup);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "rerorev: cap.h5: an HDF5 capture, but the HDF5 library (" +
                             std::string(RERO_HDF5_SONAME) + ") could not be loaded: " + library +
                             ": file too short\n");
  setup.args = {"--list-columns", "cap.bin"};
  const e2e::Run read = e2e::run(setup);
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.err, "");
}
#endif

}  // namespace
