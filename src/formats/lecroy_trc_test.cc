// Teledyne LeCroy .trc files built from the WAVEDESC template LECROY_2_3 (lecroy_builder.h):
// both widths and byte orders, the vertical offset taken off, the channel's name and unit,
// sequence segments as steps timed from their triggers, and descriptors that are wrong.
#include "formats/lecroy_trc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/lecroy_builder.h"

namespace rerorev {
namespace {

using lecroy_builder::Trc;

// Lists the columns, then reads the time and the one channel. The second call is skipped when the
// first fails, so the error is the first one met. The path given here is the prefix of the
// expected messages.
bool read(const std::string& bytes, ColumnList* list, std::vector<ColumnData>* out,
          std::string* error) {
  std::vector<std::string> warnings;
  return list_columns_in(bytes, "C3--run--00001.trc", {}, list, error) &&
         read_columns_in(bytes, "C3--run--00001.trc", {}, {0, 1}, out, &warnings, error);
}

// The results are compared exactly, so the expected values repeat the reader's arithmetic in
// double.
TEST(LecroyTrc, ReadsBothWidthsAndByteOrders) {
  struct Case {
    bool sixteen;
    bool big;
    bool prefix;
    std::vector<double> codes;
  };
  // The codes include the ends of both ranges, which shows that the sign is kept. 258 is 0x0102
  // and would read as 513 with its bytes swapped, so a wrong byte order cannot pass.
  const Case cases[] = {
      {true, false, true, {-32768, -1, 0, 32767}},
      {true, true, false, {-300, 258, 300}},
      {false, false, false, {-128, -1, 127}},
      {false, true, true, {5, -5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sixteen ? "16" : "8") + (c.big ? " big" : " little"));
    Trc t;
    t.sixteen_bits = c.sixteen;
    t.big_endian = c.big;
    t.block_prefix = c.prefix;
    t.segments = {c.codes};
    // Source 2 must give "C3"; a name taken from the path would be the longer "C3--run--00001".
    t.wave_source = 2;
    t.gain = 0.1f;
    t.offset = 0.25f;
    t.interval = 1e-9f;
    t.horiz_offset = -5e-9;
    const std::string bytes = lecroy_builder::trc(t);
    EXPECT_EQ(detect_format(bytes), InputFormat::kLecroyTrc);
    ColumnList list;
    std::vector<ColumnData> data;
    std::string error;
    ASSERT_TRUE(read(bytes, &list, &data, &error)) << error;
    EXPECT_EQ(list.names, (std::vector<std::string>{"time", "C3"}));
    EXPECT_EQ(list.units[1].dimension, Dimension::kVoltage);
    ASSERT_EQ(data.size(), 1u);
    ASSERT_EQ(data[0].columns[1].size(), c.codes.size());
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      // The header's single-precision fields exactly, the value computed in double.
      EXPECT_EQ(data[0].columns[1][i], static_cast<double>(0.1f) * c.codes[i] - 0.25) << i;
      EXPECT_EQ(data[0].columns[0][i], static_cast<double>(i) * static_cast<double>(1e-9f) - 5e-9);
    }
  }
}

// horiz_offset keeps its default of -5e-9, which differs from the three trigger offsets, so a
// segment timed from the wrong field fails.
TEST(LecroyTrc, SequenceSegmentsAreStepsFromTheirTriggers) {
  Trc t;
  t.segments = {{1, 2}, {3, 4}, {5, 6}};
  t.trigger_offsets = {-2e-9, -3e-9, -4e-9};
  // With gain 1 and offset 0 the values equal the codes and can be compared with the segments
  // directly.
  t.gain = 1;
  t.offset = 0;
  t.vertical_unit = "A";
  t.wave_source = 9;  // not an input channel: the trace's label names it
  t.trace_label = "Z1";
  ColumnList list;
  std::vector<ColumnData> data;
  std::string error;
  ASSERT_TRUE(read(lecroy_builder::trc(t), &list, &data, &error)) << error;
  EXPECT_EQ(list.names[1], "Z1");
  EXPECT_EQ(list.units[1].dimension, Dimension::kCurrent);
  EXPECT_EQ(list.steps, 3);
  ASSERT_EQ(data.size(), 3u);
  for (std::size_t s = 0; s < 3; ++s) {
    EXPECT_EQ(data[s].step, static_cast<int>(s + 1));
    EXPECT_EQ(data[s].columns[1], t.segments[s]);
    EXPECT_EQ(data[s].columns[0][0], t.trigger_offsets[s]);
  }
}

TEST(LecroyTrc, BadDescriptorsNameTheField) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. Each case spoils a
    // fresh default file: three 16-bit codes behind an 11-byte prefix.
    void (*spoil)(Trc*);
    const char* error;
  };
  const Case cases[] = {
      {"an older template", [](Trc* t) { t->template_name = "LECROY_1_0"; },
       "C3--run--00001.trc: a Teledyne LeCroy .trc file of template 'LECROY_1_0': template "
       "LECROY_2_3 is read"},
      {"an unknown width", [](Trc* t) { t->comm_type = 2; },
       "C3--run--00001.trc: COMM_TYPE 2 is not a sample width (0: 8 bits, 1: 16 bits)"},
      {"a zero interval", [](Trc* t) { t->interval = 0; },
       "C3--run--00001.trc: HORIZ_INTERVAL 0 is not a positive sample interval"},
      {"a count that the array does not hold", [](Trc* t) { t->declared_count = 2000000000; },
       "C3--run--00001.trc: WAVE_ARRAY_1 6 bytes are not WAVE_ARRAY_COUNT 2000000000 samples of "
       "2 bytes"},
      {"an array past the end",
       [](Trc* t) {
         // Both fields change so that they agree, 1000 * 2 = 2000, and the check against the
         // file's end is reached. The file holds 11 + 346 + 6 = 363 bytes, with the samples from
         // byte 357.
         t->declared_count = 1000;
         t->declared_bytes = 2000;
       },
       "C3--run--00001.trc: the file ends (at byte 363) within the samples (WAVE_ARRAY_1) (2000 "
       "bytes from byte 357)"},
      {"a negative block", [](Trc* t) { t->declared_bytes = -2; },
       "C3--run--00001.trc: WAVE_ARRAY_1 -2 is negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trc t;
    c.spoil(&t);
    ColumnList list;
    std::vector<ColumnData> data;
    std::string error;
    EXPECT_FALSE(read(lecroy_builder::trc(t), &list, &data, &error));
    EXPECT_EQ(error, c.error);
  }
}

// Two segments bring in the trigger time array, so the cuts fall in the prefix, the descriptor,
// the trigger times and the samples. Even the loss of the last byte must fail, since the whole
// sample array has to be present.
TEST(LecroyTrc, FileCutShortAnywhereIsAnError) {
  Trc t;
  t.segments = {{1, 2}, {3, 4}};
  const std::string bytes = lecroy_builder::trc(t);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    ColumnList list;
    std::string error;
    ReadOptions options;
    // The format is given because a short piece, down to the empty one, does not hold the
    // signature that detection needs.
    options.format = InputFormat::kLecroyTrc;
    ASSERT_FALSE(list_columns_in(bytes.substr(0, size), "x.trc", options, &list, &error)) << size;
    // The message depends on where the cut falls, so only the file name at its start is checked.
    EXPECT_EQ(error.rfind("x.trc: ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace rerorev
