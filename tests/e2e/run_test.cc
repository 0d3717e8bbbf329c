// Whole runs of the program: the console bytes, the diagnostic and the exit status of
// the worked cases, from the control file to the closing pause.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::crlf_lines;
using e2e::kBanner;
using e2e::kClosing;

std::string control(const std::string& t1, const std::string& table = "wave.txt") {
  return table + "\n" + t1 + "\n2\n3\n4\n5\n6\n7\n";
}

// TIM = 0, 1, 2; VM = 10; last VDHI = 30; AID1 = 1; AID2 = 2; VLOAD = 5; AILOAD = `il`.
std::string three_rows(const std::string& il = "4") {
  return "time vm vdhi id1 id2 vload iload\n"
         "0 10 30 1 2 5 " +
         il + "\n1 10 30 1 2 5 " + il + "\n2 10 30 1 2 5 " + il + "\n";
}

std::string report(const std::string& low, const std::string& high, const std::string& load,
                   const std::string& percent) {
  return crlf_lines({" -->>", " Average power loss for low side (W)=" + low,
                     " Average power loss for hi side (W)=" + high,
                     " Average load power (W)=" + load, " Percent switching loss=" + percent});
}

struct ResultCase {
  const char* name;
  std::string t1;
  std::string il;
  std::string expected_report;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
  *os << c.name;
}

class RunResultTest : public testing::TestWithParam<ResultCase> {};

