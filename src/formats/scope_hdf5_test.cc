// HDF5 captures written by the HDF5 library in Keysight's documented layout
// (scope_hdf5_builder.h): float volts and integer levels, a current probe's channel, both
// kinds of string attribute, and the groups that do not describe their samples.
#include "formats/scope_hdf5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/scope_hdf5_builder.h"

namespace rerorev {
namespace {

// The signature counts at offset 0 and at 512, where a user block of that size ends. Offset 100 is
// not a size a user block can have, so the same eight bytes there must not match.
TEST(ScopeHdf5, IsRecognisedByItsSignature) {
  const std::string signature("\x89HDF\r\n\x1a\n", 8);
  EXPECT_TRUE(hdf5_signature(signature + std::string(100, '\0')));
  EXPECT_TRUE(hdf5_signature(std::string(512, '\0') + signature));  // after a user block
  EXPECT_FALSE(hdf5_signature(std::string(100, '\0') + signature));
  EXPECT_FALSE(hdf5_signature("time,v\n0,1\n"));
}

#if RERO_HAVE_HDF5

using hdf5_builder::Waveform;

// The valid pair that the tests here start from: one waveform of floats, one of integer levels.
// Both hold three samples and keep the default XInc and XOrg, so they share a time base; a change
// to only one of them can break that rule.
std::vector<Waveform> two_channels() {
  Waveform volts;
  volts.volts = {0.5f, -1.25f, 3.0f};
  Waveform amps;
  amps.name = "Channel 2";
  amps.levels = {-2, 0, 7};
  // Level -2 reads as 1 + -2 * 0.125 = 0.75, and 7 as 1.875. These values are exact in binary, so
  // the test can compare with plain equality.
  amps.y_increment = 0.125;
  amps.y_origin = 1;
  amps.y_units = "Ampere";
  amps.variable_strings = true;
  return {volts, amps};
}

// Each waveform group a column named as the group is, in the order the file made them;
// floats as stored, integer levels through YOrg and YInc; the time from XOrg and XInc.
TEST(ScopeHdf5, ReadsEveryWaveformWithItsUnitAndTime) {
  std::vector<Waveform> waveforms = two_channels();
  Waveform millivolts;
  millivolts.name = "Memory 1";
  millivolts.volts = {1.5f, 250.0f, -4.0f};
  // The file holds millivolts here while the column is expected in volts: 250 must come back as
  // 0.25, and the listed unit must be V, not mV.
  millivolts.y_units = "mV";
  waveforms.push_back(millivolts);
  const std::string bytes = hdf5_builder::build(waveforms);
  ASSERT_EQ(detect_format(bytes), InputFormat::kScopeHdf5);
  ColumnList list;
  std::string error;
  ASSERT_TRUE(list_columns_in(bytes, "cap.h5", {}, &list, &error)) << error;
  // The time takes index 0, so the waveforms start at index 1 in the names, the units and the
  // column numbers asked for below.
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "Channel 1", "Channel 2", "Memory 1"}));
  EXPECT_EQ(list.units[1].text, "V");
  EXPECT_EQ(list.units[2].text, "A");
  EXPECT_EQ(list.units[3].text, "V");
  ASSERT_TRUE(list.capture);
  EXPECT_EQ(list.capture->samples, 3U);
  EXPECT_EQ(list.capture->interval, 1e-9);
  std::vector<ColumnData> out;
  std::vector<std::string> warnings;
  ASSERT_TRUE(read_columns_in(bytes, "cap.h5", {}, {0, 1, 2, 3}, &out, &warnings, &error)) << error;
  ASSERT_EQ(out.size(), 1U);
  // The comparison is exact, so the decoder has to reach each time as origin plus index times
  // interval. Adding the interval again and again could round differently.
  EXPECT_EQ(out[0].columns[0], (std::vector<double>{-1e-6, -1e-6 + 1e-9, -1e-6 + 2e-9}));
  EXPECT_EQ(out[0].columns[1], (std::vector<double>{0.5, -1.25, 3.0}));
  EXPECT_EQ(out[0].columns[2], (std::vector<double>{0.75, 1.0, 1.875}));
  EXPECT_EQ(out[0].columns[3], (std::vector<double>{1.5e-3, 0.25, -4e-3}));
}

