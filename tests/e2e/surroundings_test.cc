// Whole runs in hostile surroundings: standard streams that are closed or refuse output,
// named pipes and dangling links among the files, endless devices, resource limits and
// signals that were ignored when the run started. Each run ends normally or with its
// diagnostic, leaves the user's files as they were, and never ends by a signal or a hang.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

using e2e::crlf_lines;
using e2e::kBanner;
using e2e::kClosing;

const std::string kReport =
    crlf_lines({" -->>", " Average power loss for low side (W)=   10.0000000000000     ",
                " Average power loss for hi side (W)=   40.0000000000000     ",
                " Average load power (W)=   20.0000000000000     ",
                " Percent switching loss=   250.000000000000     "});
const std::string kWhole = kBanner + kReport + kClosing;

std::string control(const std::string& table = "wave.txt") {
  return table + "\n0\n2\n3\n4\n5\n6\n7\n";
}

const std::string kRows = "0 10 30 1 2 5 4\n1 10 30 1 2 5 4\n2 10 30 1 2 5 4\n";
const std::string kTable = "time vm vdhi id1 id2 vload iload\n" + kRows;

e2e::Setup plain_setup() {
  return {{{"input.txt", control()}, {"wave.txt", kTable}}, "\n"};
}

std::string message_line(const std::string& err) {
  return err.substr(0, err.find('\n') + 1);
}

std::string file_message(int number, const std::string& text, int unit, const std::string& file) {
  return "forrtl: severe (" + std::to_string(number) + "): " + text + ", unit " +
         std::to_string(unit) + ", file " + file + "\n";
}

const std::string kWriteError =
    file_message(38, "error during write", 6, "CONOUT$") + e2e::kChainHeader;

// --- Output that cannot be delivered is a failed write: message 38 on unit 6.

struct OutputCase {
  const char* name;
  e2e::Stream stream;
  std::uint64_t file_size_limit = 0;
  bool posix_only = false;  // wine waits on a full pipe, has no file-size limit of its own and
                            // does not always start a program whose output is closed
};

void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << c.name;
}

class SurroundingsFailedOutputTest : public testing::TestWithParam<OutputCase> {};

TEST_P(SurroundingsFailedOutputTest, EndsWithMessage38) {
  const OutputCase& c = GetParam();
  if (c.posix_only && e2e::runs_through_wine()) GTEST_SKIP() << "a POSIX stream condition";
  e2e::Setup setup = plain_setup();
  setup.stdout_stream = c.stream;
  setup.file_size_limit = c.file_size_limit;
  e2e::Run r = e2e::run(setup);
  e2e::Diagnostic d = e2e::split_diagnostic(r.err);
  EXPECT_EQ(d.head, kWriteError);
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(r.signal, 0);
  if (c.file_size_limit > 0) {
    // The lines up to the limit arrived; the diagnostic is cut at the limit too.
    EXPECT_EQ(r.out, kWhole.substr(0, c.file_size_limit));
  } else {
    EXPECT_TRUE(d.rows_ok) << r.err;
  }
  // A closed standard output is not taken over by the control file or the table.
  EXPECT_EQ(r.files_after, plain_setup().files);
}