TEST_P(RunResultTest, PrintsTheReportAndEndsAtThePause) {
  const ResultCase& c = GetParam();
  e2e::Run r = e2e::run({{{"input.txt", control(c.t1)}, {"wave.txt", three_rows(c.il)}}, "\n"});
  EXPECT_EQ(r.out, kBanner + c.expected_report + kClosing);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

const std::string k10 = "   10.0000000000000     ";
const std::string k40 = "   40.0000000000000     ";
const std::string k20 = "   20.0000000000000     ";
const std::string k250 = "   250.000000000000     ";
const std::string kNaN = "                     NaN";

INSTANTIATE_TEST_SUITE_P(
    ThreeRowTable, RunResultTest,
    testing::Values(
        ResultCase{"StartAtFirstRow", "0", "4", report(k10, k40, k20, k250)},
        ResultCase{"StartInsideFirstInterval", "0.5", "4", report(k10, k40, k20, k250)},
        ResultCase{"StartAfterLastRow", "3", "4",
                   report("  -10.0000000000000     ", "  -40.0000000000000     ", k20, k250)},
        ResultCase{"StartAtLastRow", "2", "4", report(kNaN, kNaN, kNaN, kNaN)},
        ResultCase{"NoLoadCurrent", "0", "0",
                   report(k10, k40, "  0.000000000000000E+000", "                Infinity")}),
    [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

std::string path_in(const e2e::Run& r, const std::string& name) {
  return e2e::program_path(r.dir / name);
}

TEST(RunPause, AcceptsAnyLine) {
  for (const std::string& reply : std::vector<std::string>{
           "\n", "some text typed at the pause\n", std::string(500, 'x') + "\n", "no line end"}) {
    e2e::Run r = e2e::run({{{"input.txt", control("0")}, {"wave.txt", three_rows()}}, reply});
    EXPECT_EQ(r.status, 0) << reply;
    EXPECT_EQ(r.out, kBanner + report(k10, k40, k20, k250) + kClosing);
  }
}

TEST(RunPause, EndOfFileIsMessage24OnTheConsoleUnit) {
  e2e::Run r = e2e::run({{{"input.txt", control("0")}, {"wave.txt", three_rows()}}, ""});
  EXPECT_EQ(r.out, kBanner + report(k10, k40, k20, k250) + kClosing);
  e2e::Diagnostic d = e2e::split_diagnostic(r.err);
  EXPECT_EQ(d.head,
            std::string("forrtl: severe (24): end-of-file during read, unit 5, file CONIN$\n") +
                e2e::kChainHeader);
  EXPECT_TRUE(d.rows_ok) << r.err;
  EXPECT_GT(d.row_count, 0);
  EXPECT_EQ(r.status, 24);
}

TEST(RunControlFile, MissingIsCreatedEmptyAndEndsWithEndOfFile) {
  e2e::Run r = e2e::run({{}, "\n"});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(e2e::split_diagnostic(r.err).head,
            "forrtl: severe (24): end-of-file during read, unit 81, file " +
                path_in(r, "input.txt") + "\n" + e2e::kChainHeader);
  EXPECT_EQ(r.status, 24);
  ASSERT_EQ(r.files_after.count("input.txt"), 1u);
  EXPECT_EQ(r.files_after["input.txt"], "");
}

struct FailureCase {
  const char* name;
  std::string input;
  std::string table;    // empty: no table file
  std::string message;  // the first line, without its line feed
  int status;
  std::string path = "";    // the file whose full path ends the message, if any
  bool empty_line = false;  // an index text: an empty line follows
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class RunFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(RunFailureTest, ShowsTheBannerThenOnlyTheDiagnostic) {
  const FailureCase& c = GetParam();
  e2e::Setup setup{{{"input.txt", c.input}}, "\n"};
  if (!c.table.empty()) setup.files["wave.txt"] = c.table;
  e2e::Run r = e2e::run(setup);
  std::string message = c.message;
  if (!c.path.empty()) message += path_in(r, c.path);
  message += "\n";
  if (c.empty_line) message += "\n";
  EXPECT_EQ(r.out, kBanner);
  e2e::Diagnostic d = e2e::split_diagnostic(r.err);
  EXPECT_EQ(d.head, message + e2e::kChainHeader);
  EXPECT_TRUE(d.rows_ok) << r.err;
  EXPECT_GT(d.row_count, 0);
  EXPECT_EQ(r.status, e2e::status_of(c.status));
}

const std::string k408 = "forrtl: severe (408): fort: (";

INSTANTIATE_TEST_SUITE_P(
    Diagnostics, RunFailureTest,
    testing::Values(
        FailureCase{"EmptyTable", control("0"), " ",  // a blank heading only
                    k408 + "3): Subscript #1 of the array VDHI has value 0 which is less than the "
                           "lower bound of 1",
                    408, "", true},
        FailureCase{"HeadingAndBlankLinesOnly", control("0"), "heading\n\n  \n\t\n",
                    k408 + "3): Subscript #1 of the array VDHI has value 0 which is less than the "
                           "lower bound of 1",
                    408, "", true},
        FailureCase{"ColumnIndexZero", "wave.txt\n0\n2\n3\n0\n5\n6\n7\n", three_rows(),
                    k408 + "3): Subscript #1 of the array VAR has value 0 which is less than the "
                           "lower bound of 1",
                    408, "", true},
        FailureCase{"ColumnIndexAbove99", "wave.txt\n0\n2\n100\n-1\n5\n6\n7\n", three_rows(),
                    k408 + "2): Subscript #1 of the array VAR has value 100 which is greater than "
                           "the upper bound of 7",
                    408, "", true},
        // A row holds seven values: a column past them names no value of the row.
        FailureCase{"ColumnIndex8", "wave.txt\n0\n2\n3\n4\n5\n6\n8\n", three_rows(),
                    k408 + "2): Subscript #1 of the array VAR has value 8 which is greater than "
                           "the upper bound of 7",
                    408, "", true},
        FailureCase{"ColumnIndex12BeforeALowerOne", "wave.txt\n0\n2\n3\n12\n0\n6\n7\n",
                    three_rows(),
                    k408 + "2): Subscript #1 of the array VAR has value 12 which is greater than "
                           "the upper bound of 7",
                    408, "", true},
        FailureCase{"ColumnIndex99InAnEmptyTable", "wave.txt\n0\n99\n3\n4\n5\n6\n7\n", "h\n",
                    k408 + "3): Subscript #1 of the array VDHI has value 0 which is less than the "
                           "lower bound of 1",
                    408, "", true},
        FailureCase{"NegativeColumnIndex", "wave.txt\n0\n2\n3\n4\n5\n6\n-7\n", three_rows(),
                    k408 + "3): Subscript #1 of the array VAR has value -7 which is less than the "
                           "lower bound of 1",
                    408, "", true},
        FailureCase{"NanStartInAscendingTable", control("nan"), three_rows(),
                    k408 + "3): Subscript #1 of the array TIM has value 0 which is less than the "
                           "lower bound of 1",
                    408, "", true},
        FailureCase{"TableRowWithWord", control("0"), "h\n0 1 2 3 4 abc 6\n",
                    "forrtl: severe (59): list-directed I/O syntax error, unit 192, file ", 59,
                    "wave.txt"},
        FailureCase{"TableRowWithLogical", control("0"), "h\n0 1 2 3 4 .TRUE. 6\n",
                    "forrtl: severe (64): input conversion error, unit 192, file ", 64, "wave.txt"},
        FailureCase{"EmptyTableFile", control("0"), "",
                    "forrtl: severe (24): end-of-file during read, unit 192, file ", 24,
                    "wave.txt"},
        FailureCase{"ControlTooShort", "wave.txt\n0\n2\n3\n4\n5\n6\n", three_rows(),
                    "forrtl: severe (24): end-of-file during read, unit 81, file ", 24,
                    "input.txt"},
        FailureCase{"BlankLineShiftsItemsPastTheEnd", "wave.txt\n0\n\n2\n3\n4\n5\n6\n",
                    three_rows(), "forrtl: severe (24): end-of-file during read, unit 81, file ",
                    24, "input.txt"},
        FailureCase{"ControlIndexIsAWord", "wave.txt\n0\nabc\n3\n4\n5\n6\n7\n", three_rows(),
                    "forrtl: severe (59): list-directed I/O syntax error, unit 81, file ", 59,
                    "input.txt"},
        FailureCase{"ControlIndexOutOfRange", "wave.txt\n0\n3000000000\n3\n4\n5\n6\n7\n",
                    three_rows(), "forrtl: severe (64): input conversion error, unit 81, file ", 64,
                    "input.txt"},
        FailureCase{"ControlValueIsNull", "wave.txt\n0\n,\n3\n4\n5\n6\n7\n", three_rows(),
                    "forrtl: severe (64): input conversion error, unit 81, file ", 64, "input.txt"},
        FailureCase{"ControlValueIsSlash", "wave.txt\n/ start\n2\n3\n4\n5\n6\n7\n", three_rows(),
                    "forrtl: severe (64): input conversion error, unit 81, file ", 64, "input.txt"},
        FailureCase{"EmptyTableName", "\n0\n2\n3\n4\n5\n6\n7\n", "",
                    "forrtl: severe (29): file not found, unit 192, file ", 29},
        FailureCase{"TableInMissingDirectory", control("0", "no such dir/t.txt"), "",
                    "forrtl: severe (29): file not found, unit 192, file ", 29,
                    "no such dir/t.txt"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(RunControlFile, RemarksAndBlankLinesAreSkipped) {
  // A remark after a value; a blank line that shifts the last item to line 9; lines after it.
  std::string input = "wave.txt\n0 start time\n2, remark\n\n3\n4\n5\n6\n7\nignored\n";
  e2e::Run r = e2e::run({{{"input.txt", input}, {"wave.txt", three_rows()}}, "\n"});
  EXPECT_EQ(r.out, kBanner + report(k10, k40, k20, k250) + kClosing);
  EXPECT_EQ(r.status, 0);
}

TEST(RunControlFile, LongTableNameIsCutTo68Characters) {
  std::string name(68, 'n');
  std::string input = name + "IGNORED\n0\n2\n3\n4\n5\n6\n7\n";
  e2e::Run r = e2e::run({{{"input.txt", input}, {name, three_rows()}}, "\n"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(RunTable, SingleRowStopsAfterTheSearchLines) {
  e2e::Run r = e2e::run({{{"input.txt", control("0")}, {"wave.txt", "h\n0 1 2 3 4 5 6\n"}}, "\n"});
  EXPECT_EQ(r.out, kBanner + crlf_lines({" Internal error Array dimenension le than 1",
                                         " function=locate", " call src=         991"}));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

TEST(RunTable, NameWithBlanksAndDirectory) {
  std::string input = "  sub dir/table 1.txt   \n0\n2\n3\n4\n5\n6\n7\n";
  e2e::Run r = e2e::run({{{"input.txt", input}, {"sub dir/table 1.txt", three_rows()}}, "\n"});
  EXPECT_EQ(r.out, kBanner + report(k10, k40, k20, k250) + kClosing);
}

TEST(RunTable, MissingTableIsCreatedEmpty) {
  e2e::Run r = e2e::run({{{"input.txt", control("0")}}, "\n"});
  EXPECT_EQ(e2e::split_diagnostic(r.err).head,
            "forrtl: severe (24): end-of-file during read, unit 192, file " +
                path_in(r, "wave.txt") + "\n" + e2e::kChainHeader);
  EXPECT_EQ(r.files_after["wave.txt"], "");
  EXPECT_EQ(r.status, 24);
}

std::string rows(int count) {
  std::string t = "heading\n";
  for (int i = 0; i < count; ++i) t += std::to_string(i) + " 10 30 1 2 5 4\n";
  return t;
}

TEST(RunTable, Holds89999RowsAndFailsOnTheNext) {
  e2e::Run full =
      e2e::run({{{"input.txt", control("0")}, {"wave.txt", rows(89999) + "1 2 3\n"}}, "\n"});
  EXPECT_EQ(full.out, kBanner + report(k10, k40, k20, k250) + kClosing);
  EXPECT_EQ(full.status, 0);

  e2e::Run over = e2e::run({{{"input.txt", control("0")}, {"wave.txt", rows(90000)}}, "\n"});
  EXPECT_EQ(over.out, kBanner);
  EXPECT_EQ(e2e::split_diagnostic(over.err).head,
            k408 +
                "2): Subscript #1 of the array TIM has value 90000 which is greater than the upper "
                "bound of 89999\n\n" +
                e2e::kChainHeader);
  EXPECT_EQ(over.status, e2e::status_of(408));
}

// An exponent letter without digits is the exponent 0, in the control file (the window
// start and an index) and in the table; with a sign but no digits it is still refused.
TEST(RunValues, ExponentLetterWithoutDigitsIsExponentZero) {
  const std::string input = "wave.txt\n0E\n2\n3\n4\n5\n6\n7e\n";
  const std::string table = "h\n0 10 30 1 2 5 4\n1E 1.E1 30D 1 2q 5 4\n2 10 3.E1 .1e1 2 5 4e\n";
  e2e::Run r = e2e::run({{{"input.txt", input}, {"wave.txt", table}}, "\n"});
  EXPECT_EQ(r.out, kBanner + report(k10, k40, k20, k250) + kClosing);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  e2e::Run refused = e2e::run({{{"input.txt", "wave.txt\n1E+\n2\n3\n4\n5\n6\n7\n"}}, "\n"});
  EXPECT_EQ(refused.out, kBanner);
  EXPECT_EQ(e2e::split_diagnostic(refused.err).head,
            "forrtl: severe (59): list-directed I/O syntax error, unit 81, file " +
                path_in(refused, "input.txt") + "\n" + e2e::kChainHeader);
  EXPECT_EQ(refused.status, 59);
}

TEST(RunTable, RowsMaySpanLinesAndExtraValuesAreIgnored) {
  std::string table = "h\n0 10 30\n 1 2 5 4\n\n1,10,30,1,2,5,4,99,junk\r\n2\t10\t30\t1\t2\t5\t4";
  e2e::Run r = e2e::run({{{"input.txt", control("0")}, {"wave.txt", table}}, "\n"});
  EXPECT_EQ(r.out, kBanner + report(k10, k40, k20, k250) + kClosing);
}

// The signals stand for the console events (see Running::send_signal); a Windows build run
// through wine gets control-Break and the closed console from a Windows-side sender.
struct InterruptCase {
  int signal;
  const char* name;
  int status;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
  *os << c.name;
}

class RunInterruptTest : public testing::TestWithParam<InterruptCase> {};

TEST_P(RunInterruptTest, AtThePauseEndsWithMessage200) {
  const InterruptCase& c = GetParam();
  e2e::Running running({{{"input.txt", control("0")}, {"wave.txt", three_rows()}}, ""});
  ASSERT_TRUE(running.wait_for_output("close the program\r\n", 20));
  running.send_signal(c.signal);
  e2e::Run r = running.finish();
  EXPECT_EQ(r.out, kBanner + report(k10, k40, k20, k250) + kClosing);
  e2e::Diagnostic d = e2e::split_diagnostic(r.err);
  EXPECT_EQ(d.head, std::string("forrtl: error (200): program aborting due to ") + c.name +
                        " event\n" + e2e::kChainHeader);
  EXPECT_TRUE(d.rows_ok) << r.err;
  EXPECT_GT(d.row_count, 0);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Events, RunInterruptTest,
                         testing::Values(InterruptCase{SIGINT, "control-C", 130},
                                         InterruptCase{SIGQUIT, "control-BREAK", 1},
                                         InterruptCase{SIGHUP, "window-CLOSE", 2}));

}  // namespace
