// The plain-number short cut of the row read against the full value path: over many
// values in many written forms (either exponent letter of either case, either sign), both
// give the bits std::from_chars gives, and the forms the short cut must leave to the full
// path still read as the value grammar says.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/fatal.h"
#include "textio/list_reader.h"
#include "textio/test_file.h"

namespace rerorev {
namespace {

std::uint64_t bits(double value) {
  std::uint64_t b = 0;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

// Reads `count` reals from the file as the table loader does: one read per record group,
// one transfer per item.
std::vector<double> read_rows(const std::string& content, std::size_t count, int per_read) {
  TestFile file(content);
  std::vector<double> items(count, -777.0);
  std::size_t next = 0;
  while (next < count) {
    ListReader reader(TestFile::kUnit, true);
    if (reader.begin() == ReadStatus::kEndOfFile) break;
    for (int i = 0; i < per_read && next < count; ++i) {
      if (reader.transfer(items[next]) == ReadStatus::kEndOfFile) return items;
      ++next;
    }
    reader.finish();
  }
  return items;
}

// The same number in a form only the full path takes: a Q exponent letter.
std::string full_path_form(const std::string& text) {
  std::string form = text;
  const std::size_t e = form.find_first_of("eEdD");
  if (e != std::string::npos) {
    form[e] = 'Q';
  } else {
    form += "Q0";
  }
  return form;
}

// The text the converter takes for the same number: no plus sign before the mantissa, e
// for the exponent letter.
std::string converter_form(const std::string& text) {
  std::string form = text[0] == '+' ? text.substr(1) : text;
  const std::size_t d = form.find_first_of("dD");
  if (d != std::string::npos) form[d] = 'e';
  return form;
}

// The exponent letters and the plus sign the short cut takes beside e and the minus sign.
std::string with_written_forms(std::string text, std::uint64_t pick) {
  const std::size_t e = text.find_first_of("eE");
  if (e != std::string::npos) text[e] = "eEdD"[pick % 4];
  if (text[0] != '-' && (pick >> 2) % 4 == 0) text.insert(0, 1, '+');
  return text;
}

// Number texts in the forms exports and people write: the shortest round trip, the
// export's 16 significant digits, 17 digits, fixed notation, and random digit strings
// with the period anywhere and exponents out to both ends of the range.
std::vector<std::string> number_texts(std::size_t count) {
  std::mt19937_64 random(20240611);
  std::vector<std::string> texts;
  char buffer[400];
  while (texts.size() < count) {
    const std::uint64_t pick = random();
    double value = 0;
    switch (pick % 4) {
      case 0: {  // any finite bit pattern
        std::uint64_t b = random();
        std::memcpy(&value, &b, sizeof value);
        if (!std::isfinite(value)) continue;
        break;
      }
      case 1:  // waveform-like magnitudes
        value = std::ldexp(static_cast<double>(random() >> 11), -53) *
                std::pow(10.0, static_cast<int>(random() % 16) - 9);
        break;
      case 2:  // whole numbers and short fractions
        value = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) /
                std::pow(10.0, static_cast<int>(random() % 8));
        break;
      default: {  // a random digit string
        std::string text = (random() & 1) ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 25);
        const int period = static_cast<int>(random() % (digits + 2)) - 1;  // -1: none
        for (int i = 0; i < digits; ++i) {
          if (i == period) text += '.';
          text += static_cast<char>('0' + random() % 10);
        }
        if (period == digits) text += '.';
        if (random() % 3 != 0) {
          text += (random() & 1) ? 'e' : 'E';
          const int exponent = static_cast<int>(random() % 700) - 350;
          if (exponent >= 0 && (random() & 1)) text += '+';
          text += std::to_string(exponent);
        }
        texts.push_back(with_written_forms(text, random()));
        continue;
      }
    }
    if (random() & 1) value = -value;
    std::to_chars_result written{};
    switch ((pick >> 8) % 4) {
      case 0:
        written = std::to_chars(buffer, buffer + sizeof buffer, value);
        break;
      case 1:
        written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 15);
        break;
      case 2:
        written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
        break;
      default:
        if (std::fabs(value) > 1e30 || (value != 0 && std::fabs(value) < 1e-30)) continue;
        written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                static_cast<int>(random() % 20));
        break;
    }
    texts.push_back(with_written_forms(std::string(buffer, written.ptr), random()));
  }
  return texts;
}

