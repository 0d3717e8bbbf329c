/*
 * Runs the scanner over small in-memory lists of records and compares the first value it gives
 * with a table of expected results. Each case gets its own record source and cursor, so no scan
 * state passes between cases. A second test gives number texts straight to the check of their real
 * form.
 */
#include "textio/value_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace rerorev::grammar {
namespace {

struct Lines {
  std::vector<std::string_view> lines;
  std::size_t next = 0;
  bool operator()(std::string_view& record) noexcept {
    if (next >= lines.size()) return false;
    record = lines[next++];
    return true;
  }
};

// The first value of a list over the given records: its kind, text, repeat count, error,
// and the records it ran over past its first character.
TEST(ValueScanner, FirstValueOfAList) {
  struct Case {
    std::vector<std::string_view> records;
    ValueKind kind;
    std::string_view text;
    std::int64_t repeat;
    ScanError error;
    std::size_t records_inside;
  };
  const Case cases[] = {
      {{"  1.5-3 2"}, ValueKind::kNumber, "1.5-3", 1, ScanError::kNone, 0},
      {{"-Infinity,"}, ValueKind::kWord, "-Infinity", 1, ScanError::kNone, 0},
      {{"", "\t", " 7"}, ValueKind::kNumber, "7", 1, ScanError::kNone, 0},
      {{",1"}, ValueKind::kNull, "", 1, ScanError::kNone, 0},
      {{" / 1"}, ValueKind::kSlash, "", 1, ScanError::kNone, 0},
      {{"3*2.5"}, ValueKind::kNumber, "2.5", 3, ScanError::kNone, 0},
      {{"2.9E0* 1"}, ValueKind::kNull, "", 2, ScanError::kNone, 0},
      {{"1e400*1"}, ValueKind::kNumber, "1", 0, ScanError::kNone, 0},
      {{"4*/"}, ValueKind::kSlash, "", 1, ScanError::kNone, 0},
      {{"(1.5,", "  2) 3"}, ValueKind::kPair, "1.5", 1, ScanError::kNone, 1},
      {{"'it''s", "'"}, ValueKind::kQuoted, "", 1, ScanError::kNone, 1},
      {{".TRUE."}, ValueKind::kLogical, "", 1, ScanError::kNone, 0},
      {{}, ValueKind::kEnd, "", 1, ScanError::kNone, 0},
      {{"1;2"}, ValueKind::kNumber, "", 1, ScanError::kSyntax, 0},
      {{"2*3*4"}, ValueKind::kNumber, "", 1, ScanError::kSyntax, 0},
      {{"99999999999*1"}, ValueKind::kNumber, "", 1, ScanError::kCountConversion, 0},
      {{".-3*1"}, ValueKind::kNumber, "", 1, ScanError::kSyntax, 0},
      {{"(1,"}, ValueKind::kPair, "", 1, ScanError::kTextEnd, 0},
      {{"'open"}, ValueKind::kQuoted, "", 1, ScanError::kTextEnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records.empty() ? std::string("(none)") : std::string(c.records[0]));
    Lines lines{c.records};
    ScanCursor at;
    std::string_view first;
    // With no records the cursor stays empty, and the scanner's own fetch then fails, which gives
    // kEnd.
    if (lines(first)) at.start(first);
    // The scanner is a temporary, but a pair's text views the cursor's kept string, so the cursor
    // must outlive the value.
    const ScannedValue value = ValueScanner<Lines>(at, lines).next();
    EXPECT_EQ(value.kind, c.kind);
    EXPECT_EQ(value.error, c.error);
    // After an error the other fields may be half filled: "2*3*4" fails at its second asterisk
    // with repeat already 2.
    if (c.error == ScanError::kNone) {
      EXPECT_EQ(value.text, c.text);
      EXPECT_EQ(value.repeat, c.repeat);
      EXPECT_EQ(value.records_inside, c.records_inside);
    }
  }
}

// Whether a number text that passed the character grammar reads as a real.
TEST(ValueScanner, RealNumberForm) {
  for (const char* text : {"1", "-.5", "5.", "1.5-3", "2E", "2d+3", "+1q9"}) {
    EXPECT_TRUE(real_number_form(text)) << text;
  }
  // ".-3" has no mantissa digit, "1E+" no digits after its sign; the last two have characters left
  // after the exponent's digits should end.
  for (const char* text : {".-3", "1E+", "1-2-3", "1-.3"}) {
    EXPECT_FALSE(real_number_form(text)) << text;
  }
}

}  // namespace
}  // namespace rerorev::grammar