INSTANTIATE_TEST_SUITE_P(
    Output, SurroundingsFailedOutputTest,
    testing::Values(OutputCase{"DeviceFull", e2e::Stream::kDeviceFull},
                    OutputCase{"PipeWithoutReader", e2e::Stream::kClosedPipe},
                    OutputCase{"FullNonBlockingPipe", e2e::Stream::kFullPipe, 0, true},
                    OutputCase{"FileSizeLimit", e2e::Stream::kCaptured, 200, true},
                    // Under wine a run with its standard output closed now and then ends
                    // with 1 and no output before the program starts (seen once in four
                    // parallel runs): the case is the platform's, not the program's.
                    OutputCase{"Closed", e2e::Stream::kClosed, 0, true}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST(SurroundingsFailedOutput, DiagnosticToAPipeWithoutReaderKeepsItsNumber) {
  e2e::Setup setup = plain_setup();
  setup.stderr_stream = e2e::Stream::kClosedPipe;
  setup.files["wave.txt"] = "h\n0 1 2 abc\n";
  e2e::Run failed = e2e::run(setup);
  EXPECT_EQ(failed.out, kBanner);
  EXPECT_EQ(failed.status, 59);
  EXPECT_EQ(failed.signal, 0);
  // Console output and diagnostic both undeliverable: still the failed write.
  setup.stdout_stream = e2e::Stream::kDeviceFull;
  e2e::Run both = e2e::run(setup);
  EXPECT_EQ(both.status, 38);
  EXPECT_EQ(both.signal, 0);
  // A run that writes no diagnostic ends normally.
  setup = plain_setup();
  setup.stderr_stream = e2e::Stream::kClosedPipe;
  e2e::Run normal = e2e::run(setup);
  EXPECT_EQ(normal.out, kWhole);
  EXPECT_EQ(normal.status, 0);
}

// --- A closed standard stream holds its place: no file of the run takes it.

TEST(SurroundingsClosedStream, StandardErrorClosedLeavesTheControlFileAndTheTableAlone) {
  // The table is longer than one read-ahead block: a diagnostic written through its
  // descriptor would land in its middle.
  std::string long_table = "h\n0 10 30 1 2 5 4\n1 10 30 1 2 abc 4\n";
  while (long_table.size() < 300000) long_table += "9 10 30 1 2 5 4\n";
  struct {
    std::string control;
    std::string table;
    int status;
  } cases[] = {{"wave.txt\n0\n2\nabc\n", kTable, 59}, {control(), long_table, 59}};
  for (const auto& c : cases) {
    e2e::Setup setup{{{"input.txt", c.control}, {"wave.txt", c.table}}, "\n"};
    setup.stderr_stream = e2e::Stream::kClosed;
    e2e::Run r = e2e::run(setup);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, std::string_view(kBanner).size()), kBanner);
    EXPECT_EQ(r.files_after, setup.files) << c.control;
  }
}

TEST(SurroundingsClosedStream, StandardInputClosedEndsAtThePauseWith24) {
  // Wine gives a Windows program whose descriptor 0 is closed a handle that fails to read.
  if (e2e::runs_through_wine()) GTEST_SKIP() << "a POSIX stream condition";
  e2e::Setup setup = plain_setup();
  setup.stdin_stream = e2e::Stream::kClosed;
  e2e::Run r = e2e::run(setup);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(e2e::split_diagnostic(r.err).head,
            file_message(24, "end-of-file during read", 5, "CONIN$") + e2e::kChainHeader);
  EXPECT_EQ(r.status, 24);
  EXPECT_EQ(r.files_after, setup.files);
}

// --- Existing files are opened for reading only; a missing one is created, never through
// a link.

TEST(SurroundingsExistingFile, IsNeverOpenedForWriting) {
  e2e::Setup setup = plain_setup();
  setup.watch_writes = true;
  e2e::Run r = e2e::run(setup);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.written, std::set<std::string>{});
  // A created table is made empty, and not written either.
  setup.files.erase("wave.txt");
  e2e::Run created = e2e::run(setup);
  EXPECT_EQ(created.status, 24);
  EXPECT_EQ(created.files_after["wave.txt"], "");
  EXPECT_EQ(created.written, std::set<std::string>{});
}

// The program's own running image cannot be opened for writing; for reading it can, and
// then reads as what it is, no table.
TEST(SurroundingsExistingFile, ProgramBeingRunIsReadNotRefused) {
  if (e2e::runs_through_wine()) GTEST_SKIP() << "a POSIX file kind";
  e2e::Setup setup{{{"input.txt", control("/proc/self/exe")}}, "\n"};
  e2e::Run r = e2e::run(setup);
  // Which of the value messages the machine code meets first depends on the build.
  if (r.status == 64) {
    EXPECT_EQ(message_line(r.err),
              file_message(64, "input conversion error", 192, "/proc/self/exe"));
  } else {
    EXPECT_EQ(message_line(r.err),
              file_message(59, "list-directed I/O syntax error", 192, "/proc/self/exe"));
    EXPECT_EQ(r.status, 59);
  }
}

