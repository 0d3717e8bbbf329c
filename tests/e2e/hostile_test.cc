// Hostile and large inputs: each run ends normally or with its diagnostic, never with a
// signal, a hang or a file left behind that it should not leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::kBanner;

std::string control(const std::string& table = "wave.txt") {
  return table + "\n0\n2\n3\n4\n5\n6\n7\n";
}

const char* const kRows[] = {"0 10 30 1 2 5 4", "1 10 30 1 2 5 4", "2 10 30 1 2 5 4"};

// The three rows, each followed by `extra` on its line.
std::string table(const std::string& heading, const std::string& extra = "") {
  std::string t = heading + "\n";
  for (const char* row : kRows) t += row + extra + "\n";
  return t;
}

e2e::Run run(const std::string& control_text, const std::string& table_text) {
  e2e::Run r = e2e::run({{{"input.txt", control_text}, {"wave.txt", table_text}}, "\n"});
  std::filesystem::remove_all(r.dir.parent_path());
  return r;
}

// What the plain three-row table gives.
const e2e::Run& plain() {
  static const e2e::Run r = run(control(), table("heading"));
  return r;
}

std::string message_line(const e2e::Run& r) {
  return r.err.substr(0, r.err.find('\n') + 1);
}

std::string full_path(const e2e::Run& r, const std::string& name) {
  return e2e::program_path(r.dir / name);
}

