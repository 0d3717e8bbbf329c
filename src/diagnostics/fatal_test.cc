/*
 * Pins the exact text of the diagnostics and the exit statuses a parent process sees. Message
 * lines and call-chain rows are composed into local buffers and compared as strings. The failing
 * checks throw rather than exit, so the death tests wrap them in end_like_console, which turns the
 * exception into a written diagnostic and a process end that EXPECT_EXIT can observe in a child
 * process.
 */
#include "diagnostics/fatal.h"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/call_chain.h"
#include "diagnostics/catalogue.h"
#include "diagnostics/checks.h"

namespace rerorev {
namespace {

// TextBuffer drops what exceeds its capacity, so a message longer than 512 characters would come
// back cut.
std::string message(int number, std::initializer_list<Field> fields) {
  char text[512];
  TextBuffer out(text, sizeof text);
  compose_message(out, number, fields);
  return std::string(out.view());
}

TEST(FatalDiagnostics, MessageLines) {
  EXPECT_EQ(message(msg::kEndOfFile, {81, "/work/input.txt"}),
            "forrtl: severe (24): end-of-file during read, unit 81, file /work/input.txt\n");
  EXPECT_EQ(message(msg::kUndefined, {"RERorev::IC_VM", "RERorev.cc(39,17)"}),
            "forrtl: severe (194): Run-Time Check Failure. The variable 'RERorev::IC_VM' is being "
            "used in 'RERorev.cc(39,17)' without being defined\n");
  EXPECT_EQ(message(msg::kInterrupt, {"control-C"}),
            "forrtl: error (200): program aborting due to control-C event\n");
  EXPECT_EQ(message(msg::kNoMemory, {}), "forrtl: severe (41): insufficient virtual memory\n");
  EXPECT_EQ(message(msg::kBufferMemory, {192, "t"}),
            "forrtl: severe (98): cannot allocate memory for the file buffer - out of memory, "
            "unit 192, file t\n");
}

TEST(FatalCallChain, HeaderAndRowColumns) {
  char text[512];
  TextBuffer out(text, sizeof text);
  append_call_chain_header(out);
  append_call_chain_row(out, "a_very_long_image_name.exe", 0x1a2bu, "LOCATE", 42,
                        "/src/util/locate.cc");
  append_call_chain_row(out, "", 0xFFFFFFFFu, "", 0, "");
  EXPECT_EQ(std::string(out.view()),
            "Image              PC        Routine            Line        Source             \n"
            "a_very_long_image  00001A2B  LOCATE                     42  locate.cc\n"
            "Unknown            FFFFFFFF  Unknown               Unknown  Unknown\n");
}

// The return type, the rerorev:: qualifier and the parameter list go; template arguments stay. The
// parentheses of "(anonymous namespace)" must not be mistaken for the start of a parameter list.
TEST(FatalCallChain, RoutineNames) {
  EXPECT_EQ(short_routine_name("rerorev::LOCATE(double const*, int, double, int&, int)"), "LOCATE");
  EXPECT_EQ(short_routine_name("void rerorev::read_value<int>(int, int&)"), "read_value<int>");
  EXPECT_EQ(short_routine_name("rerorev::(anonymous namespace)::fail_index(int)"),
            "(anonymous namespace)::fail_index");
  EXPECT_EQ(short_routine_name("main"), "main");
}

using DiagnosticsDeathTest = testing::Test;

// The status a parent sees for message 408: all of it on Windows, its low 8 bits on POSIX.
#if defined(_WIN32)
constexpr int kIndexStatus = 408;
#else
// 408 is 256 + 152, so a POSIX parent sees 152.
constexpr int kIndexStatus = 408 & 0xff;
#endif
// One or more decimal digits (the framework's regular expressions on Windows have no
// bracket expressions).
#if defined(GTEST_USES_SIMPLE_RE)
#define RERO_DIGITS_RE "\\d+"
#else
#define RERO_DIGITS_RE "[0-9]+"
#endif

// In the third case the bounds are 1 and -5, so the value -1 breaks both of them; the message
// therefore reveals which test ran first.
TEST(FatalDiagnosticsDeathTest, IndexBelowAndAboveTheBounds) {
  EXPECT_EXIT(
      end_like_console([&] { check_index("VDHI", 1, 0, 1, 89999); }),
      testing::ExitedWithCode(kIndexStatus),
      "^forrtl: severe \\(408\\): fort: \\(3\\): Subscript #1 of the array VDHI has value 0 "
      "which is less than the lower bound of 1\n\nImage +PC +Routine +Line +Source +\n");
  EXPECT_EXIT(end_like_console([&] { check_index("TIM", 1, 90000, 1, 89999); }),
              testing::ExitedWithCode(kIndexStatus),
              "^forrtl: severe \\(408\\): fort: \\(2\\): Subscript #1 of the array TIM has value "
              "90000 which is greater than the upper bound of 89999\n\nImage");
  // The lower bound is tested first, and a negative value keeps its sign.
  EXPECT_EXIT(end_like_console([&] { check_index("VAR", 1, -1, 1, -5); }),
              testing::ExitedWithCode(kIndexStatus),
              "has value -1 which is less than the lower bound of 1\n");
  // These run in the test process itself, where a failed check would throw out of the test. Both
  // bounds are inclusive, and the lower-only check accepts a value however large.
  check_index("VAR", 1, 1, 1, 99);
  check_index("VAR", 1, 99, 1, 99);
  check_index_lower("XX", 1, 1000000, 1);
}

// The position is a default argument evaluated at the call, so the message names this test's file
// rather than checks.h. Status 194 fits in 8 bits and needs no platform variant.
TEST(FatalDiagnosticsDeathTest, UndefinedValueNamesTheVariableAndThePositionOfTheUse) {
  Checked<int> never_set("RERorev::NP1");
  EXPECT_EXIT(end_like_console([&] { never_set.use(); }), testing::ExitedWithCode(194),
              "^forrtl: severe \\(194\\): Run-Time Check Failure. The variable 'RERorev::NP1' is "
              "being used in 'fatal_test.cc\\(" RERO_DIGITS_RE "," RERO_DIGITS_RE
              "\\)' without being defined\nImage");
  Checked<int> set("RERorev::N");
  set = 3;
  EXPECT_EQ(set.use(), 3);
}

// The pattern "^$" demands an empty standard error, so a stray diagnostic or call chain would fail
// the test.
TEST(FatalDiagnosticsDeathTest, QuietStopPrintsNothingAndFails) {
  EXPECT_EXIT(end_like_console([&] { stop_without_text(); }), testing::ExitedWithCode(1), "^$");
}

}  // namespace
}  // namespace rerorev
