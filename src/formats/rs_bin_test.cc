// Rohde & Schwarz BIN exports built from the user manuals' description (rs_bin_builder.h):
// the float export with its settling samples, raw 8- and 16-bit codes with the manual's
// conversion, the samples file beside the metadata (or missing), and headers that do not
// fit their samples.
#include "formats/rs_bin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/rs_bin_builder.h"

namespace rerorev {
namespace {

using rs_bin_builder::float_props;
using Props = std::map<std::string, std::string>;

bool capture_of(const Props& props, const std::string& samples, Capture* capture,
                std::string* error) {
  *capture = Capture{};
  return rs_capture(rs_bin_builder::metadata(props), "run.bin", samples, "run.Wfm.bin", capture,
                    error) &&
         check_capture(*capture, samples, "run.bin", error);
}

std::vector<double> values_of(const Capture& capture, const std::string& samples) {
  std::vector<double> values(capture.samples);
  decode_samples(samples, capture.channels[0].segments[0], capture.samples, values.data());
  return values;
}

// The waveform's samples after the leading settling ones, from XStart; floats as written
// whatever ByteOrder says, raw codes by the manual's formula in either byte order.
TEST(RsBin, ReadsFloatsAndRawCodesAfterTheSettlingSamples) {
  Capture capture;
  std::string error;
  const std::string floats = rs_bin_builder::samples<float>({9.0f, -0.03125f, 0.5f, 1.0f, 9.0f});
  ASSERT_TRUE(capture_of(float_props(5, 3, 1), floats, &capture, &error)) << error;
  EXPECT_EQ(capture.channels[0].name, "CH1_TR1");
  EXPECT_EQ(capture.channels[0].unit.dimension, Dimension::kVoltage);
  EXPECT_EQ(capture.samples, 3U);
  EXPECT_EQ(capture.increment, 1.25e-6);
  EXPECT_EQ(capture.segment_x0, (std::vector<double>{-0.0025}));
  EXPECT_EQ(values_of(capture, floats), (std::vector<double>{-0.03125, 0.5, 1.0}));

  // The manual's examples: INT8 13 at 110 mV/div, 1 div up, 50 mV offset is -3.478 mV;
  // INT16 -61 at 50 mV/div (253 * 256 levels) is -0.4709 mV by its formula (the manual
  // prints ten times that, with a conversion factor ten times its formula's).
  struct Case {
    const char* what;
    Props props;
    std::string samples;
    double expected;  // as the manual prints it
    double digits;    // half its last printed digit
  };
  Props int8 = float_props(1, 1, 0);
  int8["SignalFormat"] = "eRS_SIGNAL_FORMAT_INT8BIT";
  int8["VerticalScale"] = "0.11";
  int8["VerticalPosition"] = "1";
  int8["VerticalOffset"] = "0.05";
  Props int16 = float_props(1, 1, 0);
  int16["SignalFormat"] = "eRS_SIGNAL_FORMAT_INT16BIT";
  int16["VerticalScale"] = "0.05";
  int16["NofQuantisationLevels"] = "64768";
  Props int16_lsb = int16;
  int16_lsb["ByteOrder"] = "eRS_BYTE_ORDER_LSB_FIRST";
  const Case cases[] = {
      {"INT8", int8, rs_bin_builder::samples<std::int8_t>({13}), -0.003478260869559, 1e-13},
      {"INT16, MSB first", int16, rs_bin_builder::samples<std::int16_t>({-61}, true),
       -4.709115612648221e-4, 1e-18},
      {"INT16, LSB first", int16_lsb, rs_bin_builder::samples<std::int16_t>({-61}),
       -4.709115612648221e-4, 1e-18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(capture_of(c.props, c.samples, &capture, &error)) << error;
    EXPECT_NEAR(values_of(capture, c.samples)[0], c.expected, c.digits);
  }
}

// Bad input: each an error naming the file and the field.
TEST(RsBin, RefusesHeadersThatDoNotFitTheirSamples) {
  struct Case {
    const char* what;
    Props props;
    std::string samples;
    std::string error;
  };
  const std::string five = rs_bin_builder::samples<float>({1, 2, 3, 4, 5});
  std::vector<Case> cases;
  const auto add = [&](const char* what, auto change, std::string samples, std::string error) {
    Props props = float_props(5, 3, 1);
    change(props);
    cases.push_back({what, props, std::move(samples), std::move(error)});
  };
  add(
      "samples file cut short", [](Props&) {}, five.substr(0, five.size() - 1),
      "run.Wfm.bin: its 5 values of 4 bytes lie past its end (27 bytes: cut short?)");
  add(
      "samples file without its header", [](Props&) {}, "abc",
      "run.Wfm.bin: its 8-byte header is cut short (3 bytes)");
  add(
      "a count that disagrees", [](Props& p) { p["SignalHardwareRecordLength"] = "6"; }, five,
      "run.Wfm.bin: it holds 5 values, but run.bin says SignalHardwareRecordLength 6");
  add(
      "a record past the stored samples", [](Props& p) { p["LeadingSettlingSamples"] = "3"; }, five,
      "run.bin: LeadingSettlingSamples 3 and SignalRecordLength 3 are more than the "
      "SignalHardwareRecordLength 5 samples stored");
  add(
      "an overflowing count", [](Props& p) { p["SignalRecordLength"] = "18446744073709551616"; },
      five, "run.bin: SignalRecordLength '18446744073709551616' is not a count of samples");
  add(
      "a missing field", [](Props& p) { p.erase("XStart"); }, five,
      "run.bin: the header has no XStart");
  add(
      "a zero interval", [](Props& p) { p["SignalResolution"] = "0"; }, five,
      "run.bin: the sample interval 0 s is not a positive time");
  add(
      "a NaN interval", [](Props& p) { p["SignalResolution"] = "nan"; }, five,
      "run.bin: SignalResolution 'nan' is not a number");
  add(
      "an unknown sample format",
      [](Props& p) { p["SignalFormat"] = "eRS_SIGNAL_FORMAT_XYDOUBLEFLOAT"; }, five,
      "run.bin: SignalFormat 'eRS_SIGNAL_FORMAT_XYDOUBLEFLOAT' is not one this reader knows "
      "(FLOAT, INT8, INT16)");
  add(
      "an envelope", [](Props& p) { p["InterleavedTraceCount"] = "2"; }, five,
      "run.bin: InterleavedTraceCount 2 (an envelope's values a sample) is not read: export the "
      "waveform without envelope");
  add(
      "several channels", [](Props& p) { p["MultiChannelExport"] = "eRS_ONOFF_ON"; }, five,
      "run.bin: MultiChannelExport is on: export each channel to its own file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Capture capture;
    std::string error;
    EXPECT_FALSE(capture_of(c.props, c.samples, &capture, &error));
    EXPECT_EQ(error, c.error);
  }
}

// Through a path: the samples beside the metadata are found by name; a missing one is named.
TEST(RsBin, ReadsTheSamplesFileBesideTheMetadata) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rerorev-rs-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string metadata = (dir / "run.bin").string();
  std::ofstream(metadata, std::ios::binary) << rs_bin_builder::metadata(float_props(3, 3, 0));
  ColumnList list;
  std::string error;
  EXPECT_FALSE(list_columns(metadata, {}, &list, &error));
  EXPECT_EQ(error, metadata + ": its samples file " + (dir / "run.Wfm.bin").string() +
                       ": No such file or directory");

  std::ofstream((dir / "run.Wfm.bin").string(), std::ios::binary)
      << rs_bin_builder::samples<float>({1, 2, 3});
  ASSERT_TRUE(list_columns(metadata, {}, &list, &error)) << error;
  EXPECT_EQ(list.format, InputFormat::kRsBin);
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "CH1_TR1"}));
  std::vector<ColumnData> out;
  std::vector<std::string> warnings;
  ASSERT_TRUE(read_columns(metadata, {}, {0, 1}, &out, &warnings, &error)) << error;
  ASSERT_EQ(out.size(), 1U);
  EXPECT_EQ(out[0].columns[0],
            (std::vector<double>{-0.0025, -0.0025 + 1.25e-6, -0.0025 + 2 * 1.25e-6}));
  EXPECT_EQ(out[0].columns[1], (std::vector<double>{1, 2, 3}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rerorev
