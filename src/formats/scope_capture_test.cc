// The capture seam every family's reader plugs into: the one pass that turns codes into
// values (each sample type, both byte orders), the checks that keep every read inside the
// file whatever a reader described, the synthesised time, and the rule that makes an
// unknown binary file an error rather than text.
#include "formats/scope_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/raw_builder.h"
#include "formats/scope_builder.h"

namespace rerorev {
namespace {

using scope_builder::Bytes;

// Codes at their extremes, in either byte order, come back as code * gain + offset exactly.
TEST(ScopeCapture, DecodesEverySampleTypeInEitherByteOrder) {
  // Codes are held as doubles, which represent every 32-bit integer and every float exactly, so
  // one table serves all the sample types without rounding the expected values.
  struct Case {
    SampleCode code;
    std::vector<double> codes;
  };
  // Some codes have bytes that all differ, so a wrong byte order shows: 258 is 0x0102 and would
  // read back as 513, and 16909060 is 0x01020304 and would read back as 67305985. The negative and
  // top-bit codes catch a signed type read as unsigned, or the reverse. The float row uses float
  // literals, so casting back to float when writing loses nothing.
  const Case cases[] = {
      {SampleCode::kInt8, {-128, -1, 0, 127}},
      {SampleCode::kUInt8, {0, 1, 128, 255}},
      {SampleCode::kInt16, {-32768, -1, 258, 32767}},
      {SampleCode::kUInt16, {0, 258, 32768, 65535}},
      {SampleCode::kInt32, {-2147483648.0, -1, 16909060, 2147483647}},
      {SampleCode::kUInt32, {0, 16909060, 4294967295.0}},
      {SampleCode::kFloat32, {-1.5f, 0.1f, 3.4e38f}},
      {SampleCode::kFloat64, {-0.1, 1e-300, 1.0 / 3.0}},
  };
  for (const Case& c : cases) {
    for (const bool big : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.code)) + (big ? " big" : " little"));
      Bytes b(big);
      b.text("xyz");  // the samples need not be aligned
      for (const double v : c.codes) {
        switch (c.code) {
          case SampleCode::kInt8:
            b.put(static_cast<std::int8_t>(v));
            break;
          case SampleCode::kUInt8:
            b.put(static_cast<std::uint8_t>(v));
            break;
          case SampleCode::kInt16:
            b.put(static_cast<std::int16_t>(v));
            break;
          case SampleCode::kUInt16:
            b.put(static_cast<std::uint16_t>(v));
            break;
          case SampleCode::kInt32:
            b.put(static_cast<std::int32_t>(v));
            break;
          case SampleCode::kUInt32:
            b.put(static_cast<std::uint32_t>(v));
            break;
          case SampleCode::kFloat32:
            b.put(static_cast<float>(v));
            break;
          case SampleCode::kFloat64:
            b.put(v);
            break;
        }
      }
      // The run starts at byte 3, just after the "xyz", and its stride of 0 means the samples are
      // packed at their own width. With these scales the 16-bit code 258 becomes 258 * 0.25 - 3 =
      // 61.5.
      SampleRun run{3, 0, c.code, big, 0.25, -3.0};
      std::vector<double> out(c.codes.size());
      decode_samples(b.str(), run, out.size(), out.data());
      for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], c.codes[i] * 0.25 - 3.0) << i;
    }
  }
}

// Interleaved channels: a stride longer than the sample takes every other one.
TEST(ScopeCapture, StrideSkipsTheOtherChannelsSamples) {
  Bytes b;
  for (std::int16_t v : {1, -1, 2, -2, 3, -3}) b.put(v);
  std::vector<double> out(3);
  // The first sample is at byte 2 and the stride is 4, so the reads fall at bytes 2, 6 and 10; the
  // last one ends exactly at the buffer's twelfth byte.
  decode_samples(b.str(), SampleRun{2, 4, SampleCode::kInt16, false, 1, 0}, 3, out.data());
  EXPECT_EQ(out, (std::vector<double>{-1, -2, -3}));
}