// Bad input: each an error naming the file and the group or attribute.
TEST(ScopeHdf5, RefusesGroupsThatDoNotDescribeTheirSamples) {
  struct Case {
    const char* what;
    std::vector<Waveform> waveforms;
    std::string error;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh valid pair and changes one thing, so the expected message can
  // only come from that change. The parameter is auto because each lambda has its own type.
  const auto add = [&](const char* what, auto change, std::string error) {
    std::vector<Waveform> waveforms = two_channels();
    change(waveforms);
    cases.push_back({what, waveforms, std::move(error)});
  };
  // Setting points changes only the NumPoints attribute; the data set still gets its three levels.
  add(
      "a count that disagrees", [](auto& w) { w[1].points = 4; },
      "cap.h5: waveform 'Channel 2': NumPoints 4, but its data set holds 3 samples");
  add(
      "no interval", [](auto& w) { w[0].omit = {"XInc"}; },
      "cap.h5: waveform 'Channel 1': its attribute XInc is missing");
  add(
      "a zero interval", [](auto& w) { w[0].x_increment = 0; },
      "cap.h5: waveform 'Channel 1': XInc 0 is not a positive time");
  // NaN compares false with everything, so a check that only refused values of zero or below would
  // let it through.
  add(
      "a NaN interval",
      [](auto& w) { w[0].x_increment = std::numeric_limits<double>::quiet_NaN(); },
      "cap.h5: waveform 'Channel 1': XInc nan is not a positive time");
  add(
      "a frequency record", [](auto& w) { w[0].x_units = "Hertz"; },
      "cap.h5: waveform 'Channel 1': XUnits 'Hertz' is not a time: not a time record");
  add(
      "a data set never written, of a size to fill the memory",
      [](auto& w) {
        w[0].volts.clear();
        // The builder creates the data set at this size but never writes it, so no storage is
        // allocated. As 16-bit levels it claims 4 GB in a tiny file, and the reader must refuse by
        // comparing stored bytes with the claimed count before it makes room for samples. The
        // count also has to fit the 32-bit NumPoints.
        w[0].unwritten = 2000000000;
      },
      "cap.h5: waveform 'Channel 1': its data set stores 0 bytes, too few for its 2000000000 "
      "samples");
  add(
      "other time bases", [](auto& w) { w[1].x_origin = 0; },
      "cap.h5: waveform 'Channel 2' has 3 points every 1e-09 s from 0 s, 'Channel 1' 3 every "
      "1e-09 s from -1e-06 s: the waveforms of one file must share their time base");
  // Listing the columns alone must already fail, before samples are asked for, and the whole
  // message is compared, not just a part of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = hdf5_builder::build(c.waveforms);
    ColumnList list;
    std::string error;
    EXPECT_FALSE(list_columns_in(bytes, "cap.h5", {}, &list, &error));
    EXPECT_EQ(error, c.error);
  }

  // Not the layout, and not a file the library can open.
  const std::string good = hdf5_builder::build(two_channels());
  // These inputs fail before a waveform is looked at. An empty list still makes a /Waveforms
  // group, with NumWaveforms 0, whereas the renamed group leaves the file valid HDF5 without the
  // group the reader looks for.
  const struct {
    const char* what;
    std::string bytes;
    std::string error;
  } files[] = {
      {"cut short", good.substr(0, good.size() / 2),
       "cap.h5: the HDF5 library cannot open it as an HDF5 file (damaged or cut short?)"},
      {"just the signature", good.substr(0, 8),
       "cap.h5: the HDF5 library cannot open it as an HDF5 file (damaged or cut short?)"},
      {"no waveform", hdf5_builder::build({}), "cap.h5: /Waveforms holds no waveform"},
      {"another layout", hdf5_builder::build(two_channels(), "Waveform"),
       "cap.h5: an HDF5 file without a /Waveforms group (its top level holds 'FileType', "
       "'Waveform'): its layout is not one this reader knows (Keysight's /Waveforms/<channel> "
       "groups)"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    ColumnList list;
    std::string error;
    EXPECT_FALSE(list_columns_in(f.bytes, "cap.h5", {}, &list, &error));
    EXPECT_EQ(error, f.error);
  }
}

#else

TEST(ScopeHdf5, IsRefusedByABuildWithoutTheLibrary) {
  ColumnList list;
  std::string error;
  // Eight signature bytes and 64 zeros are no readable HDF5 file, so the refusal has to rest on
  // the signature alone.
  EXPECT_FALSE(list_columns_in(std::string("\x89HDF\r\n\x1a\n", 8) + std::string(64, '\0'),
                               "cap.h5", {}, &list, &error));
  EXPECT_EQ(error,
            "cap.h5: an HDF5 capture, but this build of rerorev reads no HDF5 files (it was built "
            "without the HDF5 library)");
}

#endif

}  // namespace
}  // namespace rerorev
