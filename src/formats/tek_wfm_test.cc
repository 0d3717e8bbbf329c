// Tektronix .wfm files built from the reference waveform file format (tek_builder.h):
// the three versions' layouts in both byte orders, each sample type, the fractional
// trigger offset in the time, FastFrame frames as steps, and headers that are wrong.
#include "formats/tek_wfm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/tek_builder.h"

namespace rerorev {
namespace {

using tek_builder::Wfm;

bool list(const std::string& bytes, ColumnList* out, std::string* error) {
  return list_columns_in(bytes, "dir/ch2.wfm", {}, out, error);
}

bool read(const std::string& bytes, std::vector<ColumnData>* out, std::string* error) {
  std::vector<std::string> warnings;
  return read_columns_in(bytes, "dir/ch2.wfm", {}, {0, 1}, out, &warnings, error);
}

TEST(TekWfm, ReadsEveryVersionByteOrderAndSampleType) {
  struct Case {
    int version;
    bool big;
    std::int32_t format;
    std::vector<double> codes;
  };
  const Case cases[] = {
      {1, false, 0, {-32768, -1, 0, 32767}}, {1, true, 0, {-300, 7, 300}},
      {2, false, 1, {-70000, 1, 70000}},     {2, true, 2, {0, 4000000000.0}},
      {3, false, 4, {-0.5, 0.25}},           {3, true, 5, {1.0 / 3.0, -2.0}},
      {3, false, 6, {0, 128, 255}},          {3, true, 7, {-128, -1, 127}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + (c.big ? " big" : " little") +
                 " format " + std::to_string(c.format));
    Wfm w;
    w.version = c.version;
    w.big_endian = c.big;
    w.format = c.format;
    w.scale = 0.004;
    w.offset = -0.5;  // added: value = code * scale + offset
    w.interval = 2e-9;
    w.x0 = -1e-6;
    w.trigger_offsets = {0.375};
    w.frames = {c.codes};
    const std::string bytes = tek_builder::wfm(w);
    EXPECT_EQ(detect_format(bytes), InputFormat::kTekWfm);
    ColumnList names;
    std::string error;
    ASSERT_TRUE(list(bytes, &names, &error)) << error;
    EXPECT_EQ(names.names, (std::vector<std::string>{"time", "ch2"}));  // no label: the file's
    EXPECT_EQ(names.units[1].dimension, Dimension::kVoltage);
    ASSERT_TRUE(names.capture);
    EXPECT_EQ(names.capture->version, "WFM#00" + std::to_string(c.version));
    EXPECT_EQ(names.steps, 0);
    std::vector<ColumnData> data;
    ASSERT_TRUE(read(bytes, &data, &error)) << error;
    ASSERT_EQ(data.size(), 1u);
    ASSERT_EQ(data[0].columns[1].size(), c.codes.size());
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(data[0].columns[1][i], c.codes[i] * 0.004 - 0.5) << i;
      EXPECT_EQ(data[0].columns[0][i], (static_cast<double>(i) + 0.375) * 2e-9 - 1e-6) << i;
    }
  }
}

// A current probe's record is in amperes, and the label names the channel.
TEST(TekWfm, LabelAndUnitComeFromTheHeader) {
  Wfm w;
  w.label = "I_Q1";
  w.vertical_unit = "A";
  ColumnList names;
  std::string error;
  ASSERT_TRUE(list(tek_builder::wfm(w), &names, &error)) << error;
  EXPECT_EQ(names.names[1], "I_Q1");
  EXPECT_EQ(names.units[1].dimension, Dimension::kCurrent);
  EXPECT_EQ(names.units[1].text, "A");
}

// Each FastFrame frame is a step timed from its own trigger, whether its record places it
// from the curve buffer's start or from its own, or is left zero (laid out as the first).
TEST(TekWfm, FastFramesAreSteps) {
  for (const auto records :
       {Wfm::FrameRecords::kFromBuffer, Wfm::FrameRecords::kFromFrame, Wfm::FrameRecords::kZero}) {
    SCOPED_TRACE(static_cast<int>(records));
    Wfm w;
    w.frames = {{1, 2}, {3, 4}, {5, 6}};
    w.trigger_offsets = {0, 0.5, 0.25};
    w.frame_records = records;
    w.scale = 1;
    w.interval = 1;
    w.x0 = 0;
    const std::string bytes = tek_builder::wfm(w);
    ColumnList names;
    std::string error;
    ASSERT_TRUE(list(bytes, &names, &error)) << error;
    EXPECT_EQ(names.steps, 3);
    std::vector<ColumnData> data;
    ASSERT_TRUE(read(bytes, &data, &error)) << error;
    ASSERT_EQ(data.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(data[k].step, static_cast<int>(k + 1));
      EXPECT_EQ(data[k].columns[1], w.frames[k]);
      EXPECT_EQ(data[k].columns[0][0], w.trigger_offsets[k]);
    }
  }
}

TEST(TekWfm, BadHeadersNameTheField) {
  struct Case {
    const char* what;
    void (*spoil)(Wfm*);
    const char* error;
  };
  const Case cases[] = {
      {"a later version", [](Wfm* w) { w->version_text = ":WFM#004"; },
       "dir/ch2.wfm: a Tektronix .wfm file of version 'WFM#004': versions WFM#001, WFM#002 and "
       "WFM#003 are read"},
      {"no version", [](Wfm* w) { w->version_text = std::string("\0WFM#003", 8); },
       "dir/ch2.wfm: a Tektronix .wfm file of version '': versions WFM#001, WFM#002 and WFM#003 "
       "are read"},
      {"64-bit codes", [](Wfm* w) { w->format = 3; },
       "dir/ch2.wfm: the curve's data format 3 is not a sample type read (0 to 2, 4 to 7)"},
      {"an unknown sample type", [](Wfm* w) { w->format = 9; },
       "dir/ch2.wfm: the curve's data format 9 is not a sample type read (0 to 2, 4 to 7)"},
      {"a width that is not the type's", [](Wfm* w) { w->bytes_per_point = 1; },
       "dir/ch2.wfm: the number of bytes per point 1 does not match the data format 0"},
      {"min-max pairs", [](Wfm* w) { w->storage = 1; },
       "dir/ch2.wfm: the curve's storage type 1 is not a record of samples (min-max or histogram "
       "data)"},
      {"a pixel map", [](Wfm* w) { w->data_type = 3; },
       "dir/ch2.wfm: the data type 3 is not a vector of samples (a pixel map, a measurement)"},
      {"a zero interval", [](Wfm* w) { w->interval = 0; },
       "dir/ch2.wfm: the horizontal scale 0 is not a positive sample interval"},
      {"a NaN interval", [](Wfm* w) { w->interval = std::nan(""); },
       "dir/ch2.wfm: the horizontal scale nan is not a positive sample interval"},
      {"a spectrum", [](Wfm* w) { w->horizontal_unit = "Hz"; },
       "dir/ch2.wfm: the horizontal unit 'Hz' is not a time: not a record in time"},
      {"more frames than the file holds",
       [](Wfm* w) {
         w->frames = {{1, 2}, {3, 4}};
         w->declared_more_frames = 0xfffffffe;
       },
       "dir/ch2.wfm: the file ends (at byte 924) within the records of 4294967295 FastFrames "
       "(231928233876 bytes from byte 838)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Wfm w;
    c.spoil(&w);
    ColumnList names;
    std::string error;
    ReadOptions options;  // the family asked for: a file whose version is gone is read too
    options.format = InputFormat::kTekWfm;
    EXPECT_FALSE(list_columns_in(tek_builder::wfm(w), "dir/ch2.wfm", options, &names, &error));
    EXPECT_EQ(error, c.error);
  }
}

// Cut anywhere, a file is an error that names it, never a read past its end.
TEST(TekWfm, FileCutShortAnywhereIsAnError) {
  Wfm w;
  w.frames = {{1, 2, 3}, {4, 5, 6}};
  const std::string bytes = tek_builder::wfm(w);
  // Neither the last frame's postcharge points nor the checksum after them are read.
  for (std::size_t size = 0; size + 8 + 2 * 2 < bytes.size(); ++size) {
    ColumnList names;
    std::string error;
    const std::string cut = bytes.substr(0, size);
    ReadOptions options;
    options.format = InputFormat::kTekWfm;
    ASSERT_FALSE(list_columns_in(cut, "dir/ch2.wfm", options, &names, &error)) << size;
    EXPECT_EQ(error.rfind("dir/ch2.wfm: ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace rerorev
