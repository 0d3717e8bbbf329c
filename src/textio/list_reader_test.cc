/*
 * Puts short texts into a file on one unit, reads them back as free-format lists, and checks the
 * values stored, the items left alone, the end-of-file status and the way a failing read ends the
 * run. Reals go item by item through a reader in begin, transfer, finish order, while most integer
 * and failing reads use the one-call form. Items start at a marker value, so an untouched item can
 * be told from a stored one. Reads that should fail run in a child process, where both the exit
 * code and the message are compared.
 */
#include "textio/list_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/fatal.h"
#include "textio/test_file.h"

namespace rerorev {
namespace {

// No text in these tests contains this number, so an item that still holds it was never stored. It
// is an ordinary value rather than a NaN, because the comparisons use == and a NaN equals nothing.
constexpr double kUnset = -777.0;
constexpr std::int32_t kUnsetInt = -777;

// One read of `count` reals; items not reached keep kUnset.
std::vector<double> reals(const std::string& content, int count) {
  // The file has to exist before the reader, which looks up the unit in its constructor.
  TestFile file(content);
  std::vector<double> items(static_cast<std::size_t>(count), kUnset);
  // Without the end-of-file exit, running out of records ends the run with message 24, so the loop
  // below can ignore the returned status.
  ListReader reader(TestFile::kUnit, false);
  reader.begin();
  for (double& item : items) reader.transfer(item);
  reader.finish();
  return items;
}

std::int32_t one_int(const std::string& content) {
  TestFile file(content);
  std::int32_t item = kUnsetInt;
  // The list item holds a pointer to the local, so the value read arrives in it directly.
  read_list(TestFile::kUnit, {item}, false);
  return item;
}

double one_real(const std::string& content) {
  return reals(content, 1)[0];
}

// The whole vectors are compared, so `expected` needs exactly `count` entries, with the marker
// standing for each item the read must leave alone.
struct ListCase {
  const char* content;
  int count;
  std::vector<double> expected;
};

TEST(ListReader, SeparatorsNullsSlashAndRepeats) {
  const double u = kUnset;
  // A repeat count with nothing after its asterisk gives that many null values: in "2*,7" two
  // items keep the marker and 7 goes to the third. A real item takes only the first number of a
  // parenthesised pair, so "(2.5, 1.0) ( -1 ,2E3 )" fills two items with 2.5 and -1.
  const ListCase cases[] = {
      {"1 2 3", 3, {1, 2, 3}},
      {"1,2,3", 3, {1, 2, 3}},
      {"1 , 2 ,3", 3, {1, 2, 3}},
      {"1\t2\t3", 3, {1, 2, 3}},
      {"1\n2\n\n   \n3", 3, {1, 2, 3}},  // over records, blank records skipped
      {"\n\n  \n1 2 3", 3, {1, 2, 3}},   // blank records before the first value
      {"1,,3", 3, {1, u, 3}},            // a null value keeps the item
      {"1, ,3", 3, {1, u, 3}},
      {",2", 2, {u, 2}},
      {"1\n,3", 2, {1, 3}},  // a record end and a comma are one separator
      {"1,\n,3", 3, {1, u, 3}},
      {"1,,,4", 4, {1, u, u, 4}},
      {"1 2 /", 4, {1, 2, u, u}},
      {"1 2/3", 3, {1, 2, u}},
      {"3*0.5", 3, {0.5, 0.5, 0.5}},
      {"2*\n7", 3, {u, u, 7}},
      {"2*,7", 3, {u, u, 7}},
      {"2* 7", 3, {u, u, 7}},
      {"0*5 6", 2, {5, 6}},  // a count below 1 gives the value once
      {"2*1.5 9 9", 2, {1.5, 1.5}},
      {"4 5 6 7 8 9 10 11", 7, {4, 5, 6, 7, 8, 9, 10}},
      {"4 5 6 7 8 9 10 junk", 7, {4, 5, 6, 7, 8, 9, 10}},
      {"(2.5, 1.0) ( -1 ,2E3 )", 2, {2.5, -1}},
      {"1\r\n2\r\n3\r\n", 3, {1, 2, 3}},
      {"1 \r 2", 2, {1, 2}},  // a lone carriage return between values is blank
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(reals(c.content, c.count), c.expected) << '"' << c.content << '"';
  }
}

// A pair whose second number is on the next record, where fetching that record refills
// the 128 KiB read-ahead buffer in place or grows it: the first number must survive.
TEST(ListReader, PairOverRecordsAtTheEndOfTheReadAheadBlock) {
  // The 131065 blanks and the 7 characters after them make 131072, so the block ends just behind
  // the comma's line end and the pair's second number lies wholly outside it. A change to either
  // part must keep this sum.
  const std::string block = std::string(131065, ' ') + "\n(1.5,\n";  // exactly 128 KiB
  for (const std::string& rest :
       {"2)\n" + std::string(200000, '7') + "\n", "2)" + std::string(200000, ' ') + "\n"}) {
    // The first text continues with the short record "2)", the second with one of 200002
    // characters, longer than the block itself.
    EXPECT_EQ(reals(block + rest, 1), std::vector<double>{1.5});
  }
}

TEST(ListReader, RealForms) {
  // A sign after the mantissa opens an exponent without a letter, so "15-4" is 15e-4. Only one
  // item is read, so the word in "1.5E-3 trailing" is never examined.
  for (const char* text : {"1.5E-3", "1.5D-3", "1.5q-3", "1.5-3", ".0015", "+.0015", "0.0015e0",
                           "15-4", "15e-4", "1.5d-003", "1.5E-3 trailing", "+1.5e-3"}) {
    // The comparison is exact: each spelling must give the same double as the literal.
    EXPECT_EQ(one_real(text), 0.0015) << text;
  }
  // An exponent letter without digits is the exponent 0.
  for (const char* text : {"2E", "2.e", "+2d", "2Q ", "2.0E,", "20e-1"}) {
    EXPECT_EQ(one_real(text), 2.0) << text;
  }
  EXPECT_EQ(one_real(".5e"), 0.5);
  EXPECT_EQ(one_real("-1.5D"), -1.5);
  EXPECT_EQ(one_real("7"), 7.0);
  EXPECT_EQ(one_real("5-3"), 5e-3);
  EXPECT_EQ(one_real("5."), 5.0);
  EXPECT_EQ(one_real("1.-2"), 0.01);
  EXPECT_EQ(one_real("-inf"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(one_real("Infinity"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(one_real("+INF"), std::numeric_limits<double>::infinity());
  // A NaN is unequal even to itself, so EXPECT_EQ cannot be used here.
  EXPECT_TRUE(std::isnan(one_real("nan")));
  EXPECT_TRUE(std::isnan(one_real("NaN(0x1f)")));
  // A real beyond the range is no failure: it becomes an infinity with its sign, and one too small
  // becomes zero.
  EXPECT_EQ(one_real("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(one_real("-1d400"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(one_real("1e-400"), 0.0);
  EXPECT_EQ(one_real("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
  // Correct rounding of a long digit string and of a halfway case.
  EXPECT_EQ(one_real("0.1000000000000000055511151231257827021181583404541015625"), 0.1);
  // This is 2^53 + 1, halfway between the doubles ending in 992 and 994. The tie goes to the even
  // mantissa, 992; the tiny excess in the next text breaks the tie upwards, to 994.
  EXPECT_EQ(one_real("9007199254740993"), 9007199254740992.0);
  EXPECT_EQ(one_real("9007199254740993.0000000001"), 9007199254740994.0);
}

// Real forms are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and 2147483647.9 still fits. A
// real form far out of range gives the smallest integer for either sign, whereas the plain digits
// 3000000000 fail with 64 in the list further down.
TEST(ListReader, IntegerForms) {
  struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"12", 12},
      {"+7", 7},
      {"-0", 0},
      {"2.0", 2},
      {"2.9", 2},
      {"-2.9", -2},
      {"-0.5", 0},
      {"1E3", 1000},
      {"1e20", std::numeric_limits<std::int32_t>::min()},
      {"-1e20", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647.9", 2147483647},
      {"1.5-0", 1},
      {"7e", 7},
      {"-7D", -7},
  };
  for (const auto& c : cases) EXPECT_EQ(one_int(c.text), c.expected) << c.text;
}

TEST(ListReader, RowReadReportsEndOfFileAndKeepsWhatItRead) {
  TestFile file("1 2 3\n4");
  double row[7];
  std::fill(std::begin(row), std::end(row), kUnset);
  ListReader reader(TestFile::kUnit, true);
  ASSERT_EQ(reader.begin(), ReadStatus::kCompleted);
  ReadStatus status = ReadStatus::kCompleted;
  int served = 0;
  for (double& item : row) {
    status = reader.transfer(item);
    // No transfer may follow the end-of-file status, so the loop leaves here before counting the
    // item.
    if (status == ReadStatus::kEndOfFile) break;
    ++served;
  }
  EXPECT_EQ(status, ReadStatus::kEndOfFile);
  // Three values come from the first record and one from the second; the fifth transfer finds no
  // record, and its item keeps the marker.
  EXPECT_EQ(served, 4);
  EXPECT_EQ(row[3], 4.0);
  EXPECT_EQ(row[4], kUnset);
  // Nothing is left: the next read ends at once.
  ListReader next(TestFile::kUnit, true);
  EXPECT_EQ(next.begin(), ReadStatus::kEndOfFile);
}

TEST(ListReader, EachReadStartsOnANewRecord) {
  TestFile file("1 2 3\n4 5\n\n6\n");
  double a = kUnset, b = kUnset;
  read_list(TestFile::kUnit, {a}, false);
  // The 2 and 3 left on the first record are dropped, so this read starts at 4.
  read_list(TestFile::kUnit, {b}, false);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
  double c = kUnset;
  read_list(TestFile::kUnit, {c}, false);  // the blank record is passed over
  EXPECT_EQ(c, 6);
}

TEST(ListReader, StoredTellsANullValueFromAValue) {
  TestFile file(",\n/\n5\n");
  std::int32_t item = kUnsetInt;
  // Each pass reads one record: a lone comma is a null value, a slash ends the list, and only the
  // 5 is stored.
  for (bool expected : {false, false, true}) {
    ListReader reader(TestFile::kUnit, false);
    reader.begin();
    reader.transfer(item);
    EXPECT_EQ(reader.stored(), expected);
    reader.finish();
  }
  EXPECT_EQ(item, 5);
}

// Failures end the run with the message naming the unit and the file.
struct FailureCase {
  const char* content;
  bool integer;
  // Serves both as the number inside the message and as the exit code of the process.
  int number;
};

void read_one(const std::string& content, bool integer) {
  TestFile file(content);
  double real = 0;
  std::int32_t whole = 0;
  if (integer) {
    read_list(TestFile::kUnit, {whole}, false);
  } else {
    read_list(TestFile::kUnit, {real}, false);
  }
}

// The result becomes part of a regular expression, so its text must hold no unescaped special
// characters. The 50 has to agree with the unit the test file is connected to.
std::string expected_message(int number) {
  switch (number) {
    case 24:
      return "end-of-file during read, unit 50, file ";
    case 59:
      return "list-directed I/O syntax error, unit 50, file ";
    default:
      return "input conversion error, unit 50, file ";
  }
}

// GoogleTest finds this by argument lookup and prints the text being read instead of the bytes of
// the struct.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << '"' << c.content << '"';
}

using ListReaderDeathTest = testing::TestWithParam<FailureCase>;

TEST_P(ListReaderDeathTest, EndsTheRunWithTheMessage) {
  const FailureCase& c = GetParam();
  // The pattern is anchored at the front and runs on to the word that opens the next line, so
  // nothing may stand before the message or between the file name and its line end.
  std::string pattern = "^forrtl: severe \\(" + std::to_string(c.number) +
                        "\\): " + expected_message(c.number) + kFullPathStartRe + kWithinLineRe +
                        kSeparatorRe + "data\\.txt\nImage";
  // The statement runs in a child process, so ending the run there does not stop the other tests.
  EXPECT_EXIT(end_like_console([&] { read_one(c.content, c.integer); }),
              testing::ExitedWithCode(c.number), pattern)
      << '"' << c.content << '"';
}

// The number depends on how far a text gets: 24 when no value is found at all, 59 when the
// characters break the value grammar, and 64 when a well-formed value does not suit the item. So
// "5-3", a valid real elsewhere, gives 64 for an integer item.
INSTANTIATE_TEST_SUITE_P(
    Failures, ListReaderDeathTest,
    testing::Values(FailureCase{"", false, 24}, FailureCase{"\n\n  \n", false, 24},
                    FailureCase{"1.2.3", false, 59}, FailureCase{"1E+", false, 59},
                    FailureCase{"1E-", true, 59}, FailureCase{"+", false, 59},
                    FailureCase{".", false, 59}, FailureCase{"5-", false, 59},
                    FailureCase{"E5", false, 59}, FailureCase{"-E5", false, 59},
                    FailureCase{".E5", false, 59}, FailureCase{"1+-2", false, 59},
                    FailureCase{"1E5E3", false, 59}, FailureCase{"1;2", false, 59},
                    FailureCase{"abc", true, 59}, FailureCase{"1.5\r\r\n", false, 59},
                    FailureCase{"0x10", false, 59}, FailureCase{"INFX", false, 59},
                    FailureCase{"12a", false, 59}, FailureCase{"1.5e3-2", false, 59},
                    FailureCase{"1-2-3", false, 59}, FailureCase{"(1.0 2.0)", false, 59},
                    FailureCase{"((1,2)", false, 59}, FailureCase{"(1,2", false, 59},
                    FailureCase{")", false, 59}, FailureCase{"(1, 2e-3)", false, 59},
                    FailureCase{"(1,2)", true, 59}, FailureCase{"*5", false, 59},
                    FailureCase{"2*3*4", false, 59}, FailureCase{"'never closed", false, 59},
                    FailureCase{"3000000000", true, 64}, FailureCase{"-2147483649", true, 64},
                    FailureCase{"5-3", true, 64}, FailureCase{"T", true, 64},
                    FailureCase{".TRUE.", false, 64}, FailureCase{"false", false, 64},
                    FailureCase{"'5'", true, 64}, FailureCase{"\"it''s\"", false, 64},
                    FailureCase{"INF", true, 64}, FailureCase{"3000000000*1", false, 64}));

TEST(ListReaderQuoted, TextMaySpanRecordsUpTo2049Characters) {
  // Both fail on conversion; an overlong text fails on syntax first.
  std::string fits = "'" + std::string(1000, 'a') + "\n" + std::string(1049, 'b') + "'";
  // The two parts hold 1000 + 1049 = 2049 characters, so the line end between them is not counted.
  // Exit code 64 shows that the text was accepted before its conversion failed.
  EXPECT_EXIT(end_like_console([&] { read_one(fits, false); }), testing::ExitedWithCode(64),
              "input conversion error");
  // With 2047 letters, the doubled quote keeps the text within 2049 whether it counts as one
  // character or two.
  std::string doubled = "'" + std::string(2047, 'a') + "''" + "'";
  EXPECT_EXIT(end_like_console([&] { read_one(doubled, false); }), testing::ExitedWithCode(64),
              "input conversion error");
  // One character over the limit, so the code changes from 64 to 59.
  std::string overlong = "'" + std::string(2050, 'a') + "'";
  EXPECT_EXIT(end_like_console([&] { read_one(overlong, false); }), testing::ExitedWithCode(59),
              "syntax error");
}

}  // namespace
}  // namespace rerorev
