// Keysight/Agilent and Rigol .bin files built from the user guides' layout
// (keysight_bin_builder.h): both cookies, the DHO's 64-bit sizes, several channels, a
// current probe's channel, peak-detect and digital buffers, segments as steps, and the
// headers that lie about their samples.
#include "formats/keysight_bin.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/keysight_bin_builder.h"

namespace rerorev {
namespace {

using keysight_bin_builder::File;
using keysight_bin_builder::floats;
using keysight_bin_builder::Waveform;

// The samples start 1 ns before zero and lie 0.5 ns apart, with the values in a single float
// buffer; callers override single fields afterwards. In the tests below, y_units 1 is read back as
// a voltage and 4 as a current.
Waveform channel(const std::string& label, std::vector<float> values, std::int32_t y_units = 1) {
  Waveform w;
  w.label = label;
  w.increment = 5e-10;
  w.origin = -1e-9;
  w.y_units = y_units;
  w.buffers = {floats(std::move(values))};
  return w;
}

// Three samples per channel on one shared time base, so the file opens as it stands. It builds to
// 340 bytes, with the second channel's 12 bytes of floats from byte 328. The error texts expected
// further down quote these numbers, so a change to the sample counts changes them too.
File two_channels() {
  File file;
  file.waveforms = {channel("1", {0.5f, -1.25f, 3.0f}), channel("2", {0.1f, 0.2f, 0.3f}, 4)};
  return file;
}

// Asks for columns 0 to traces - 1; column 0 is the time, so callers count it as a trace.
// EXPECT_TRUE is used because gtest's ASSERT macros need a function that returns void. After a
// failed read the function still returns, so callers assert the size before they index the result.
std::vector<ColumnData> read_all(const std::string& bytes, std::size_t traces) {
  std::vector<std::size_t> wanted;
  for (std::size_t k = 0; k < traces; ++k) wanted.push_back(k);
  std::vector<ColumnData> out;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(read_columns_in(bytes, "scope.bin", {}, wanted, &out, &warnings, &error)) << error;
  return out;
}

// Each waveform a column named by its label, with the header's unit; the floats as written
// and the time from the x origin; the DHO layout's origin is the time before the trigger.
TEST(KeysightBin, ReadsEveryChannelWithItsNameUnitAndTime) {
  struct Case {
    const char* what;
    File file;
    double first_time;
  };
  File rigol = two_channels();
  rigol.cookie = "RG";
  rigol.version = "01";
  File dho = two_channels();
  dho.cookie = "RG";
  dho.version = "03";
  dho.wide = true;
  // With this layout the sign is turned on reading: +1e-9 stored here must give the same first
  // time, -1e-9, as the two other cases.
  for (Waveform& w : dho.waveforms) w.origin = 1e-9;  // the left edge, stored positive
  const Case cases[] = {{"AG", two_channels(), -1e-9},
                        {"RG, 32-bit sizes", rigol, -1e-9},
                        {"RG, the DHO's 64-bit sizes", dho, -1e-9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = keysight_bin_builder::build(c.file);
    ASSERT_EQ(detect_format(bytes), InputFormat::kKeysightBin);
    ColumnList list;
    std::string error;
    ASSERT_TRUE(list_columns_in(bytes, "scope.bin", {}, &list, &error)) << error;
    EXPECT_EQ(list.names, (std::vector<std::string>{"time", "1", "2"}));
    EXPECT_EQ(list.units[1].dimension, Dimension::kVoltage);
    EXPECT_EQ(list.units[2].dimension, Dimension::kCurrent);
    EXPECT_EQ(list.units[2].text, "A");
    ASSERT_TRUE(list.capture);
    EXPECT_EQ(list.capture->samples, 3U);
    EXPECT_EQ(list.capture->interval, 5e-10);
    EXPECT_EQ(list.capture->version, c.file.cookie + c.file.version);
    const std::vector<ColumnData> out = read_all(bytes, 3);
    // Without segments there is one result, numbered step 0.
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].step, 0);
    // Doubles are compared exactly, so the expected times are written as origin plus index times
    // increment; a running sum could differ in the last bit.
    EXPECT_EQ(out[0].columns[0],
              (std::vector<double>{c.first_time, c.first_time + 5e-10, c.first_time + 2 * 5e-10}));
    EXPECT_EQ(out[0].columns[1], (std::vector<double>{0.5, -1.25, 3.0}));
    // The stored value is the float nearest 0.2, widened; it does not equal the double 0.2.
    EXPECT_EQ(out[0].columns[2][1], static_cast<double>(0.2f));
  }
}

// Segmented memory saves each segment as a waveform: one step a segment, each with its
// own origin; a peak-detect waveform's two buffers and a digital channel's states are
// columns of their own.
TEST(KeysightBin, SegmentsAreStepsAndEveryBufferIsAColumn) {
  File file;
  for (int s = 0; s < 2; ++s) {
    Waveform a = channel("1", {1.0f + static_cast<float>(s), 2.0f});
    a.origin = s == 0 ? -1e-9 : -2e-9;
    a.segment = static_cast<std::uint32_t>(s + 1);
    a.type = 2;  // peak detect
    // Replaces the buffer that channel() made. Type 2 comes back as the "max" column and type 3 as
    // "min". The maxima are {1, 2} in the first segment and {2, 2} in the second, which tells the
    // steps apart below.
    a.buffers = {floats({1.0f + static_cast<float>(s), 2.0f}, 2), floats({-1.0f, -2.0f}, 3)};
    Waveform d = channel("D0", {});
    // The origin must match channel 1's in the same segment, since channels with different time
    // bases are refused.
    d.origin = a.origin;
    d.segment = a.segment;
    // Turns the empty float buffer into a digital one: one byte per point, read back as 0.0 and
    // 1.0.
    d.buffers[0].type = 6;
    d.buffers[0].width = 1;
    d.buffers[0].states = {0, 1};
    file.waveforms.push_back(a);
    file.waveforms.push_back(d);
  }
  const std::string bytes = keysight_bin_builder::build(file);
  ColumnList list;
  std::string error;
  ASSERT_TRUE(list_columns_in(bytes, "seg.bin", {}, &list, &error)) << error;
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "1 max", "1 min", "D0"}));
  EXPECT_EQ(list.steps, 2);
  EXPECT_EQ(list.units[3].dimension, Dimension::kUnknown);  // states, not volts
  const std::vector<ColumnData> out = read_all(bytes, 4);
  ASSERT_EQ(out.size(), 2U);
  // Segment steps count from 1, so the second result is step 2.
  EXPECT_EQ(out[1].step, 2);
  EXPECT_EQ(out[1].columns[0][0], -2e-9);
  EXPECT_EQ(out[1].columns[1], (std::vector<double>{2.0, 2.0}));
  EXPECT_EQ(out[1].columns[2], (std::vector<double>{-1.0, -2.0}));
  EXPECT_EQ(out[1].columns[3], (std::vector<double>{0.0, 1.0}));

  // Two waveforms of one label and one segment index are two channels, not two segments.
  File twins;
  // Both waveforms keep the same default segment index, so only their position tells them apart;
  // the second gets the suffix " (2)".
  twins.waveforms = {channel("1", {1.0f}), channel("1", {2.0f})};
  // The list from the segmented file is passed in again, so its contents must be replaced: steps
  // has to go from 2 back to 0.
  ASSERT_TRUE(list_columns_in(keysight_bin_builder::build(twins), "twins.bin", {}, &list, &error))
      << error;
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "1", "1 (2)"}));
  EXPECT_EQ(list.steps, 0);
}

