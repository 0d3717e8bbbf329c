// Tektronix .isf files built from the programmer manual's preamble and curve block
// (tek_builder.h): both keyword spellings, both byte orders and every sample type, the
// vertical offset's sign, the point offset in the time, and preambles that are wrong.
#include "formats/tek_isf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/tek_builder.h"

namespace rerorev {
namespace {

using tek_builder::Isf;

// Lists the columns, then reads columns 0 and 1: the time and the channel. The fixed file name
// matters, as it begins the expected error texts and supplies the channel name when the preamble
// has none.
bool read(const std::string& bytes, ColumnList* list, std::vector<ColumnData>* out,
          std::string* error) {
  std::vector<std::string> warnings;
  return list_columns_in(bytes, "tek0001.isf", {}, list, error) &&
         read_columns_in(bytes, "tek0001.isf", {}, {0, 1}, out, &warnings, error);
}

// Takes each case from the builder through format detection to the finished columns, with a scale
// and time base in which no term is zero.
TEST(TekIsf, ReadsBothSpellingsByteOrdersAndSampleTypes) {
  struct Case {
    bool abbreviated;
    bool big;
    int bytes;
    const char* format;
    std::vector<double> codes;
  };
  // The integer codes reach the limits of the 1-byte and 2-byte types, where a wrong sign or byte
  // order shows at once; 70000 does not fit in 16 bits. The values -0.5 and 1.25 are exact as
  // floats, so the 4-byte case can be compared as closely as the others.
  const Case cases[] = {
      {true, true, 2, "RI", {-32768, -5, 0, 32767}},
      {false, false, 2, "RI", {-300, 300}},
      {true, false, 1, "RI", {-128, 127}},
      {false, true, 1, "RP", {0, 255}},
      {true, true, 2, "RP", {0, 65535}},
      {false, false, 4, "RI", {-70000, 70000}},
      {true, false, 4, "FP", {-0.5, 1.25}},
      {false, true, 8, "FP", {1.0 / 3.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.abbreviated ? "abbreviated " : "full ") + (c.big ? "MSB " : "LSB ") +
                 c.format + std::to_string(c.bytes));
    Isf f;
    f.abbreviated = c.abbreviated;
    f.big_endian = c.big;
    f.bytes = c.bytes;
    f.binary_format = c.format;
    f.codes = c.codes;
    f.y_multiplier = 0.01;
    f.y_offset = 10;  // codes: taken off before the multiplier
    f.y_zero = 0.5;   // volts: added after it
    f.x_increment = 1e-9;
    f.x_zero = -2e-6;
    // Puts sample 0 three intervals before x_zero, at -2.003e-6.
    f.point_offset = 3;
    const std::string bytes = tek_builder::isf(f);
    EXPECT_EQ(detect_format(bytes), InputFormat::kTekIsf);
    ColumnList list;
    std::vector<ColumnData> data;
    std::string error;
    ASSERT_TRUE(read(bytes, &list, &data, &error)) << error;
    EXPECT_EQ(list.names, (std::vector<std::string>{"time", "Ch1"}));
    EXPECT_EQ(list.units[1].dimension, Dimension::kVoltage);
    // Stops the test on a wrong count, before the loop indexes by the expected one.
    ASSERT_EQ(data[0].columns[1].size(), c.codes.size());
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      // Code 0 must give 0.4; with the offset's sign reversed it would give 0.6. The comparison
      // allows for rounding, since the reader folds the offset into one constant first.
      EXPECT_DOUBLE_EQ(data[0].columns[1][i], 0.5 + 0.01 * (c.codes[i] - 10)) << i;
      EXPECT_DOUBLE_EQ(data[0].columns[0][i], -2e-6 + 1e-9 * (static_cast<double>(i) - 3)) << i;
    }
  }
}

// A current probe's channel is in amperes; a preamble without an identifier names the
// channel after the file.
TEST(TekIsf, UnitAndNameComeFromThePreamble) {
  Isf f;
  f.y_unit = "A";
  // The builder still writes the keyword, with empty quotes, so this reaches the fallback for an
  // empty name and not the one for a missing identifier.
  f.waveform_id = "";
  ColumnList list;
  std::vector<ColumnData> data;
  std::string error;
  ASSERT_TRUE(read(tek_builder::isf(f), &list, &data, &error)) << error;
  EXPECT_EQ(list.names[1], "tek0001");
  EXPECT_EQ(list.units[1].dimension, Dimension::kCurrent);
}

// A FastFrame curve: NR_FR frames of NR_PT points, one after the other, each a step.
TEST(TekIsf, FramesAreSteps) {
  Isf f;
  f.codes = {1, 2, 3, 4, 5, 6};
  // Needed because the builder would otherwise declare all 6 codes as the points of one frame.
  f.declared_points = 2;
  f.extra = "NR_FR 3;";
  // With the zero and offset left at 0, the values equal the codes exactly, so whole vectors can
  // be compared.
  f.y_multiplier = 1;
  ColumnList list;
  std::vector<ColumnData> data;
  std::string error;
  ASSERT_TRUE(read(tek_builder::isf(f), &list, &data, &error)) << error;
  EXPECT_EQ(list.steps, 3);
  ASSERT_EQ(data.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // Frame k = 1 holds codes 3 and 4. A wrong step between frames would shift this pair.
    EXPECT_EQ(data[k].columns[1], (std::vector<double>{2.0 * k + 1, 2.0 * k + 2}));
    EXPECT_EQ(data[k].columns[0], data[0].columns[0]);
  }
  // Four frames pass the frame check, as the block has 6 samples, but leave 6 / 4 = 1 whole point
  // each, fewer than the 2 declared.
  f.extra = "NR_FR 4;";
  EXPECT_FALSE(read(tek_builder::isf(f), &list, &data, &error));
  EXPECT_EQ(error,
            "tek0001.isf: NR_PT (NR_P) 2 samples of 2 bytes in each of 4 frames are not in the "
            "curve block of 12 bytes");
}

// The messages are compared in full, so a change of wording in the reader has to be made here as
// well.
TEST(TekIsf, BadPreamblesNameTheKeyword) {
  struct Case {
    const char* what;
    // Makes one change to a default Isf, so that the error can come from nothing else.
    void (*spoil)(Isf*);
    const char* error;
  };
  // The positions 256 and 263 in one message follow from the length of the default preamble. A
  // change to a default in Isf, even to the waveform identifier, moves them.
  const Case cases[] = {
      {"a multiplier that is not a number", [](Isf* f) { f->y_multiplier_text = "1,5E-3"; },
       "tek0001.isf: YMULT (YMU) '1,5E-3' is not a number"},
      {"a sample width of 3", [](Isf* f) { f->bytes = 3; },
       "tek0001.isf: BYT_NR (BYT_N) and BN_FMT (BN_F) '3' and 'RI' are not a sample type read "
       "(RI or RP of 1, 2 or 4 bytes; FP of 4 or 8)"},
      {"a zero interval", [](Isf* f) { f->x_increment = 0; },
       "tek0001.isf: XINCR (XIN) 0 is not a positive sample interval"},
      {"more points than the block", [](Isf* f) { f->declared_points = 4; },
       "tek0001.isf: NR_PT (NR_P) 4 samples of 2 bytes are not in the curve block of 6 bytes"},
      {"a block longer than the file", [](Isf* f) { f->declared_length = 600; },
       "tek0001.isf: the curve block's length 600 bytes from byte 256 lie past the end of the "
       "file (263 bytes)"},
      {"an envelope", [](Isf* f) { f->extra = "PT_F ENV;"; },
       "tek0001.isf: PT_FMT (PT_F) 'ENV' is not a record of single samples (Y): an envelope's "
       "pairs are not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Isf f;
    c.spoil(&f);
    ColumnList list;
    std::vector<ColumnData> data;
    std::string error;
    EXPECT_FALSE(read(tek_builder::isf(f), &list, &data, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(TekIsf, FileCutShortAnywhereIsAnError) {
  const std::string bytes = tek_builder::isf(Isf{});
  // The longest cut tried drops the line end and the last sample byte, leaving 5 of the block's 6
  // bytes.
  for (std::size_t size = 0; size + 1 < bytes.size(); ++size) {  // the final line end is not read
    ColumnList list;
    std::string error;
    ReadOptions options;
    // The format is given outright because the shortest cuts do not hold enough letters to pass
    // tek_isf_signature.
    options.format = InputFormat::kTekIsf;
    ASSERT_FALSE(list_columns_in(bytes.substr(0, size), "tek0001.isf", options, &list, &error))
        << size;
    // Finds the text at position 0 or not at all: each message must begin with the file's name.
    EXPECT_EQ(error.rfind("tek0001.isf: ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace rerorev