// A table of the texts, seven to a record, with the separators a row may hold.
std::string as_records(const std::vector<std::string>& texts, bool full_path) {
  static const char* const kSeparators[] = {"\t", " ", "   ", ",", ", ", " ,\t", "\t\t"};
  std::string content;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i % 7 != 0) content += kSeparators[(i / 7 + i) % 7];
    content += full_path ? full_path_form(texts[i]) : texts[i];
    if (i % 7 == 6) content += (i / 7) % 5 == 0 ? " /\n" : (i / 7) % 3 == 0 ? "\r\n" : "\n";
  }
  return content;
}

TEST(ListReaderFast, ShortCutGivesTheConvertersBitsOverManyValues) {
  const std::vector<std::string> texts = number_texts(140000);
  const std::vector<double> plain = read_rows(as_records(texts, false), texts.size(), 7);
  const std::vector<double> full = read_rows(as_records(texts, true), texts.size(), 7);
  int compared = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string text = converter_form(texts[i]);
    ASSERT_EQ(bits(plain[i]), bits(full[i])) << texts[i];
    double expected = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    if (error == std::errc() && end == text.data() + text.size()) {
      ASSERT_EQ(bits(plain[i]), bits(expected)) << texts[i];
      ++compared;
    }
  }
  EXPECT_GT(compared, 120000);
}

struct FormCase {
  const char* content;
  std::vector<double> expected;
};

// Texts the converter takes in part, or whole, where the row read must still follow the
// value grammar: the short cut gives way and the full path reads them.
TEST(ListReaderFast, FormsLeftToTheFullPath) {
  const double u = -777.0;
  const double inf = std::numeric_limits<double>::infinity();
  const FormCase cases[] = {
      {"2* 5 6", {u, u, 5}},  // a number before an asterisk is a repeat count
      {"2*5 6", {5, 5, 6}},
      {"1.5*2 3", {2, 3, u}},  // a real-form count is truncated
      {"1.5) 7", {1.5}},       // a right parenthesis ends the number
      {"5-3 1.5-3 1.-2", {5e-3, 1.5e-3, 0.01}},
      {"1.5d3 2Q1 +4", {1500, 20, 4}},
      {"2E 1.5d,.5e\t-7e/", {2, 1.5, 0.5, -7}},  // a converter stops before a bare letter
      {"1e400 -1e400 1e-400", {inf, -inf, 0}},
      {"-.5 5. -0", {-0.5, 5, -0.0}},
      {"1,,2", {1, u, 2}},
      {",1 2", {u, 1, 2}},
      {"1 ,2, 3", {1, 2, 3}},
      {"1\n,2 3", {1, 2, 3}},
      {"1 2/3", {1, 2, u}},
      {"  -inf\tINFINITY", {-inf, inf}},
  };
  for (const FormCase& c : cases) {
    const std::vector<double> got =
        read_rows(c.content, c.expected.size(), static_cast<int>(c.expected.size()));
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(bits(got[i]), bits(c.expected[i])) << '"' << c.content << "\" item " << i;
    }
  }
  // A NaN is read without its sign, as the full path gives it.
  for (const char* text : {"nan", "-nan", "NaN(7)"}) {
    EXPECT_EQ(bits(read_rows(text, 1, 1)[0]), bits(std::numeric_limits<double>::quiet_NaN()))
        << text;
  }
}

TEST(ListReaderFastDeathTest, ConverterPrefixesThatBreakTheGrammarStillFail) {
  for (const char* text : {"1e+-5", "1.5e3.2", "-1.5x", "2.5\r\r", "1.5e+", "--1", "-.e5"}) {
    EXPECT_EXIT(end_like_console([&] { read_rows(text, 1, 1); }), testing::ExitedWithCode(59),
                "syntax error")
        << text;
  }
}

}  // namespace
}  // namespace rerorev