// Bad input: each an error naming the file and the field, never a read outside the file.
TEST(KeysightBin, RefusesHeadersThatDoNotDescribeTheirSamples) {
  struct Case {
    const char* what;
    File file;
    std::size_t cut = 0;  // bytes cut off the end
    std::string error;
  };
  std::vector<Case> cases;
  // Each case changes a fresh copy of the two-channel file, so no change carries over to the next
  // case. The type of change is auto so that each lambda can be passed directly.
  const auto add = [&](const char* what, auto change, std::string error, std::size_t cut = 0) {
    File file = two_channels();
    change(file);
    cases.push_back({what, file, cut, std::move(error)});
  };
  // The size field is written before the cut, so it still says 340 while 336 bytes remain.
  add(
      "cut short", [](File&) {},
      "scope.bin: the file size field says 340 bytes, but the file holds 336 (cut short?)", 4);
  // A size field of 300 is below the 332 bytes left and passes the size check, so the sample range
  // must catch the cut: 328 + 12 = 340 is past 332.
  add(
      "cut after a consistent size field", [](File& f) { f.file_size = 300; },
      "scope.bin: waveform 2: its 12 bytes of samples from byte 328 lie past the end of the file "
      "(332 bytes)",
      8);
  add(
      "no waveforms", [](File& f) { f.count = 0; }, "scope.bin: the number of waveforms is 0");
  // The two real waveforms are walked first; the error comes at the third header, which would
  // start exactly at the end of the file.
  add(
      "more waveforms than the file holds", [](File& f) { f.count = 2000000000; },
      "scope.bin: waveform 3: its header lies past the end of the file (byte 340 of 340)");
  add(
      "8-bit codes under a header of floats", [](File& f) { f.waveforms[0].buffers[0].size = 3; },
      "scope.bin: waveform 1: buffer size 3 bytes is not its 3 points of 4 bytes");
  // 2147483647 points of 4 bytes are 8589934588 bytes, more than 32 bits hold; the mismatch with
  // 12 must still be seen.
  add(
      "points that overflow the buffer", [](File& f) { f.waveforms[1].points = 2147483647; },
      "scope.bin: waveform 2: buffer size 12 bytes is not its 2147483647 points of 4 bytes");
  add(
      "a buffer past the end",
      [](File& f) {
        // Size and points change together, 1000000 * 4 = 4000000, so they agree with each other
        // and the check against the end of the file is the one that fails.
        f.waveforms[1].buffers[0].size = 4000000;
        f.waveforms[1].points = 1000000;
      },
      "scope.bin: waveform 2: its 4000000 bytes of samples from byte 328 lie past the end of the "
      "file (340 bytes)");
  add(
      "an unknown sample width", [](File& f) { f.waveforms[0].buffers[0].width = 2; },
      "scope.bin: waveform 1: 2 bytes per point is not a sample width of float buffers (4)");
  add(
      "an unknown buffer type", [](File& f) { f.waveforms[0].buffers[0].type = 4; },
      "scope.bin: waveform 1: buffer type 4 is not one this reader knows (1 to 3: float samples; "
      "5, 6: digital states)");
  add(
      "a header shorter than its fields", [](File& f) { f.waveforms[0].header_size = 100; },
      "scope.bin: waveform 1: header size 100 is less than the 140 bytes of its fields (version "
      "AG10; this reader reads the layout of AG10 and RG01 to RG03)");
  add(
      "a frequency record", [](File& f) { f.waveforms[0].x_units = 6; },
      "scope.bin: waveform 1: x units 6 is not seconds (2): not a time record");
  add(
      "a zero increment",
      [](File& f) {
        // Both waveforms change, so their time bases still agree and the increment itself is what
        // is refused.
        for (Waveform& w : f.waveforms) w.increment = 0;
      },
      "scope.bin: waveform 1: x increment 0 s is not a positive time");
  add(
      "a NaN increment",
      [](File& f) {
        // NaN compares false with any number, so a test for "zero or less" would let it through.
        for (Waveform& w : f.waveforms) w.increment = std::numeric_limits<double>::quiet_NaN();
      },
      "scope.bin: waveform 1: x increment nan s is not a positive time");
  add(
      "channels on other time bases", [](File& f) { f.waveforms[1].origin = 0; },
      "scope.bin: channel '2' starts at 0 s, '1' at -1e-09 s: the channels of one file must "
      "share their time base");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = keysight_bin_builder::build(c.file);
    // Cutting after the build leaves the header fields describing the whole file.
    bytes.resize(bytes.size() - c.cut);
    ColumnList list;
    std::string error;
    // Listing the columns alone must find the fault, before any samples are asked for.
    EXPECT_FALSE(list_columns_in(bytes, "scope.bin", {}, &list, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace rerorev
