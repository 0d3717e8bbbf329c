// The table read on several threads against the sequential reader: the same rows (bit for
// bit), the same warnings, the same refusal with its line, on every tricky input cut into
// chunks of every small size, and on random tables that mix every form a row may take.
#include "formats/parallel_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formats/text_table.h"

namespace rerorev {
namespace {

// What one read of the file produced. A failed open leaves ok false and sets only the error, and
// the rows are compared even after a refusal, so the rows read before it have to match as well.
struct Outcome {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  Waveforms rows;
};

// Compares bytes instead of values, because == would call two equal NaNs different and would take
// 0.0 and -0.0 for the same. Vectors of different length differ at once.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  // The empty case is answered before memcmp, since data() of an empty vector may be null and
  // memcmp must not be given a null pointer.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Where the two outcomes first differ, or "" when they agree bit for bit.
std::string difference(const Outcome& expected, const Outcome& actual) {
  if (expected.ok != actual.ok) return "ok differs";
  if (expected.error != actual.error) return "error: '" + actual.error + "'";
  if (expected.warnings != actual.warnings) {
    std::string text = "warnings:";
    for (const std::string& w : actual.warnings) text += " [" + w + "]";
    return text;
  }
  // Copies, because quantity_columns takes a pointer to a Waveforms it may change and both
  // outcomes are const here. They must outlive the column pointers taken from them below.
  Waveforms e = expected.rows;
  Waveforms a = actual.rows;
  const auto ec = quantity_columns(&e);
  const auto ac = quantity_columns(&a);
  for (std::size_t q = 0; q < ec.size(); ++q) {
    // A message with two equal row counts means that some value differs, not that rows are
    // missing.
    if (!same_bits(*ec[q], *ac[q])) {
      return "column " + std::to_string(q) + ": " + std::to_string(ac[q]->size()) + " rows, " +
             std::to_string(ec[q]->size()) + " expected";
    }
  }
  return "";
}

// Gives each test a directory and a table file of its own, and puts the tuning back afterwards.
// The tuning is shared by the whole process, so a test that left small chunks behind would change
// what the next one exercises.
class ParallelTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before a test can call cut_small, so TearDown restores what the test found.
    saved_ = parallel_tuning();
    // The process id and the test name keep tests apart when several run at the same time on one
    // machine.
    dir_ = std::filesystem::temp_directory_path() /
           ("rerorev-parallel-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "table.txt").string();
  }
  void TearDown() override {
    parallel_tuning() = saved_;
    std::filesystem::remove_all(dir_);
  }

  // Binary mode and an explicit length bring CR LF, the \x1a mark and NUL bytes to the file
  // unchanged. The temporary stream is destroyed at the end of the statement, which flushes and
  // closes the file before anything reads it.
  void write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Opens the file afresh with a new TextTable, so no position or row buffer carries over from one
  // read to the next. The tests use one thread for the expected outcome and more for the outcome
  // under test.
  Outcome read(const ColumnIndices& columns, int threads) {
    Outcome outcome;
    TextTable table;
    if (!table.open(path_, &outcome.error)) return outcome;
    outcome.ok = table.read(columns, &outcome.rows, &outcome.warnings, &outcome.error, threads);
    return outcome;
  }

  // Small chunks, every line past a few bytes of its chunk left to the stitching, every
  // file worth the threads.
  static void cut_small(std::size_t chunk, bool give_up = false) {
    ParallelTuning& tuning = parallel_tuning();
    tuning.chunk_bytes = chunk;
    // Varies the round with the chunk size, from 1 to 3 chunks per thread: chunks of 5 bytes give
    // 3, chunks of 6 bytes give 1. Round ends thus fall at many different places in the same
    // input.
    tuning.chunks_per_thread = 1 + static_cast<int>(chunk % 3);
    tuning.least_bytes = 0;
    // Between 1 and 7 bytes: chunks of 16 bytes give 3. Even a short line crossing a chunk's end
    // can then be too long for the thread, which exercises the hand-over to the stitching.
    tuning.longest_line = 1 + chunk % 7;
    tuning.give_up_when_sequential = give_up;
  }

