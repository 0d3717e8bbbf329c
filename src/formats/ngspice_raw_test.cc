/*
 * Builds small raw files in memory with raw_builder and checks what the formats readers make of
 * them: names, plots and steps from list_columns_in, values from read_columns_in, headers from
 * parse_raw_headers. Most tests start from the same five-point plot of three traces, change it or
 * the bytes made from it, and compare exact values or the whole error message. The expected byte
 * counts and line numbers follow from that plot's shape, so a change to it or to the builder's
 * layout moves them. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/raw_builder.h"
#include "formats/raw_header.h"

namespace rerorev {
namespace {

using raw_builder::Plot;

// Options that force a format, or leave it to detection with kAuto, and pick one plot by its
// Plotname or by its number in the file.
ReadOptions as(InputFormat format, std::string plot = {}) {
  ReadOptions options;
  options.format = format;
  options.raw_plot = std::move(plot);
  return options;
}

Plot transient(bool binary) {
  Plot plot;
  plot.binary = binary;
  plot.variables = {{"time", "time"}, {"v(sw)", "voltage"}, {"i(vil)", "current"}};
  for (int i = 0; i < 5; ++i) {
    const double t = i * 1e-7;
    // The added third makes values with no short decimal form, so a reader that drops digits gives
    // a different double.
    plot.points.push_back({t, 400.0 * std::sin(1e6 * t) + 1.0 / 3.0, -2.5e-3 * i});
  }
  return plot;
}

// The expected values of one trace across the points; `v` counts from 0 and must be below the
// number of values in each point, as nothing checks it.
std::vector<double> column(const Plot& plot, std::size_t v) {
  std::vector<double> values;
  for (const auto& point : plot.points) values.push_back(point[v]);
  return values;
}

// Reads `bytes` as if they were a file called run.raw, the name the expected messages begin with.
// `wanted` holds trace indices from 0.
bool read(const std::string& bytes, const ReadOptions& options,
          const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out, std::string* error,
          std::vector<std::string>* warnings = nullptr) {
  // Stands in when the caller passes no list, so that the reader is handed a real one either way.
  std::vector<std::string> ignored;
  return read_columns_in(bytes, "run.raw", options, wanted, out,
                         warnings != nullptr ? warnings : &ignored, error);
}

// Both encodings, detected from the content: the traces asked for, in the order asked,
// repeats allowed; binary values are the doubles written, text values those of "%.15e".
TEST(NgspiceRaw, ReadsBothEncodingsInTheOrderAsked) {
  for (const bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const Plot plot = transient(binary);
    const std::string bytes = raw_builder::ngspice(plot);
    EXPECT_EQ(detect_format(bytes), InputFormat::kNgspiceRaw);
    ColumnList list;
    std::string error;
    ASSERT_TRUE(list_columns_in(bytes, "run.raw", {}, &list, &error)) << error;
    EXPECT_EQ(list.names, (std::vector<std::string>{"time", "v(sw)", "i(vil)"}));
    // A single transient plot is no sweep: the list tells of 0 steps and the data comes as one
    // entry with step 0.
    EXPECT_EQ(list.steps, 0);
    EXPECT_EQ(list.plots, (std::vector<std::string>{"Transient Analysis"}));

    std::vector<ColumnData> data;
    // Trace 2 is asked for twice around trace 0, so a reader that sorts the indices or merges
    // repeats fails here.
    ASSERT_TRUE(read(bytes, {}, {2, 0, 2}, &data, &error)) << error;
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].step, 0);
    ASSERT_EQ(data[0].columns.size(), 3u);
    std::vector<double> current = column(plot, 2);
    std::vector<double> time = column(plot, 0);
    // Sixteen significant digits do not restore every double. The expected values take the same
    // way through text and back, which lets the comparison below stay exact.
    if (!binary) {
      for (double& value : current) value = std::stod(raw_builder::text_value(value));
      for (double& value : time) value = std::stod(raw_builder::text_value(value));
    }
    EXPECT_EQ(data[0].columns[0], current);
    EXPECT_EQ(data[0].columns[1], time);
    EXPECT_EQ(data[0].columns[2], current);
  }
}

// ngspice's write puts several plots in one file: the transient one is read unless another
// is named (by Plotname in any case, or by number); a complex or non-transient plot is an
// error that says so.
TEST(NgspiceRaw, ChoosesThePlot) {
  for (const bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    // Its first variable is a voltage, and the first variable is the scale: that is what the error
    // for this plot names.
    Plot op;
    op.plotname = "Operating Point";
    op.binary = binary;
    op.variables = {{"v(out)", "voltage"}, {"i(vs)", "current"}};
    op.points = {{5.0, 1e-3}};
    Plot ac;
    ac.plotname = "AC Analysis";
    ac.flags = "complex";
    ac.binary = binary;
    ac.variables = {{"frequency", "frequency"}, {"v(out)", "voltage"}};
    // Complex text values are pairs; binary ones two doubles each.
    const Plot tran = transient(binary);
    // The points of `ac` stay empty, and its complex values are appended here by hand after the
    // header.
    std::string ac_bytes = raw_builder::header(ac, false);
    // Three points of two variables, each a pair of 8-byte doubles: 3 * 2 * 16 = 96 bytes. With
    // another length the plot would not match its own point count.
    ac_bytes += binary ? std::string(std::size_t{96}, '\0')
                       : " 0\t1.0e+00,0.0e+00\n\t1.0e+00,-1.0e-03\n\n"
                         " 1\t1.0e+01,0.0e+00\n\t9.0e-01,-1.0e-02\n\n"
                         " 2\t1.0e+02,0.0e+00\n\t5.0e-01,-3.0e-01\n\n";
    // The header was made from no points, so it says 0; the count must agree with the three points
    // appended. 13 is the length of the text replaced.
    ac_bytes.replace(ac_bytes.find("No. Points: 0"), 13, "No. Points: 3");
    const std::string bytes = raw_builder::ngspice(op) + raw_builder::ngspice(tran) + ac_bytes;

    ColumnList list;
    std::string error;
    ASSERT_TRUE(list_columns_in(bytes, "run.raw", {}, &list, &error)) << error;
    EXPECT_EQ(list.plots,
              (std::vector<std::string>{"Operating Point", "Transient Analysis", "AC Analysis"}));
    // This index counts from 0, while the plot option and the messages count from 1: the same plot
    // is picked as "2" below.
    EXPECT_EQ(list.plot, 1u);
    EXPECT_EQ(list.names[1], "v(sw)");
    std::vector<ColumnData> data;
    ASSERT_TRUE(read(bytes, {}, {1}, &data, &error)) << error;
    EXPECT_EQ(data[0].columns[0].size(), 5u);
    ASSERT_TRUE(read(bytes, as(InputFormat::kAuto, "transient analysis"), {1}, &data, &error));
    ASSERT_TRUE(read(bytes, as(InputFormat::kAuto, "2"), {1}, &data, &error));

    EXPECT_FALSE(read(bytes, as(InputFormat::kAuto, "3"), {1}, &data, &error));
    EXPECT_EQ(error,
              "run.raw: plot 'AC Analysis' holds complex values: only a transient analysis "
              "(real values) can be read");
    EXPECT_FALSE(read(bytes, as(InputFormat::kAuto, "Operating Point"), {0}, &data, &error));
    EXPECT_EQ(error,
              "run.raw: plot 'Operating Point' is not a transient analysis: its scale is "
              "'v(out)' (voltage), not time");
    EXPECT_FALSE(
        read(bytes, as(InputFormat::kAuto, "DC transfer characteristic"), {0}, &data, &error));
    EXPECT_EQ(error,
              "run.raw: no plot 'DC transfer characteristic' in the file; its plots: 1 "
              "'Operating Point', 2 'Transient Analysis', 3 'AC Analysis'");
    // Without the transient plot the AC one moves up to number 2, as the message must show.
    const std::string no_transient = raw_builder::ngspice(op) + ac_bytes;
    EXPECT_FALSE(read(no_transient, {}, {0}, &data, &error));
    EXPECT_EQ(error,
              "run.raw: no transient plot in the file; its plots: 1 'Operating Point', 2 'AC "
              "Analysis'");
  }
}

// A loop that appends one transient plot per point writes a sweep: every transient plot is
// read, numbered from 1, unless --raw-plot picks one; plots with other traces are no sweep.
TEST(NgspiceRaw, SeveralTransientPlotsAreASweep) {
  // The second sweep point has its voltage raised by 1, so that steps given in the wrong order or
  // read twice from one plot are noticed.
  Plot second = transient(true);
  for (auto& point : second.points) point[1] += 1;
  // A plot of another kind between the two transient ones: steps must count transient plots (1 and
  // 2), while the plot option counts all of them, which makes the second transient plot "3".
  Plot op;
  op.plotname = "Operating Point";
  op.variables = {{"v(out)", "voltage"}};
  op.points = {{1.0}};
  const std::string bytes = raw_builder::ngspice(transient(true)) + raw_builder::ngspice(op) +
                            raw_builder::ngspice(second);
  std::vector<ColumnData> data;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(read(bytes, {}, {1}, &data, &error, &warnings)) << error;
  EXPECT_EQ(warnings, std::vector<std::string>{});
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].step, 1);
  EXPECT_EQ(data[1].step, 2);
  EXPECT_EQ(data[0].columns[0], column(transient(true), 1));
  EXPECT_EQ(data[1].columns[0], column(second, 1));
  ColumnList list;
  ASSERT_TRUE(list_columns_in(bytes, "run.raw", {}, &list, &error)) << error;
  EXPECT_EQ(list.steps, 2);
  ASSERT_TRUE(read(bytes, as(InputFormat::kAuto, "3"), {1}, &data, &error)) << error;
  ASSERT_EQ(data.size(), 1u);
  // A plot picked by number is read as a single run, so its step is 0 again, not 2.
  EXPECT_EQ(data[0].step, 0);
  EXPECT_EQ(data[0].columns[0], column(second, 1));

  // Same shape and point count, one trace renamed: the names alone must keep the plots from being
  // taken for a sweep.
  Plot other = transient(true);
  other.variables[2].first = "i(vih)";
  EXPECT_FALSE(read(raw_builder::ngspice(transient(true)) + raw_builder::ngspice(other), {}, {1},
                    &data, &error));
  EXPECT_EQ(error,
            "run.raw: transient plot 2 holds other traces than plot 1, so the plots are no "
            "sweep; --raw-plot picks one");
}

// Changes the first occurrence of `from`. If there is none, the test fails but goes on with the
// text as it was; EXPECT is needed here, since ASSERT cannot be used in a function that returns a
// value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Bad files: each message names the file, and the line or byte and what is wrong; nothing
// is read past the end (the sanitizer build checks that).
TEST(NgspiceRaw, BadFilesSayWhatIsWrong) {
  const std::string binary = raw_builder::ngspice(transient(true));
  const std::string ascii = raw_builder::ngspice(transient(false));
  // The offset of the first value byte: 8 is the length of "Binary:" with its line feed.
  const std::size_t header = binary.find("Binary:\n") + 8;
  // These plots declare counts that differ from what they hold, so that header and content
  // disagree.
  Plot short_list = transient(true);
  short_list.declared_variables = 4;
  Plot promised = transient(false);
  promised.declared_points = 7;
  Plot fewer = transient(false);
  fewer.declared_points = 3;
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {binary.substr(0, binary.size() - 5),
       "run.raw: the values of plot 1 end early: 'No. Points: 5' of 3 traces need 120 bytes "
       "after the header (byte " +
           std::to_string(header) + "), the file holds 115 (4 whole points)"},
      {replaced(binary, "No. Points: 5", "No. Points: 99999999999999999"),
       "run.raw: the values of plot 1 end early: 'No. Points: 99999999999999999' of 3 traces "
       "need 2399999999999999976 bytes after the header (byte " +
           std::to_string(header + 16) + "), the file holds 120 (5 whole points)"},
      {raw_builder::ngspice(promised),
       "run.raw:30: the values end after 5 of the 7 points that 'No. Points' promises"},
      {raw_builder::ngspice(fewer),
       "run.raw:24: more values than the 3 points that 'No. Points' promises"},
      {ascii.substr(0, ascii.size() - 30),
       "run.raw:29: the values end inside point 4 of the 5 that 'No. Points' promises"},
      {replaced(ascii, "\t-2.500000000000000e-03", "\t-2.5e-03x"),
       "run.raw:18: value '-2.5e-03x' of trace 3 (i(vil)) at point 1 is not a number"},
      {replaced(ascii, "\n1\t", "\n7\t"), "run.raw:16: point 1 expected, found '7'"},
      {raw_builder::ngspice(short_list),
       "run.raw:11: 'No. Variables: 4' (line 5), but 'Variables:' lists 3, then 'Binary:'"},
      {replaced(binary, "\t1\tv(sw)", "\t2\tv(sw)"), "run.raw:9: variable 1 is numbered 2"},
      {replaced(binary, "No. Points: 5", "No. Points: five"),
       "run.raw:6: 'No. Points' is not a count: 'five'"},
      {"Title: t\nPlotname: Transient Analysis\nVariables:\n\t0\ttime\ttime\nNo. Variables: 1\n",
       "run.raw:3: 'Variables:' before 'No. Variables:'"},
      {replaced(binary, "No. Points: 5\n", ""), "run.raw:10: the header has no 'No. Points:' line"},
      {binary.substr(0, header - 8),
       "run.raw:10: the header of plot 1 has no 'Binary:' or "
       "'Values:' line"},
      {replaced(binary, "Flags: real", "Flags: real unpadded"),
       "run.raw:4: 'Flags: unpadded' (traces of different lengths) cannot be read"},
      {binary + "\n\ngarbage",
       "run.raw: byte " + std::to_string(binary.size() + 2) +
           ": after the values of plot 1, neither another plot ('Title:') nor the end of the "
           "file"},
      {"Time,V(sw)\n0,1\n", "run.raw: not a raw file: it begins with 'Time,V(sw)', not 'Title:'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<ColumnData> data;
    std::string error;
    // The format is forced, so even content that is no raw file reaches the raw reader and gets
    // its message. All three traces are wanted, which includes the one with the bad number.
    EXPECT_FALSE(read(c.bytes, as(InputFormat::kNgspiceRaw), {0, 1, 2}, &data, &error));
    EXPECT_EQ(error, c.message);
  }
}

// A large plot is read by several threads, each taking some of the traces.
TEST(NgspiceRaw, LargePlotGivesEveryValue) {
  Plot plot;
  plot.variables = {
      {"time", "time"}, {"a", "voltage"}, {"b", "voltage"}, {"c", "current"}, {"d", "current"}};
  // 1048576 points of five doubles, 40 MiB as binary values. The test is about size, so a smaller
  // count could stop it from covering the threaded reading.
  const std::size_t points = std::size_t{1} << 20;
  for (std::size_t i = 0; i < points; ++i) {
    const double x = static_cast<double>(i);
    plot.points.push_back({x * 1e-9, x, -x, x * 0.5, x + 0.25});
  }
  const std::string bytes = raw_builder::ngspice(plot);
  std::vector<ColumnData> data;
  std::string error;
  // In reverse order, so wanted column k is trace 4 - k; a thread that fills the wrong column is
  // caught because the traces differ.
  ASSERT_TRUE(read(bytes, {}, {4, 3, 2, 1, 0}, &data, &error)) << error;
  for (std::size_t k = 0; k < 5; ++k) {
    ASSERT_EQ(data[0].columns[k].size(), points);
    // Differences are counted and checked once a column: an EXPECT for each value could print a
    // million failures.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < points; ++i) {
      differing += data[0].columns[k][i] != plot.points[i][4 - k];
    }
    EXPECT_EQ(differing, 0u) << k;
  }
}

// Indices count from 0, so 3 is the first one past the end; the message counts from 1 and calls it
// trace 4.
TEST(NgspiceRaw, TraceOutsideThePlotIsAnError) {
  std::vector<ColumnData> data;
  std::string error;
  EXPECT_FALSE(read(raw_builder::ngspice(transient(true)), {}, {3}, &data, &error));
  EXPECT_EQ(error, "run.raw: trace 4 is wanted, but plot 'Transient Analysis' has 3");
}

}  // namespace
}  // namespace rerorev

namespace rerorev {
namespace {

// The headers from the file's beginning alone (a file too large for memory): a binary
// plot's values need not be at hand, but what follows values that run past the beginning
// cannot be known.
TEST(NgspiceRaw, HeadersFromTheBeginningOfTheFile) {
  const std::string one = raw_builder::ngspice(transient(true));
  Plot second = transient(true);
  second.plotname = "Transient Analysis 2";
  const std::string two = one + raw_builder::ngspice(second);
  const std::string ascii = raw_builder::ngspice(transient(false));
  const std::size_t values = one.find("Binary:\n") + 8;
  struct Case {
    const char* what;
    std::string file;
    // How many bytes from the file's start the parser is given; it is told the full size
    // separately.
    std::size_t head;
    std::size_t plots;  // 0: fails
  };
  // A binary plot's length follows from its header, so a single plot passes with 3 value bytes or
  // none: its 120 bytes end just where the file does. With a second plot behind it, a beginning
  // that stops one byte short of the first plot's end fails. Text values have no length known in
  // advance, so cutting them fails even with nothing after them.
  const Case cases[] = {
      {"one plot, values cut", one, values + 3, 1},
      {"one plot, header only", one, values, 1},
      {"whole file", two, two.size(), 2},
      {"second plot's header out of reach", two, one.size() - 1, 0},
      {"text values cut", ascii, ascii.size() - 10, 0},
  };
  for (const Case& c : cases) {
    std::vector<RawPlot> plots;
    std::string error;
    // A view into the case's own string, which outlives the call; the second argument is the size
    // of the whole file, not of the view.
    const bool ok = parse_raw_headers(std::string_view(c.file).substr(0, c.head), c.file.size(),
                                      RawDialect::kNgspice, "run.raw", &plots, &error);
    EXPECT_EQ(ok, c.plots > 0) << c.what << ": " << error;
    if (ok) {
      EXPECT_EQ(plots.size(), c.plots) << c.what;
      EXPECT_EQ(plots[0].variables.size(), 3u) << c.what;
      EXPECT_EQ(plots[0].points, 5u) << c.what;
    } else {
      EXPECT_EQ(error, "run.raw: not enough memory to read the file past the values of plot 1")
          << c.what;
    }
  }
}

}  // namespace
}  // namespace rerorev
