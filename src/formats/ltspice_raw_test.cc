// LTspice is not available on these machines: these files are built from its published
// layout (raw_builder.h): a UTF-16LE header, the time as an 8-byte double and the other
// traces as 4-byte floats unless the flags say "double", a negative time for a compressed
// point, the steps of a stepped run one after another, and the ASCII variant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/raw_builder.h"

namespace rerorev {
namespace {

using raw_builder::Plot;

Plot transient(const std::string& flags, bool binary = true) {
  Plot plot;
  plot.flags = flags;
  plot.binary = binary;
  plot.variables = {{"time", "time"}, {"V(sw)", "voltage"}, {"I(L1)", "device_current"}};
  plot.points = {{0.0, 0.1, 1.0 / 3.0},
                 {1e-6, 399.9, -2.0 / 3.0},
                 {-2e-6, 1.0 / 7.0, 12.5},  // a compressed point
                 {3e-6, 0.0, -1e-9}};
  return plot;
}

bool read(const std::string& bytes, const std::vector<std::size_t>& wanted,
          std::vector<ColumnData>* out, std::string* error) {
  std::vector<std::string> warnings;
  const bool ok = read_columns_in(bytes, "sim.raw", {}, wanted, out, &warnings, error);
  EXPECT_TRUE(warnings.empty());
  return ok;
}

// Both widths and the ASCII variant: 4-byte traces come back as the floats written, the
// 8-byte ones exact, and the time of a compressed point as its absolute value.
TEST(LtspiceRaw, ReadsBothWidthsAndTheAsciiVariant) {
  struct Case {
    const char* what;
    Plot plot;
    bool single;  // traces after the time are 4-byte floats
  };
  const Case cases[] = {
      {"binary, 4-byte traces", transient("real forward"), true},
      {"binary, all 8-byte", transient("real forward double"), false},
      {"ascii", transient("real forward", false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = raw_builder::ltspice(c.plot);
    EXPECT_EQ(detect_format(bytes), InputFormat::kLtspiceRaw);
    ColumnList list;
    std::string error;
    ASSERT_TRUE(list_columns_in(bytes, "sim.raw", {}, &list, &error)) << error;
    EXPECT_EQ(list.format, InputFormat::kLtspiceRaw);
    EXPECT_EQ(list.names, (std::vector<std::string>{"time", "V(sw)", "I(L1)"}));
    EXPECT_EQ(list.steps, 0);

    std::vector<ColumnData> data;
    ASSERT_TRUE(read(bytes, {0, 1, 2}, &data, &error)) << error;
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].step, 0);
    EXPECT_EQ(data[0].columns[0], (std::vector<double>{0.0, 1e-6, 2e-6, 3e-6}));
    for (std::size_t p = 0; p < c.plot.points.size(); ++p) {
      for (std::size_t v = 1; v < 3; ++v) {
        const double written = c.plot.points[p][v];
        const double expected = c.single        ? static_cast<double>(static_cast<float>(written))
                                : c.plot.binary ? written
                                                : std::stod(raw_builder::text_value(written));
        EXPECT_EQ(data[0].columns[v][p], expected) << p << " " << v;
      }
    }
  }
}

// A stepped run: one result per step, split where the time starts again, each numbered.
TEST(LtspiceRaw, SteppedRunGivesOneResultPerStep) {
  for (const bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    Plot plot;
    plot.flags = "real forward stepped";
    plot.binary = binary;
    plot.variables = {{"time", "time"}, {"V(out)", "voltage"}};
    const std::vector<std::size_t> lengths = {3, 4, 2};
    for (std::size_t step = 0; step < lengths.size(); ++step) {
      for (std::size_t i = 0; i < lengths[step]; ++i) {
        const double t = i * 1e-6;
        plot.points.push_back({i == 1 ? -t : t, 10.0 * (step + 1) + i});
      }
    }
    const std::string bytes = raw_builder::ltspice(plot);
    ColumnList list;
    std::string error;
    ASSERT_TRUE(list_columns_in(bytes, "sim.raw", {}, &list, &error)) << error;
    EXPECT_EQ(list.steps, 3);
    std::vector<ColumnData> data;
    ASSERT_TRUE(read(bytes, {1}, &data, &error)) << error;
    ASSERT_EQ(data.size(), 3u);
    for (std::size_t step = 0; step < 3; ++step) {
      EXPECT_EQ(data[step].step, static_cast<int>(step + 1));
      std::vector<double> expected;
      for (std::size_t i = 0; i < lengths[step]; ++i) expected.push_back(10.0 * (step + 1) + i);
      EXPECT_EQ(data[step].columns[0], expected);
    }
  }
}

// FastAccess files hold the values trace by trace.
TEST(LtspiceRaw, ReadsFastAccessOrder) {
  const Plot plot = transient("real forward FastAccess");
  std::string bytes = raw_builder::utf16(raw_builder::header(plot, true));
  for (std::size_t v = 0; v < 3; ++v) {
    for (const auto& point : plot.points) {
      if (v == 0) {
        raw_builder::append_le(bytes, &point[0], 8);
      } else {
        const float single = static_cast<float>(point[v]);
        raw_builder::append_le(bytes, &single, 4);
      }
    }
  }
  std::vector<ColumnData> data;
  std::string error;
  ASSERT_TRUE(read(bytes, {2, 0}, &data, &error)) << error;
  EXPECT_EQ(data[0].columns[1], (std::vector<double>{0.0, 1e-6, 2e-6, 3e-6}));
  EXPECT_EQ(data[0].columns[0][3], static_cast<double>(-1e-9f));
}

TEST(LtspiceRaw, BadFilesSayWhatIsWrong) {
  const std::string bytes = raw_builder::ltspice(transient("real forward"));
  std::string odd = raw_builder::ltspice(transient("real forward", false));
  odd[odd.size() - 9] = '\x04';  // a character outside ASCII among the values
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {bytes.substr(0, bytes.size() - 1),
       "sim.raw: the values of plot 1 end early: 'No. Points: 4' of 3 traces need 64 bytes "
       "after the header (byte " +
           std::to_string(bytes.size() - 64) + "), the file holds 63 (3 whole points)"},
      {raw_builder::utf16("time\tV(sw)\n0\t1\n"),
       "sim.raw: UTF-16 text that is not a raw file: it begins with 'time V(sw)', not "
       "'Title:'"},
      {odd, "sim.raw: byte " + std::to_string(odd.size() - 10) +
                ": a character that is not ASCII among the values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(detect_format(c.bytes), InputFormat::kLtspiceRaw);
    std::vector<ColumnData> data;
    std::string error;
    EXPECT_FALSE(read(c.bytes, {0}, &data, &error));
    EXPECT_EQ(error, c.message);
  }
}

// An 8-bit header that names LTspice on its Command line (older versions) is read with
// LTspice's value widths.
TEST(LtspiceRaw, EightBitHeaderNamingLtspice) {
  const Plot plot = transient("real forward");
  std::string bytes = raw_builder::header(plot, true);
  bytes += raw_builder::ltspice(plot).substr(raw_builder::utf16(bytes).size());
  EXPECT_EQ(detect_format(bytes), InputFormat::kLtspiceRaw);
  std::vector<ColumnData> data;
  std::string error;
  ASSERT_TRUE(read(bytes, {0, 2}, &data, &error)) << error;
  EXPECT_EQ(data[0].columns[0][2], 2e-6);
  EXPECT_EQ(data[0].columns[1][1], static_cast<double>(static_cast<float>(-2.0 / 3.0)));
}

}  // namespace
}  // namespace rerorev