TEST(SurroundingsExistingFile, NamedPipeAsTheTableEndsWhenItsWriterCloses) {
  if (e2e::runs_through_wine()) GTEST_SKIP() << "a POSIX file kind";
  e2e::Setup setup{{{"input.txt", control()}}, ""};
  setup.fifos = {"wave.txt"};
  e2e::Running running(setup);
  ASSERT_TRUE(running.feed_fifo("wave.txt", kTable, 20));
  ASSERT_TRUE(running.wait_for_output("close the program\r\n", 10));
  running.write_input("\n");
  e2e::Run r = running.finish();
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(SurroundingsExistingFile, DanglingLinkIsAMissingFileAndNothingIsCreated) {
  if (e2e::runs_through_wine()) GTEST_SKIP() << "a POSIX link (a Windows link is a reparse point)";
  struct {
    const char* link;
    int unit;
    std::map<std::string, std::string> files;
  } cases[] = {{"wave.txt", 192, {{"input.txt", control()}}}, {"input.txt", 81, {}}};
  for (const auto& c : cases) {
    e2e::Setup setup{c.files, "\n"};
    setup.links = {{c.link, "target.txt"}};
    e2e::Run r = e2e::run(setup);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(e2e::split_diagnostic(r.err).head,
              file_message(29, "file not found", c.unit, e2e::program_path(r.dir / c.link)) +
                  e2e::kChainHeader);
    EXPECT_EQ(r.status, 29);
    EXPECT_EQ(r.files_after, c.files);  // no target.txt
  }
}

// Another program holds the table open for reading, writing and deleting, and lets others
// read it but not write it (the way a spreadsheet holds its open document).
TEST(SurroundingsExistingFile, HeldByAProgramThatSharesOnlyReading) {
  if (!e2e::file_holder_available()) GTEST_SKIP() << "no file holder (RERO_FILE_HOLDER)";
  e2e::Setup setup = plain_setup();
  setup.held_file = "wave.txt";
  e2e::Run r = e2e::run(setup);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// --- Endless input ends with a diagnostic, and memory stays bounded.

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::string buffer_message(int unit, const std::string& file) {
  return file_message(98, "cannot allocate memory for the file buffer - out of memory", unit, file);
}

struct EndlessCase {
  const char* name;
  std::string control_link;  // input.txt links here; empty: the plain control file
  std::string table;         // the table's name in the control file
  std::string stdin_path;
  int unit;          // the unit of the expected 98; 0: any diagnostic will do
  std::string file;  // the file it names; "" for the control file
};

void PrintTo(const EndlessCase& c, std::ostream* os) {
  *os << c.name;
}

class SurroundingsEndlessInputTest : public testing::TestWithParam<EndlessCase> {};

TEST_P(SurroundingsEndlessInputTest, EndsWithADiagnostic) {
  const EndlessCase& c = GetParam();
  e2e::Setup setup = plain_setup();
  setup.files["input.txt"] = control(c.table);
  if (!c.control_link.empty()) {
    setup.files.erase("input.txt");
    setup.links["input.txt"] = c.control_link;
  }
  setup.stdin_path = c.stdin_path;
  if (e2e::address_space_limits_work()) setup.address_space_limit = 200 * kMiB;
  setup.seconds = 60;
  e2e::Run r = e2e::run(setup);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  if (c.unit != 0) {
    std::string file = c.file.empty()       ? e2e::program_path(r.dir / "input.txt")
                       : c.file == "CONIN$" ? c.file
                                            : e2e::program_path(c.file);
    EXPECT_EQ(message_line(r.err), buffer_message(c.unit, file));
    EXPECT_EQ(r.status, 98);
  } else {
    const std::string head = "forrtl: severe (";
    ASSERT_EQ(r.err.compare(0, head.size(), head), 0) << r.err;
    EXPECT_EQ(r.status, e2e::status_of(std::stoi(r.err.substr(head.size())))) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SurroundingsEndlessInputTest,
    testing::Values(EndlessCase{"TableOfZeros", "", "/dev/zero", "", 192, "/dev/zero"},
                    EndlessCase{"ControlFileOfZeros", "/dev/zero", "", "", 81, ""},
                    EndlessCase{"ReplyOfZeros", "", "wave.txt", "/dev/zero", 5, "CONIN$"},
                    EndlessCase{"TableOfRandomBytes", "", "/dev/urandom", "", 0, ""},
                    EndlessCase{"ControlFileOfRandomBytes", "/dev/urandom", "", "", 0, ""}),
    [](const testing::TestParamInfo<EndlessCase>& info) { return std::string(info.param.name); });

// The heading, the table's name and the reply are read through, not held: each 40 MiB
// line passes in far less memory than it takes.
TEST(SurroundingsMemoryBound, LinesReadThroughAreNotHeld) {
  if (!e2e::address_space_limits_work()) GTEST_SKIP() << "no address-space limit here";
  const std::string long_line(40 * kMiB, ' ');
  e2e::Setup setup{{{"input.txt", "wave.txt" + long_line + "\n0\n2\n3\n4\n5\n6\n7\n"},
                    {"wave.txt", "heading" + long_line + "\n" + kRows}},
                   "yes" + long_line + "\n"};
  setup.address_space_limit = 48 * kMiB;
  e2e::Run r = e2e::run(setup);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// The longest record a row may be, held whole, with its longest number: well inside
// 200 MiB. One byte more is message 98.
TEST(SurroundingsMemoryBound, LongestRowFitsIn200MiB) {
  std::string number = "0." + std::string(60 * kMiB, '0') + "1D0";  // underflows to 0
  std::string row = number + " 10 30 1 2 5 4";
  const std::size_t longest = 64 * kMiB;
  row += std::string(longest - row.size(), ' ');
  e2e::Setup setup{{{"input.txt", control()}, {"wave.txt", "h\n" + row + "\n" + kRows.substr(16)}},
                   "\n"};
  if (e2e::address_space_limits_work()) setup.address_space_limit = 200 * kMiB;
  e2e::Run r = e2e::run(setup);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  setup.files["wave.txt"] = "h\n" + row + " \n" + kRows.substr(16);
  e2e::Run over = e2e::run(setup);
  EXPECT_EQ(over.out, kBanner);
  EXPECT_EQ(message_line(over.err), buffer_message(192, e2e::program_path(over.dir / "wave.txt")));
  EXPECT_EQ(over.status, 98);
}

// --- A console signal that was ignored when the run started stays ignored.

struct IgnoredCase {
  const char* name;
  std::vector<int> ignored;  // ignored at the start, and sent at the pause
  int then;                  // sent next; 0: a line typed at the pause
  int status;
  const char* event = "";
};

void PrintTo(const IgnoredCase& c, std::ostream* os) {
  *os << c.name;
}

class SurroundingsIgnoredSignalTest : public testing::TestWithParam<IgnoredCase> {};

TEST_P(SurroundingsIgnoredSignalTest, StaysIgnored) {
  const IgnoredCase& c = GetParam();
  if (e2e::runs_through_wine()) GTEST_SKIP() << "POSIX signal dispositions";
  e2e::Setup setup = plain_setup();
  setup.ignored_signals = c.ignored;
  e2e::Running running(setup);
  ASSERT_TRUE(running.wait_for_output("close the program\r\n", 20));
  for (int signal : c.ignored) running.send_signal(signal);
  // Time for a taken signal to end the run before the next step (lower-numbered signals
  // that are pending together arrive first).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (c.then != 0) {
    running.send_signal(c.then);
  } else {
    running.write_input("\n");
  }
  e2e::Run r = running.finish();
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, c.status);
  if (c.then == 0) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_EQ(e2e::split_diagnostic(r.err).head, std::string("forrtl: error (200): program "
                                                             "aborting due to ") +
                                                     c.event + " event\n" + e2e::kChainHeader);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SurroundingsIgnoredSignalTest,
    testing::Values(IgnoredCase{"HangUpUnderNohup", {SIGHUP}, 0, 0},
                    IgnoredCase{"BackgroundJob", {SIGINT, SIGQUIT}, 0, 0},
                    IgnoredCase{"OnlyTheIgnoredOne", {SIGINT}, SIGHUP, 2, "window-CLOSE"}),
    [](const testing::TestParamInfo<IgnoredCase>& info) { return std::string(info.param.name); });

}  // namespace