// A valid capture that needs a file of exactly six bytes: segment 1 takes bytes 0 to 2 and segment
// 2 bytes 3 to 5. The refusal cases each spoil a fresh copy, so it must keep passing check_capture
// with six bytes, or their errors would no longer come from the spoiled field.
Capture two_segments() {
  Capture c;
  c.family = "test";
  c.samples = 3;
  c.increment = 0.5;
  c.segment_x0 = {-1.0, 10.0};
  // These take the place of the single shift, and they differ so that a reader of the wrong
  // segment's shift is caught.
  c.segment_shift = {0.25, 0};
  CaptureChannel ch{"CH1",
                    SignalUnit{Dimension::kVoltage, 0, "V"},
                    {SampleRun{0, 0, SampleCode::kInt8, false, 2, 1},
                     SampleRun{3, 0, SampleCode::kInt8, false, 2, 1}}};
  c.channels.push_back(ch);
  return c;
}

TEST(ScopeCapture, SegmentsAreStepsWithTheirOwnTimes) {
  // As signed bytes these are 1, 2, 3 for the first segment and -1, -2, -3 for the second.
  const std::string bytes("\x01\x02\x03\xff\xfe\xfd", 6);
  const Capture c = two_segments();
  std::string error;
  ASSERT_TRUE(check_capture(c, bytes, "s.bin", &error)) << error;
  std::vector<ColumnData> out;
  // The channel is asked for before the time, so the columns must come back in the order wanted,
  // not in trace order: columns[0] is CH1 and columns[1] is the time.
  ASSERT_TRUE(read_capture(c, bytes, "s.bin", {1, 0}, &out, &error)) << error;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].step, 1);
  EXPECT_EQ(out[1].step, 2);
  // Gain 2 and offset 1 turn code 1 into 1 * 2 + 1 = 3.
  EXPECT_EQ(out[0].columns[0], (std::vector<double>{3, 5, 7}));
  // The first time is -1 + (0 + 0.25) * 0.5 = -0.875; the second segment, with shift 0, starts at
  // exactly 10.
  EXPECT_EQ(out[0].columns[1], (std::vector<double>{-0.875, -0.375, 0.125}));
  EXPECT_EQ(out[1].columns[0], (std::vector<double>{-1, -3, -5}));
  EXPECT_EQ(out[1].columns[1], (std::vector<double>{10, 10.5, 11}));
  ColumnList list;
  describe_capture(c, InputFormat::kTekWfm, &list);
  EXPECT_EQ(list.names, (std::vector<std::string>{"time", "CH1"}));
  EXPECT_EQ(list.units[0].text, "s");
  EXPECT_EQ(list.steps, 2);
  ASSERT_TRUE(list.capture);
  EXPECT_EQ(list.capture->samples, 3u);
  EXPECT_EQ(list.capture->segments, 2u);
  // Trace indices count from 0 but the message counts from 1: index 2 is reported as trace 3, and
  // the 2 traces are the time and CH1.
  EXPECT_FALSE(read_capture(c, bytes, "s.bin", {2}, &out, &error));
  EXPECT_EQ(error, "s.bin: no trace 3 (the capture has 2)");
}