  // The sequential reader's outcome, then every thread count and chunk size against it.
  void expect_same_everywhere(const std::string& content, const ColumnIndices& columns,
                              const std::vector<std::size_t>& chunks) {
    // Written once, so every read below sees the same bytes.
    write(content);
    const Outcome expected = read(columns, 1);
    for (int threads = 2; threads <= 8; ++threads) {
      for (std::size_t chunk : chunks) {
        // Giving up is allowed at 4 and 8 threads only. The other counts keep going back and forth
        // between converted and sequential lines to the end of the file, even when most lines are
        // odd.
        cut_small(chunk, threads % 4 == 0);
        const std::string diff = difference(expected, read(columns, threads));
        // A failed ASSERT leaves only this function. A caller that loops over inputs goes on with
        // its next one.
        ASSERT_EQ(diff, "") << threads << " threads, chunks of " << chunk << " bytes, on\n"
                            << content;
      }
    }
  }

  ParallelTuning saved_;
  std::filesystem::path dir_;
  std::string path_;
};

// Columns count from 1, and these are the seven names of kHeading in file order.
constexpr ColumnIndices kFirstSeven = {1, 2, 3, 4, 5, 6, 7};
const std::string kHeading = "time v1 v2 i1 i2 v3 i3\n";

std::vector<std::size_t> all_small_chunks() {
  std::vector<std::size_t> chunks;
  // The shortest whole row, "1 2 3 4 5 6 7" with its line feed, takes 14 bytes, so at these sizes
  // every such row crosses at least one chunk end.
  for (std::size_t c = 1; c <= 12; ++c) chunks.push_back(c);
  // 16 bytes is exactly a row from plain() while its count has one digit, so chunk ends can also
  // fall right at line starts. The larger sizes put several rows in a chunk.
  for (std::size_t c : {16, 23, 31, 64, 257}) chunks.push_back(c);
  return chunks;
}

// Each input holds a form the threads must leave to the sequential reader, between rows
// they convert, so the stitching has to go back and forth across chunk ends.
TEST_F(ParallelTableTest, TrickyInputsGiveTheSequentialOutcome) {
  // Rows that differ from each other, so a row lost, doubled or misplaced shows.
  int count = 0;
  // The third call gives "3 2 3 4 5 6 3.5". The counter is shared with more(). C++ does not fix
  // the order of the calls within one concatenation, so the numbering may vary, but both readers
  // get the same file.
  auto plain = [&count] {
    ++count;
    return std::to_string(count) + " 2 3 4 5 6 " + std::to_string(count) + ".5\n";
  };
  // The same kind of row in other spellings: tabs, a plus sign, e and D exponents, and no digit
  // before the point. The count shows in the fifth value, so 4 gives 4e2, which is 400.
  auto more = [&count] {
    ++count;
    return "8.5\t9.25\t-10\t+11\t" + std::to_string(count) + "e2\t1.5D-3\t.5\n";
  };
  // Most cases start with six of these. The first row is read before the rounds begin, so five
  // plain rows still lie ahead of the odd form.
  auto rows = [&plain](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += plain();
    return text;
  };
  struct Case {
    const char* what;
    std::string content;
    ColumnIndices columns = kFirstSeven;
  };
  // Null values show why the row buffer must follow converted rows too: after a row from more(),
  // "1,,3,4,5,6,7" takes its second value, 9.25, from that row. "3*1.5 4*2" fills a row of seven
  // by itself, three times 1.5 and four times 2. The NUL case passes its length, 15, because a
  // string built from the bare literal would end at the NUL.
  const std::vector<Case> cases = {
      {"plain rows", kHeading + rows(6) + plain() + more() + plain() + more() + plain()},
      {"commas and a trailing comma",
       kHeading + rows(6) + "1,2,3,4,5,6,7,\n" + plain() + "1, 2 ,3,4,5,6,7\n"},
      {"CR LF line ends", kHeading + rows(6) + "1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\r\n" + plain()},
      {"a row over two lines", kHeading + rows(6) + plain() + "1 2 3\n4 5 6 7\n" + more()},
      {"a continuation line that looks whole",
       kHeading + rows(6) + plain() + "1 2\n3 4 5 6 7 8 9 10 11\n" + more() + more()},
      {"a row over many lines",
       kHeading + rows(6) + plain() + "1\n\n2\n3 4\n5\n6\n\n\n7 8\n" + more()},
      {"null values keep the row before",
       kHeading + rows(6) + more() + "1,,3,4,5,6,7\n" + ",,,,,,\n" + more() + ",2,3,4,5,6,7\n"},
      {"repeat counts",
       kHeading + rows(6) + plain() + "3*1.5 4*2\n" + "7*\n" + more() + "2*,3,4,5,6,7\n"},
      {"a slash ends a row early",
       kHeading + rows(6) + more() + "1 2 3 /\n" + plain() + "9/\n" + "/\n" + more()},
      {"a slash right after the values",
       kHeading + rows(6) + more() + "1 2 3 4 5 6 7/\n" + plain()},
      {"words", kHeading + rows(6) + plain() + "NaN 2 inf -Infinity 5 6 7\n" + more() +
                    "nan(1) 1 1 1 1 1 1\n"},
      {"exponent forms the short cut leaves",
       kHeading + rows(6) + plain() + "1.5Q3 2 3 4 5 6 7\n" + "1.5-3 2+4 3 4 5 6 7\n" + more()},
      {"long numbers and values out of range", kHeading + rows(6) +
                                                   "1.2345678901234567890123 2 3 4 5 6 7\n" +
                                                   "1e400 -1e-400 3 4 5 6 7\n" + plain()},
      {"a value that is not a number",
       kHeading + rows(6) + plain() + more() + "1 2 x3 4 5 6 7\n" + plain()},
      {"a quoted value over two lines",
       kHeading + rows(6) + plain() + "1 'a\nb' 3 4 5 6 7\n" + plain()},
      {"a pair", kHeading + rows(6) + plain() + "(1,2) 3 4 5 6 7 8\n" + plain()},
      {"the end-of-text mark",
       kHeading + rows(6) + plain() + more() + "\x1a\n" + plain() + plain()},
      {"the end-of-text mark with CR", kHeading + rows(6) + plain() + "\x1a\r\n" + plain()},
      {"no line feed at the end", kHeading + rows(6) + plain() + more() + "1 2 3 4 5 6 7"},
      {"the last row cut short", kHeading + rows(6) + plain() + more() + "1 2 3\n"},
      {"blank lines", kHeading + rows(6) + "\n" + plain() + "\n\n" + more() + "   \n" + plain()},
      {"a blank first line", kHeading + "\n1 2 3 4 5 6 7\n" + plain()},
      {"a first row over two lines", kHeading + "1 2 3\n4 5 6 7\n" + plain() + more()},
      {"rows with more values than the heading names",
       kHeading + rows(6) + plain() + "1 2 3 4 5 6 7 8\n" + more() + "1 2 3 4 5 6 7 x\n" + plain()},
      {"more values and separators after them",
       kHeading + rows(6) + plain() + "1 2 3 4 5 6 7 ,, \t\n" + more()},
      {"nine columns",
       "a b c d e f g h i\n1 2 3 4 5 6 7 8 9\n9 8 7 6 5 4 3 2 1\n1 2 3 4 5\n6 7 8 9\n",
       {9, 1, 2, 3, 4, 5, 8}},
      {"a column past the first row's values",
       kHeading + rows(6) + plain() + plain(),
       {1, 2, 3, 4, 5, 6, 9}},
      {"columns asked twice",
       kHeading + rows(6) + plain() + more() + ",,,,\n" + plain(),
       {2, 2, 7, 1, 1, 3, 4}},
      {"a long line",
       kHeading + rows(6) + plain() + "1 2 3 4 5 6 7" + std::string(300, ' ') + "\n" + more()},
      {"a long row over lines",
       kHeading + rows(6) + plain() + std::string(200, ' ') + "1 2 3\n4 5 6 7\n" + more()},
      {"blanks and tabs before values", kHeading + "  \t1 2 3 4 5 6 7\n\t 8 9 10 11 12 13 14\n"},
      {"a NUL byte", kHeading + rows(6) + plain() + std::string("1 2 3\0 4 5 6 7\n", 15) + plain()},
      {"a stray CR",
       kHeading + rows(6) + plain() + "1 2\r3 4 5 6 7\n" + "1 2 3 4 5 6 7\r\r\n" + plain()},
      {"signs alone", kHeading + rows(6) + plain() + "- + 3 4 5 6 7\n" + plain()},
      {"only the heading", kHeading},
      {"the heading and one row", kHeading + plain()},
      {"the heading and a blank line", kHeading + "\n"},
      {"no heading line feed", "time v1"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure reported inside expect_same_everywhere.
    SCOPED_TRACE(c.what);
    expect_same_everywhere(c.content, c.columns, all_small_chunks());
  }
}

// The refusal names the line the sequential reader names, wherever the chunks end.
TEST_F(ParallelTableTest, RefusalNamesItsLine) {
  std::string content = kHeading;
  for (int i = 0; i < 40; ++i) content += "1 2 3 4 5 6 7\n";
  content += "1 2\n3 four 5 6 7\n";
  for (int i = 0; i < 10; ++i) content += "1 2 3 4 5 6 7\n";
  write(content);
  for (std::size_t chunk : {1, 5, 16, 64}) {
    cut_small(chunk);
    const Outcome outcome = read(kFirstSeven, 4);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, path_ + ":43: value 4 'four' is not a number") << chunk;
  }
}

// Random tables that mix the plain rows of an export with every other form, in runs and
// alone, against the sequential reader at random thread counts and chunk sizes.
TEST_F(ParallelTableTest, RandomMixesGiveTheSequentialOutcome) {
  // A fixed seed gives the same tables on every run, so a failure can be repeated.
  std::mt19937_64 random(15031);
  // Several of these are rows only together with their neighbours: "1 2 3" followed by "4 5 6 7"
  // makes one row, while "1 2 3" before a plain line takes its missing values from that line.
  const std::vector<std::string> odd_lines = {"1 2 3\n",
                                              "4 5 6 7\n",
                                              ",,3,4,5,6,7\n",
                                              "2*9 5*1\n",
                                              "1 2 3 /\n",
                                              "NaN 1 2 3 4 5 6\n",
                                              "1.5Q3 2 3 4 5 6 7\n",
                                              "\n",
                                              "  \t \n",
                                              "1,2,3,4,5,6,7,8\n",
                                              "1 2 3 4 5 6 7 8 9 10\n",
                                              "1e999 2 3 4 5 6 7\n",
                                              "7*\n",
                                              "1 2 3 4 5 6 7\r\n",
                                              "/\n",
                                              "1 2 3 4 5 6 7" + std::string(40, ' ') + "\n",
                                              "0.1 0.2\r\n"};
  auto number = [&random]() {
    char text[40];
    // The shift leaves 53 bits, which a double holds exactly, and scaling by 2 to the -40 keeps
    // the size below 8192.
    const double value =
        std::ldexp(static_cast<double>(random() >> 11), -40) * ((random() & 1) != 0 ? -1.0 : 1.0);
    const int digits = 1 + static_cast<int>(random() % 17);
    // With at most 17 digits the text stays well under 40 characters, so the returned length is
    // also the number of characters stored.
    const int length =
        std::snprintf(text, sizeof text, random() % 3 == 0 ? "%.*e" : "%.*g", digits, value);
    return std::string(text, static_cast<std::size_t>(length));
  };
  for (int table = 0; table < 150; ++table) {
    // Every fifth table names eight columns. Rows of eight values fit that heading, but have one
    // value too many under kHeading.
    std::string content = table % 5 == 0 ? "a b c d e f g h\n" : kHeading;
    const int lines = 20 + static_cast<int>(random() % 200);
    const int odd_share = 1 + static_cast<int>(random() % 8);  // in eight
    for (int l = 0; l < lines; ++l) {
      // A share of 8 makes about three lines in four odd and a share of 1 about one in eleven, so
      // some tables are mostly sequential and others mostly plain.
      if (static_cast<int>(random() % 8) < odd_share && random() % 4 != 0) {
        content += odd_lines[random() % odd_lines.size()];
        continue;
      }
      const char* separator = random() % 3 == 0 ? "," : random() % 2 == 0 ? "\t" : " ";
      const int values = 7 + static_cast<int>(random() % 3 == 0);
      for (int v = 0; v < values; ++v) {
        if (v > 0) content += separator;
        content += number();
      }
      content += random() % 10 == 0 ? "\r\n" : "\n";
    }
    if (random() % 4 == 0) content += "1 2 3";
    // The middle byte may lie inside a number or a line, so the leading line feed ends whatever is
    // cut there. The cut pieces become further odd lines.
    if (random() % 6 == 0) content.insert(content.size() / 2, "\n1 2 bad 4 5 6 7\n");
    if (random() % 8 == 0) content.insert(content.size() * 3 / 4, "\n\x1a\n");
    write(content);
    // The second choice takes columns out of order, uses column 3 twice and leaves out column 4.
    const ColumnIndices columns =
        table % 3 == 0 ? ColumnIndices{1, 2, 3, 4, 5, 6, 7} : ColumnIndices{2, 1, 7, 3, 3, 6, 5};
    const Outcome expected = read(columns, 1);
    for (int trial = 0; trial < 6; ++trial) {
      const int threads = 2 + static_cast<int>(random() % 7);
      const std::size_t chunk = 1 + random() % 120;
      // Giving up may change only who reads the lines, so the outcome must be the same with either
      // setting.
      cut_small(chunk, random() % 2 == 0);
      const std::string diff = difference(expected, read(columns, threads));
      ASSERT_EQ(diff, "") << "table " << table << ", " << threads << " threads, chunks of " << chunk
                          << " bytes, on\n"
                          << content;
    }
  }
}

// With the real sizes, a table larger than a round is read whole, in order.
TEST_F(ParallelTableTest, LargeTableWithTheRealSizes) {
  std::string content = kHeading;
  content.reserve(std::size_t{12} << 20);
  std::mt19937_64 random(7);
  std::vector<double> times;
  // The first value is the row's number, so a lost, doubled or misplaced row shows in that column.
  for (int row = 0; content.size() < (std::size_t{10} << 20); ++row) {
    content += std::to_string(row);
    for (int v = 0; v < 6; ++v) content += "\t" + std::to_string(random() % 100000) + ".25";
    // Happens after rows 5 and 100005. The line "1,," does not fill a row, so the row runs on into
    // the next line, which a thread may already have converted as a row by itself.
    content += row % 100000 == 5 ? "\n1,,\n" : "\n";  // now and then a row to read in sequence
  }
  write(content);
  parallel_tuning().least_bytes = 0;
  const Outcome expected = read(kFirstSeven, 1);
  // Without this, two readers that refused the table in the same way would pass as equal.
  ASSERT_TRUE(expected.ok) << expected.error;
  // At the default sizes a round is 128 KiB times 8 chunks times the threads: 8 MiB for 8 threads
  // and 3 MiB for 3. The table of about 10 MiB therefore takes more than one round either way,
  // with the round ends at different places.
  EXPECT_EQ(difference(expected, read(kFirstSeven, 8)), "");
  EXPECT_EQ(difference(expected, read(kFirstSeven, 3)), "");
}

}  // namespace
}  // namespace rerorev
