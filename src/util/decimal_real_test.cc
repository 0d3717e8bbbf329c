// The program's conversion against std::from_chars, on the texts where converters go
// wrong: long mantissas, the exact mid-points between neighbouring doubles and the texts
// just either side of them, subnormals and the edges of the range, huge exponents, signs,
// exponent letters the converter does not take, inf and nan, and random texts. Both must
// end at the same character with the same error and leave the same bits (an untouched
// value where they refuse).
#include "util/decimal_real.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "util/double_bits_test.h"

namespace rerorev {
namespace {

constexpr double kUntouched = -777.0;

double from_bits(std::uint64_t b) {
  double value = 0;
  std::memcpy(&value, &b, sizeof value);
  return value;
}

// Both conversions of exactly these bytes, from a heap block of their size (so that a
// read past the end is a fault under the address sanitizer); the first difference, or "".
std::string difference(const std::string& text) {
  const std::vector<char> exact(text.begin(), text.end());
  const char* const first = exact.data();
  const char* const last = first + exact.size();
  double ours = kUntouched;
  double theirs = kUntouched;
  const std::from_chars_result a = decimal_real(first, last, ours);
  const std::from_chars_result b = std::from_chars(first, last, theirs);
  if (a.ptr != b.ptr) {
    return "'" + text + "': ends after " + std::to_string(a.ptr - first) + " characters, not " +
           std::to_string(b.ptr - first);
  }
  if (a.ec != b.ec) return "'" + text + "': another error";
  if (bits(ours) != bits(theirs)) {
    char shown[80];
    std::snprintf(shown, sizeof shown, "%a, not %a", ours, theirs);
    return "'" + text + "': " + shown;
  }
  return "";
}

void expect_same(const std::vector<std::string>& texts) {
  int failures = 0;
  for (const std::string& text : texts) {
    const std::string d = difference(text);
    if (!d.empty() && ++failures <= 20) ADD_FAILURE() << d;
  }
  EXPECT_EQ(failures, 0) << "of " << texts.size() << " texts";
}

// The exact decimal expansion of the mid-point between `value` and the next double up,
// with `digits` significant digits (glibc prints the exact expansion of a long double,
// and the mid-point of two doubles is one).
std::string mid_point(double value, int digits) {
  const long double mid =
      (static_cast<long double>(value) +
       static_cast<long double>(std::nextafter(value, std::numeric_limits<double>::infinity()))) /
      2;
  std::vector<char> text(static_cast<std::size_t>(digits) + 32);
  std::snprintf(text.data(), text.size(), "%.*Le", digits - 1, mid);
  return text.data();
}

TEST(DecimalReal, FixedTextsOfEveryKind) {
  expect_same({
      // Plain and signed; the converter takes no plus sign and no D exponent.
      "0",
      "-0",
      "+1",
      "1.5",
      "-1.5",
      ".5",
      "5.",
      ".",
      "-",
      "-.",
      "1.2.3",
      "00012.5000",
      "1.234567890123457e-04",
      "-4.000000000000000e+02",
      "1.234567890123457D-04",
      "1d3",
      "1e",
      "1e+",
      "1e-",
      "1E5",
      "1e+05",
      "1e-005",
      "1.5e3x",
      "1.5 2",
      "",
      // Long mantissas: beyond 19 digits, beyond 2^64, hundreds of digits.
      "12345678901234567890123",
      "0.00000000000000000000000000000001234567890123456789",
      "9007199254740993",
      "9007199254740992.5",
      "18446744073709551616",
      // 10^308 and 10^309 written out, 310 nines, long fractions.
      "1" + std::string(308, '0'),
      "1" + std::string(309, '0'),
      std::string(310, '9'),
      "0." + std::string(400, '0') + "17",
      "1." + std::string(800, '0') + "1e-5",
      // The edges of the range, subnormals, underflow and overflow.
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "1e308",
      "1e309",
      "-1e309",
      "2.2250738585072014e-308",
      "2.2250738585072011e-308",
      "2.2250738585072009e-308",
      "4.9406564584124654e-324",
      "2.4703282292062328e-324",
      "2.4703282292062327e-324",
      "2.4703282292062329e-324",
      "1e-320",
      "-1e-320",
      "1e-400",
      "-1e-400",
      "0e999999",
      "0.0e-999999",
      "1e99999999999999999999",
      "1e-99999999999999999999",
      "1e2147483648",
      "1e-2147483649",
      "0.000000000000000000001e330",
      // Infinities and NaN as the converter spells them, and near misses.
      "inf",
      "-inf",
      "INF",
      "Infinity",
      "-infinity",
      "infinit",
      "infx",
      "nan",
      "-nan",
      "NaN",
      "nan()",
      "nan(123)",
      "nan(abc_9)",
      "nan(",
      "nan(1",
      "+inf",
      "+nan",
      "in",
      "na",
      // Clinger's fast path at its edges: 2^53 and 10^22.
      "9007199254740991e22",
      "9007199254740993e22",
      "1e22",
      "1e23",
      "9007199254740992e-22",
  });
}

TEST(DecimalReal, MidPointsAndTheirNeighbours) {
  std::mt19937_64 random(37);
  std::vector<std::string> texts;
  std::vector<double> values = {1.0, 0.1, 1e22, 1e23, DBL_MAX / 2, DBL_MIN, 5e-324, 1e-310};
  for (int k = 0; k < 4000; ++k) {
    // Any finite double: the exponent field uniform, so every decade appears.
    const double value = from_bits(random() & 0x7fefffffffffffffULL);
    if (std::isfinite(value)) values.push_back(value);
  }
  for (double value : values) {
    const std::string exact = mid_point(value, 780);
    texts.push_back(exact);
    texts.push_back("-" + exact);
    // Cut short after 17, 20 and 40 digits: just below the mid-point; with a last digit
    // one higher, just above.
    for (int digits : {17, 20, 40}) {
      const std::string cut = mid_point(value, digits);
      texts.push_back(cut);
      std::string above = cut;
      const std::size_t last_digit = above.find('e') - 1;
      if (above[last_digit] != '9') ++above[last_digit];
      texts.push_back(above);
    }
  }
  expect_same(texts);
}

TEST(DecimalReal, RandomTextsOfTheTablesGrammarAndAround) {
  std::mt19937_64 random(2027);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> texts;
  // Numbers in the forms tables hold, with random lengths and exponents.
  for (int k = 0; k < 100000; ++k) {
    std::string text;
    switch (pick(4)) {
      case 0:
        text += '-';
        break;
      case 1:
        if (pick(8) == 0) text += '+';
        break;
      default:
        break;
    }
    const int whole = pick(4);
    const int fraction = pick(3) == 0 ? pick(40) : pick(20);
    for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + pick(10));
    if (fraction > 0 || pick(4) == 0) text += '.';
    for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + pick(10));
    if (pick(4) != 0) {
      text += "eEdD"[pick(8) == 0 ? 2 + pick(2) : pick(2)];
      if (pick(3) != 0) text += "+-"[pick(2)];
      const int exponent_digits = pick(10) == 0 ? 1 + pick(6) : 1 + pick(3);
      for (int d = 0; d < exponent_digits; ++d) text += static_cast<char>('0' + pick(10));
    }
    if (pick(10) == 0) text += " \t,x.e"[pick(6)];
    texts.push_back(text);
  }
  // Any short string over the converter's alphabet.
  static constexpr char kAlphabet[] = "0123456789.eE+-dDinfatyINFATY()_ x";
  for (int k = 0; k < 100000; ++k) {
    std::string text;
    const int length = pick(14);
    for (int c = 0; c < length; ++c) text += kAlphabet[pick(sizeof kAlphabet - 1)];
    texts.push_back(text);
  }
  // The shortest round-trip text of any double, and of any double's neighbour.
  for (int k = 0; k < 100000; ++k) {
    const double value = from_bits(random());
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    texts.emplace_back(text, r.ptr);
  }
  expect_same(texts);
}

}  // namespace
}  // namespace rerorev