// Whatever a reader described, nothing outside the file is read and nothing that is not a
// number becomes a time.
TEST(ScopeCapture, RefusesACaptureThatDoesNotFitItsFile) {
  const std::string bytes(6, '\0');
  struct Case {
    const char* what;
    void (*spoil)(Capture*);
    const char* error;
  };
  // The messages are compared whole. The run moved to byte 4 would need bytes 4 to 6 of a file
  // that ends at byte 5, and a stride of 3 puts the third sample at byte 6, also one too far.
  const Case cases[] = {
      {"no channel", [](Capture* c) { c->channels.clear(); },
       "s.bin: the capture holds no channel"},
      {"no samples", [](Capture* c) { c->samples = 0; }, "s.bin: the capture holds no samples"},
      {"a zero interval", [](Capture* c) { c->increment = 0; },
       "s.bin: the sample interval 0 s is not a positive time"},
      {"a NaN interval",
       [](Capture* c) { c->increment = std::numeric_limits<double>::quiet_NaN(); },
       "s.bin: the sample interval nan s is not a positive time"},
      {"a run past the end", [](Capture* c) { c->channels[0].segments[1].at = 4; },
       "s.bin: channel 1 'CH1', segment 2: its 3 samples from byte 4 lie past the end of the "
       "file (6 bytes)"},
      {"a run that starts past the end",
       [](Capture* c) { c->channels[0].segments[0].at = 1u << 31; },
       "s.bin: channel 1 'CH1', segment 1: its 3 samples from byte 2147483648 lie past the end "
       "of the file (6 bytes)"},
      {"a count whose bytes overflow",
       [](Capture* c) {
         // 2^60 samples of 16 bytes make 2^64, which wraps to 0 in 64 bits, so a plain product
         // would seem to fit the file.
         c->samples = std::uint64_t{1} << 60;
         c->channels[0].segments[0].stride = 16;
       },
       "s.bin: channel 1 'CH1', segment 1: its 1152921504606846976 samples from byte 0 lie past "
       "the end of the file (6 bytes)"},
      {"more doubles than memory holds", [](Capture* c) { c->samples = std::uint64_t{1} << 62; },
       "s.bin: 4611686018427387904 samples a channel do not fit in memory"},
      {"a stride past the end", [](Capture* c) { c->channels[0].segments[0].stride = 3; },
       "s.bin: channel 1 'CH1', segment 1: its 3 samples from byte 0 lie past the end of the "
       "file (6 bytes)"},
      {"a segment missing", [](Capture* c) { c->channels[0].segments.pop_back(); },
       "s.bin: channel 1 'CH1' holds 1 segments of the 2 captured"},
      {"a gain that is not a number",
       [](Capture* c) { c->channels[0].segments[0].gain = std::nan(""); },
       "s.bin: channel 1 'CH1', segment 1: the scale of its samples is not a number"},
      {"a time that overflows",
       [](Capture* c) {
         // The last time is 1.797e308 + 2 * 1e306 = 1.799e308, beyond the largest double, although
         // the start and the interval are both finite.
         c->segment_x0[1] = 1.797e308;
         c->increment = 1e306;
       },
       "s.bin: the time of segment 2 is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Capture capture = two_segments();
    c.spoil(&capture);
    std::string error;
    EXPECT_FALSE(check_capture(capture, bytes, "s.bin", &error));
    EXPECT_EQ(error, c.error);
  }
}

// Binary data is not a table, whatever else it is; text with a stray control byte stays
// text for its reader to name the value.
TEST(ScopeCapture, UnknownBinaryDataIsNotText) {
  raw_builder::Plot plot;
  plot.variables = {{"time", "time"}, {"v(a)", "voltage"}};
  plot.points = {{0, 0}, {1e-9, 1}, {2e-9, 0}};
  struct Case {
    const char* what;
    std::string head;
    InputFormat format;
    std::size_t at;
  };
  // The expected position is not simply the first odd byte: the image has 0x1a at byte 6 but is
  // reported at its NUL at byte 8, and the UTF-16 lookalike is reported at its 0x04, not at the
  // NUL at byte 1. Explicit lengths keep the embedded NULs in the strings, and the literal is
  // split after \0 because \03 would be read as one octal escape.
  const Case cases[] = {
      {"an image", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20), InputFormat::kBinary,
       8},
      {"a container of unknown samples", "HDR1" + std::string(200, '\x01'), InputFormat::kBinary,
       4},
      {"samples that look like UTF-16", std::string("\x80\x00\x3f\x00\x04\x00\xe6\x0f", 8),
       InputFormat::kBinary, 4},
      {"UTF-16 text", std::string("T\0e\0x\0t\0\r\0\n\0", 12), InputFormat::kLtspiceRaw, 0},
      {"a NUL in a value",
       std::string("t v\n0 1\n1 2\0"
                   "3\n2 5\n3 8\n",
                   22),
       InputFormat::kText, 0},
      {"a bell in a heading", "time v\a vdhi\n0 1 2\n1 2 3\n", InputFormat::kText, 0},
      {"a binary raw file", raw_builder::ngspice(plot), InputFormat::kNgspiceRaw, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For these rows only the absence of kBinary is checked; the exact format and the position in
    // the row are not compared.
    if (c.format != InputFormat::kBinary) {
      EXPECT_NE(detect_format(c.head), InputFormat::kBinary);
      continue;
    }
    EXPECT_EQ(detect_format(c.head), InputFormat::kBinary);
    EXPECT_EQ(binary_data_error("x.dat", c.head),
              "x.dat: not a table: binary data at byte " + std::to_string(c.at));
    ColumnList list;
    std::string error;
    // Listing the columns must fail with the same line that binary_data_error gives, so the user
    // sees the position of the byte.
    EXPECT_FALSE(list_columns_in(c.head, "x.dat", {}, &list, &error));
    EXPECT_EQ(error, "x.dat: not a table: binary data at byte " + std::to_string(c.at));
  }
}

}  // namespace
}  // namespace rerorev
