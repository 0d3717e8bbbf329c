// The quick conversion against the general one: std::from_chars on the text written as the
// full value path writes it (no plus sign before the mantissa, e for the exponent letter).
// Wherever the quick conversion takes a text, it must end where the converter ends and give
// its bits; the forms it must leave alone it must leave alone.
#include "textio/short_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "util/double_bits_test.h"

namespace rerorev {
namespace {

constexpr double kUntouched = -777.0;

struct Outcome {
  bool converted = false;
  std::size_t length = 0;  // characters taken
  double value = kUntouched;
};

// The quick conversion of exactly these bytes, from a heap block of their size (so that a
// read past the end is a fault under the address sanitizer), and again with digits after
// `last`, which must change nothing.
Outcome quick(const std::string& text) {
  std::vector<char> exact(text.begin(), text.end());
  const char* const first = exact.data();
  Outcome outcome;
  const std::from_chars_result r = from_short_decimal(first, first + exact.size(), outcome.value);
  outcome.converted = r.ec == std::errc();
  outcome.length = static_cast<std::size_t>(r.ptr - first);

  const std::string padded = text + "98765432109876543210";
  double again = kUntouched;
  const std::from_chars_result s =
      from_short_decimal(padded.data(), padded.data() + text.size(), again);
  EXPECT_EQ(s.ec, r.ec) << '"' << text << '"';
  EXPECT_EQ(static_cast<std::size_t>(s.ptr - padded.data()), outcome.length) << '"' << text << '"';
  EXPECT_EQ(bits(again), bits(outcome.value)) << '"' << text << '"';
  return outcome;
}

// The general converter on the text as the full path rewrites it: a leading plus sign
// dropped, a D exponent letter written as e. Length in the original text's characters.
Outcome general(const std::string& text) {
  std::string rewritten = text;
  std::size_t dropped = 0;
  if (!rewritten.empty() && rewritten[0] == '+') {
    rewritten.erase(0, 1);
    dropped = 1;
  }
  for (char& c : rewritten) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  Outcome outcome;
  const char* const first = rewritten.data();
  const std::from_chars_result r = std::from_chars(first, first + rewritten.size(), outcome.value);
  outcome.converted = r.ec == std::errc();
  outcome.length = static_cast<std::size_t>(r.ptr - first) + dropped;
  return outcome;
}

// Taken or declined, and when taken the converter's end and bits.
void expect_agrees(const std::string& text, const Outcome& got) {
  if (!got.converted) {
    EXPECT_EQ(bits(got.value), bits(kUntouched)) << "declined but stored: \"" << text << '"';
    return;
  }
  const Outcome want = general(text);
  ASSERT_TRUE(want.converted) << '"' << text << '"';
  EXPECT_EQ(got.length, want.length) << '"' << text << '"';
  EXPECT_EQ(bits(got.value), bits(want.value)) << '"' << text << '"';
}

struct EdgeCase {
  const char* text;
  bool converted;
  std::size_t length;  // when converted
};

TEST(ShortDecimal, EdgeForms) {
  const EdgeCase cases[] = {
      // Signs, periods and zeros.
      {"0", true, 1},
      {"-0", true, 2},
      {"+0", true, 2},
      {"-0.0e-5", true, 7},
      {".5", true, 2},
      {"5.", true, 2},
      {"-.5", true, 3},
      {"+5.e1", true, 5},
      // The exponent letters and signs a table may hold; up to three exponent digits.
      {"1.5d3", true, 5},
      {"1.5D-3", true, 6},
      {"1.5E+3", true, 6},
      {"1.5e003", true, 7},
      {"1e-0", true, 4},
      {"1.5e0003", false, 0},  // four exponent digits: left to the converter
      {"1.5D+300", true, 8},
      {"-7.25d-301", true, 10},
      // The export form read from fixed places: 1 to 15 fraction digits, then 16 and
      // exponents of one, three and four digits, which the general reading takes.
      {"4.000000000000000e+02", true, 21},
      {"1.2e+00..........", true, 7},
      {"1.2345678e-05     ", true, 13},
      {"1.23456789e-05    ", true, 14},
      {"1.234567890123456e+00", true, 21},
      {"1.2345678901234567e+00", true, 22},
      {"1.234567890123457e-004", true, 22},
      {"1.234567890123457e-0004", false, 0},
      {"1.234567890123457e+5", true, 20},
      {"1.234567890123457e5", true, 19},
      {"1.234567890123457E+05x", true, 21},
      {"1.234567890123457e+05.", true, 21},
      {"1.234567890123457e+-5", false, 0},
      {"1.234567890123457e", false, 0},
      {"1.234567890123457", true, 17},
      {"0.031620555         ", true, 11},  // fixed notation, the export form's places
      {"-1.5                ", true, 4},
      {"1.x2345678901234567", true, 2},
      {"1.23456789012345678901", false, 0},
      {"1.2345678901234x7e+05", true, 15},
      {"12.34567890123457e+05", true, 21},
      {"1.234567890123457e-04", true, 21},
      {"-3.882425190101646D-04", true, 22},
      // The bounds of the one exact operation (2^53, scale -22..22) and past them the
      // product with the power of five: 17 to 19 digits, a tie to even, any scale.
      {"9007199254740992", true, 16},
      {"9007199254740993", true, 16},  // halfway between 2^53 and 2^53 + 2
      {"9007199254740995", true, 16},
      {"900719925474099.3", true, 17},
      {"9007199254740992e22", true, 19},
      {"9.007199254740992e-7", true, 20},
      {"-9.999999999999999e-01", true, 22},
      {"9.9999999999999999e-01", true, 22},
      {"1e22", true, 4},
      {"1e23", true, 4},
      {"1e-22", true, 5},
      {"1e-23", true, 5},
      {"1.000000000000000e-08", true, 21},
      // The ends of the range: the normal extremes are taken, zeros, subnormals and
      // magnitudes beyond are left to the converter.
      {"2.2250738585072014e-308", true, 23},
      {"2.2250738585072011e-308", false, 0},
      {"4.9e-324", false, 0},
      {"1e-400", false, 0},
      {"1.7976931348623157e308", true, 22},
      {"1.7976931348623158e308", true, 22},  // rounds down to the largest double
      {"1.7976931348623159e308", false, 0},
      {"1e309", false, 0},
      {"0e-30", false, 0},
      {"-0.0e+24", false, 0},
      {"0.000000000000000001", true, 20},
      {"0000000000000000001", true, 19},
      {"00000000000000000001", false, 0},  // 20 digits
      {"1234567890123456789", true, 19},
      {"9999999999999999999", true, 19},
      {"0e999", false, 0},
      // An exponent letter without its digits, and texts with no digits at all.
      {"2E", false, 0},
      {"1.5d", false, 0},
      {".5e", false, 0},
      {"1E+", false, 0},
      {"1e-", false, 0},
      {"1e+-5", false, 0},
      {"1ee5", false, 0},
      {"", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"-.", false, 0},
      {".e5", false, 0},
      {"e5", false, 0},
      {"++1", false, 0},
      {"-+1", false, 0},
      // Where the number ends; what follows is the caller's to judge.
      {"1.2.3", true, 3},
      {"1.5-3", true, 3},
      {"1.5q3", true, 3},
      {"1e5e", true, 3},
      {"12x", true, 2},
      {"0.1234567:", true, 9},  // the bytes either side of the digits, eight at a time
      {"0.1234567/", true, 9},
      {"7 8", true, 1},
      {"7,8", true, 1},
      {"7\t8", true, 1},
      {"7/", true, 1},
      {"7)", true, 1},
      {"-1.25\r", true, 5},
  };
  for (const EdgeCase& c : cases) {
    const Outcome got = quick(c.text);
    EXPECT_EQ(got.converted, c.converted) << '"' << c.text << '"';
    if (c.converted) {
      EXPECT_EQ(got.length, c.length) << '"' << c.text << '"';
    }
    expect_agrees(c.text, got);
  }
}

// Texts in the forms the quick conversion takes, weighted to its bounds: 15 to 17 digits,
// leading zeros and nines, the digits of 2^53, scales around -22 and 22 and out to both
// ends of the range, one to four exponent digits, every exponent letter and sign, and a
// separator or stray byte after.
std::string random_number_text(std::mt19937_64& random) {
  static const char* const kSigns[] = {"", "", "-", "+"};
  static const char* const kAfter[] = {"", "", " ", "\t", ",", "/", ":", "x", ".", "e", "-", "\r"};
  static const char kLetters[] = {'e', 'E', 'd', 'D'};
  std::string text = kSigns[random() % 4];
  const int count =
      random() % 3 == 0 ? 1 + static_cast<int>(random() % 21) : 15 + static_cast<int>(random() % 3);
  std::string digits;
  switch (random() % 6) {
    case 0:
      digits = "9007199254740992";
      digits[15] = static_cast<char>('0' + random() % 10);
      break;
    case 1:
      digits.assign(static_cast<std::size_t>(count), '9');
      break;
    case 2:
      digits.assign(static_cast<std::size_t>(random() % 6), '0');
      [[fallthrough]];
    default:
      while (static_cast<int>(digits.size()) < count) {
        digits += static_cast<char>('0' + random() % 10);
      }
      break;
  }
  const int places = static_cast<int>(digits.size());
  const int period = static_cast<int>(random() % static_cast<std::uint64_t>(places + 2)) - 1;
  int fraction_digits = 0;
  for (int i = 0; i < places; ++i) {
    if (i == period) {
      text += '.';
      fraction_digits = places - i;
    }
    text += digits[static_cast<std::size_t>(i)];
  }
  if (period == places) text += '.';
  if (random() % 4 != 0) {
    // Mostly about the quick scales; an eighth anywhere out to both ends of the range.
    const int scale = random() % 8 == 0 ? static_cast<int>(random() % 700) - 350
                                        : static_cast<int>(random() % 53) - 26;
    int exponent = scale + fraction_digits;
    text += kLetters[random() % 4];
    if (exponent < 0) {
      text += '-';
      exponent = -exponent;
    } else if (random() % 2 == 0) {
      text += '+';
    }
    std::string written = std::to_string(exponent);
    if (random() % 5 == 0) written.insert(0, 1 + random() % 2, '0');
    text += written;
  }
  text += kAfter[random() % (sizeof kAfter / sizeof kAfter[0])];
  return text;
}

TEST(ShortDecimal, AgreesWithTheConverterOverARandomSweep) {
  std::mt19937_64 random(20261230);
  int converted = 0;
  constexpr int kTexts = 400000;
  for (int i = 0; i < kTexts; ++i) {
    const std::string text = random_number_text(random);
    const Outcome got = quick(text);
    expect_agrees(text, got);
    if (HasFailure()) FAIL() << "stopped at \"" << text << '"';
    converted += got.converted ? 1 : 0;
  }
  // The sweep sits on the bounds, so a good share is declined; most must still be taken.
  EXPECT_GT(converted, kTexts / 2);
}

}  // namespace
}  // namespace rerorev