// Bytes from a fixed generator: the same garbage on every run.
std::string garbage(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Garbage that stays inside one record: no line feed.
std::string garbage_record(std::size_t size, std::uint32_t seed) {
  std::string bytes = garbage(size, seed);
  for (char& c : bytes) {
    if (c == '\n') c = '\0';
  }
  return bytes;
}

struct SameAnswerCase {
  const char* name;
  std::string table;
};

void PrintTo(const SameAnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileUnchangedAnswerTest : public testing::TestWithParam<SameAnswerCase> {};

TEST_P(HostileUnchangedAnswerTest, EndsLikeThePlainTable) {
  ASSERT_EQ(plain().status, 0) << plain().err;
  e2e::Run r = run(control(), GetParam().table);
  EXPECT_EQ(r.out, plain().out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

std::string many_extra_values() {
  std::string extra;
  for (int i = 0; i < 600; ++i) extra += i % 3 ? " 1.5e300" : " junk,'unclosed,(1,";
  return extra;
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileUnchangedAnswerTest,
    testing::Values(
        SameAnswerCase{"HeadingOf50MB", table(std::string(50 << 20, 'x') + "1 2, 'a / (")},
        SameAnswerCase{"HeadingOfBinaryGarbage", table(garbage_record(100000, 7))},
        SameAnswerCase{"HundredsOfExtraValues", table("heading", many_extra_values())},
        SameAnswerCase{
            "GarbageAfterTheSeventhValue",
            table("heading", std::string(" \0\x01\xff\x1a\r", 6) + garbage_record(300, 3))},
        SameAnswerCase{"LastRowCutShortWithoutLineEnd", table("heading") + "3 10 30 1"},
        SameAnswerCase{"LastRowCutShortWithLineEnd", table("heading") + "3 10 30 1 2 5\n"},
        SameAnswerCase{"LastRowCutByTheEndOfTextMark", table("heading") + "3 10 30\n\x1a\n4 5"}),
    [](const testing::TestParamInfo<SameAnswerCase>& info) {
      return std::string(info.param.name);
    });

struct DiagnosticCase {
  const char* name;
  std::string control;
  std::string table;
  std::string message;  // the message line; "@" stands for the full path of `path`
  int status;
  std::string path = "";
};

void PrintTo(const DiagnosticCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileDiagnosticTest : public testing::TestWithParam<DiagnosticCase> {};

TEST_P(HostileDiagnosticTest, EndsWithItsDiagnostic) {
  const DiagnosticCase& c = GetParam();
  e2e::Setup setup{{{"input.txt", c.control}, {"wave.txt", c.table}, {"sub/keep.txt", ""}}, "\n"};
  e2e::Run r = e2e::run(setup);
  std::string message = c.message;
  if (std::size_t at = message.find('@'); at != std::string::npos) {
    message.replace(at, 1, full_path(r, c.path));
  }
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(message_line(r), message + "\n");
  EXPECT_EQ(r.status, e2e::status_of(c.status));
  EXPECT_EQ(r.signal, 0);
  std::set<std::string> left;
  for (const auto& [name, bytes] : r.files_after) left.insert(name);
  EXPECT_EQ(left, (std::set<std::string>{"input.txt", "sub/keep.txt", "wave.txt"}));
  std::filesystem::remove_all(r.dir.parent_path());
}

const std::string k59 = "forrtl: severe (59): list-directed I/O syntax error, unit 192, file @";
const std::string k68Blanks(68, ' ');

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileDiagnosticTest,
    testing::Values(
        DiagnosticCase{"NulInsideAValue", control(),
                       "h\n0 10 3" + std::string(1, '\0') + "0 1 2 5 4\n", k59, 59, "wave.txt"},
        DiagnosticCase{"BinaryGarbageRow", control(), "h\n" + garbage(5000, 11), k59, 59,
                       "wave.txt"},
        DiagnosticCase{"LastRowCutInsideAQuotedText", control(), table("h") + "3 10 '30", k59, 59,
                       "wave.txt"},
        DiagnosticCase{"LastRowCutInsideAPair", control(), table("h") + "3 (10,", k59, 59,
                       "wave.txt"},
        DiagnosticCase{"LastRowCutAfterAnExponentSign", control(), table("h") + "3 1 2 3 4 5 6e+",
                       k59, 59, "wave.txt"},
        DiagnosticCase{"TableNameIsADirectory", control("sub"), "",
                       "forrtl: severe (30): open failure, unit 192, file @", 30, "sub"},
        DiagnosticCase{"TableIsDevNull", control("/dev/null"), "",
                       "forrtl: severe (24): end-of-file during read, unit 192, file @", 24,
                       "/dev/null"},  // an absolute path: "@" is the name itself
        // A file that opens but whose read fails: the memory of the reading process itself,
        // unmapped at offset 0.
        DiagnosticCase{"TableReadFails", control("/proc/self/mem"), "",
                       "forrtl: severe (39): error during read, unit 192, file @", 39,
                       "/proc/self/mem"},
        DiagnosticCase{"TableNameOf68Blanks", control(k68Blanks), "",
                       "forrtl: severe (29): file not found, unit 192, file ", 29},
        DiagnosticCase{"TableNameAfterColumn68", control(k68Blanks + "wave.txt"), "",
                       "forrtl: severe (29): file not found, unit 192, file ", 29},
        // The name's first part is not opened (or created) in its place.
        DiagnosticCase{"TableNameWithANul", control(std::string("wave.txt\0x", 10)), "",
                       "forrtl: severe (43): file name specification error, unit 192, file @", 43,
                       std::string("wave.txt\0x", 10)},
        DiagnosticCase{"ControlFileOfBinaryGarbage", "wave.txt\n" + garbage(3000, 5), "",
                       "forrtl: severe (59): list-directed I/O syntax error, unit 81, file @", 59,
                       "input.txt"}),
    [](const testing::TestParamInfo<DiagnosticCase>& info) {
      return std::string(info.param.name);
    });

// Garbage anywhere in a table: whatever the bytes, the run ends normally, by the quiet
// stop, or by one diagnostic whose number is the exit status, and every console line
// keeps to 80 characters.
TEST(Hostile, GarbageTablesEndInADiagnosticOrARun) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    std::string bytes = garbage(20000, seed);
    // Mostly digits, blanks and line ends, so that rows get read before the garbage bites.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b < 200) bytes[i] = b < 20 ? '\n' : b < 90 ? ' ' : static_cast<char>('0' + b % 10);
    }
    e2e::Run r = run(control(), "h\n" + bytes);
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(r.signal, 0);
    if (r.err.empty()) {
      EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    } else {
      const std::string head = "forrtl: severe (";
      ASSERT_EQ(r.err.compare(0, head.size(), head), 0) << r.err;
      int number = std::stoi(r.err.substr(head.size()));
      EXPECT_EQ(r.status, e2e::status_of(number)) << r.err;
      EXPECT_EQ(r.err.find("\nforrtl: "), std::string::npos) << r.err;
    }
    for (std::size_t start = 0; start < r.out.size();) {
      std::size_t stop = r.out.find("\r\n", start);
      ASSERT_NE(stop, std::string::npos);
      EXPECT_LE(stop - start, 80u);
      start = stop + 2;
    }
  }
}

}  // namespace
