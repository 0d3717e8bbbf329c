/*
 * Turns the text of a unit into a dimension and a power of ten, and finds that text in headings.
 * parse_unit does the central work: it tries the whole word against the table of bases, then takes
 * off one prefix and tries the rest. The functions for headings first split the name at its
 * bracket or last slash and share that split, so they agree on where a unit stands. Nothing here
 * keeps state; to_base_unit applies the exponent to values afterwards.
 */
#include "formats/signal_unit.h"

#include "util/ascii.h"

namespace rerorev {

namespace {

// An empty symbol marks a row that is matched by its word only, such as a second spelling of a
// base listed elsewhere.
struct Base {
  std::string_view symbol;  // matched with its case
  std::string_view word;    // matched in any case, with an optional plural s
  Dimension dimension;
};
constexpr Base kBases[] = {{"s", "second", Dimension::kTime},  {"", "sec", Dimension::kTime},
                           {"V", "volt", Dimension::kVoltage}, {"A", "ampere", Dimension::kCurrent},
                           {"", "amp", Dimension::kCurrent},   {"W", "watt", Dimension::kPower}};

struct Prefix {
  std::string_view letter;  // before a symbol, with its case
  std::string_view word;    // before a word, in any case
  int exponent;
};
// The micro sign (U+00B5) and the Greek mu (U+03BC) look alike but are different bytes, so each
// has a row. Both take two bytes, so a prefix letter is a string and not a char. Their empty word
// keeps them out of the written-out match.
constexpr Prefix kPrefixes[] = {{"p", "pico", -12},   {"n", "nano", -9},    {"u", "micro", -6},
                                {"\xC2\xB5", "", -6}, {"\xCE\xBC", "", -6}, {"m", "milli", -3},
                                {"k", "kilo", 3}};

std::optional<SignalUnit> plain_unit(std::string_view word) {
  for (const Base& base : kBases) {
    if (!base.symbol.empty() && word == base.symbol) return SignalUnit{base.dimension, 0, {}, {}};
    // The plural must be exactly one byte longer and end in s: "Volts" and "secs" pass, "voltage"
    // does not.
    if (equals_ignoring_case(word, base.word) ||
        (word.size() == base.word.size() + 1 && starts_with_ignoring_case(word, base.word) &&
         ascii_lower(word.back()) == 's')) {
      return SignalUnit{base.dimension, 0, {}, {}};
    }
  }
  return std::nullopt;
}

// The result is a view into the caller's text, which must outlive it. Only blanks and tabs go; a
// carriage return stays and makes the word unknown.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<SignalUnit> parse_unit(std::string_view word) {
  word = trimmed(word);
  // One matching pair is taken off. "()" is too short and fails later as an unknown word, while "(
  // )" becomes empty and is caught by the next check.
  if (word.size() > 2 && ((word.front() == '(' && word.back() == ')') ||
                          (word.front() == '[' && word.back() == ']'))) {
    word = trimmed(word.substr(1, word.size() - 2));  // "(us)", "[V]"
  }
  if (word.empty()) return std::nullopt;
  std::optional<SignalUnit> unit;
  if (equals_ignoring_case(word, "sequence")) {
    unit = SignalUnit{Dimension::kIndex, 0, {}, {}};
  } else {
    unit = plain_unit(word);
  }
  // Prefixes come after the whole word has failed. "ms" splits into "m" and "s", giving time with
  // exponent -3; "MV" matches no row, since letters keep their case.
  for (const Prefix& prefix : kPrefixes) {
    if (unit) break;
    if (word.size() > prefix.letter.size() &&
        word.substr(0, prefix.letter.size()) == prefix.letter) {
      const std::string_view rest = word.substr(prefix.letter.size());
      for (const Base& base : kBases) {
        if (!base.symbol.empty() && rest == base.symbol) {
          unit = SignalUnit{base.dimension, prefix.exponent, {}, {}};
          break;
        }
      }
    }
    // "Milliamps" leaves "amps", which plain_unit knows, so the exponent is -3. plain_unit would
    // also accept a lone symbol, hence the length test on the rest.
    if (!unit && !prefix.word.empty() && word.size() > prefix.word.size() &&
        starts_with_ignoring_case(word, prefix.word)) {
      const std::string_view rest = word.substr(prefix.word.size());
      // Only whole words after a written-out prefix: "millisecond", not "millis".
      if (rest.size() > 1) {
        if (auto u = plain_unit(rest); u) unit = SignalUnit{u->dimension, prefix.exponent, {}, {}};
      }
    }
  }
  // The text kept has lost its brackets but not its case: "(us)" gives "us".
  if (unit) unit->text = std::string(word);
  return unit;
}

namespace {

// The name split before its unit's place: false when it has none.
bool split_unit_place(std::string_view name, std::string_view* head, std::string_view* inside) {
  name = trimmed(name);
  if (!name.empty() && (name.back() == ')' || name.back() == ']')) {
    const char open = name.back() == ')' ? '(' : '[';
    // The last opening bracket counts, so "CH1 (A) (mV)" gives "mV". A bracket at the very start
    // leaves no name before it and is refused.
    const std::size_t at = name.rfind(open);
    if (at == std::string_view::npos || at == 0) return false;
    *head = name.substr(0, at);
    *inside = name.substr(at + 1, name.size() - at - 2);
    // V(s), i(a), p(m1): a SPICE vector of a node or a device.
    return !(open == '(' && head->size() == 1 &&
             (ascii_lower((*head)[0]) == 'v' || ascii_lower((*head)[0]) == 'i' ||
              ascii_lower((*head)[0]) == 'p'));
  }
  // Only a name that does not end in a bracket gets here. "t/" still has a place for a unit,
  // though an empty one.
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos && slash > 0) {
    *head = name.substr(0, slash);
    *inside = name.substr(slash + 1);
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> unit_text_in_name(std::string_view name) {
  std::string_view head;
  std::string_view inside;
  if (!split_unit_place(name, &head, &inside)) return std::nullopt;
  return std::string(trimmed(inside));
}

std::optional<SignalUnit> unit_in_name(std::string_view name, std::string* base) {
  std::string_view head;
  std::string_view inside;
  if (!split_unit_place(name, &head, &inside)) return std::nullopt;
  std::optional<SignalUnit> unit = parse_unit(inside);
  // A sample number is not a unit for a heading. On this path the caller's base stays untouched.
  if (!unit || unit->dimension == Dimension::kIndex) return std::nullopt;
  if (base != nullptr) *base = std::string(trimmed(head));
  return unit;
}

namespace {

// "(h)", "[fortnight]": a word in brackets that reads as a unit's name, known or not. After
// the first name (the time's) it stays with it, so that a time in an unknown unit is called
// out; after another name it may be a name of its own ("CH1 (sw)").
bool unit_like(std::string_view word) {
  // The limits count bytes with the brackets, so 1 to 12 remain inside. Bytes from 0x80 up pass as
  // letters, which lets µ through without decoding; a digit, as in "(50)", does not.
  if (word.size() < 3 || word.size() > 14) return false;
  const char close = word.front() == '(' ? ')' : word.front() == '[' ? ']' : '\0';
  if (close == '\0' || word.back() != close) return false;
  for (const char c : word.substr(1, word.size() - 2)) {
    const bool letter =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    if (!letter) return false;
  }
  return true;
}

}  // namespace

void join_bracketed_units(std::vector<std::string>* words) {
  std::vector<std::string> joined;
  for (std::string& word : *words) {
    const bool bracketed = word.size() > 2 && (word.front() == '(' || word.front() == '[');
    // While only one name has been kept, an unknown unit is joined too: {"time", "(h)", "CH1",
    // "(sw)"} becomes {"time (h)", "CH1", "(sw)"}.
    if (bracketed && !joined.empty() &&
        (parse_unit(word) || (joined.size() == 1 && unit_like(word)))) {
      joined.back() += " " + word;
    } else {
      joined.push_back(std::move(word));
    }
  }
  *words = std::move(joined);
}

std::optional<SignalUnit> parse_time_unit(std::string_view word) {
  std::optional<SignalUnit> unit = parse_unit(word);
  if (!unit || unit->dimension != Dimension::kTime) return std::nullopt;
  return unit;
}

double to_base_unit(double value, int exponent) noexcept {
  double power = 1;
  // Negative powers such as 0.001 are not exact in a double, so the positive power is built and
  // divided by: 250 with exponent -3 is 250 / 1000 = 0.25.
  for (int k = 0; k < (exponent < 0 ? -exponent : exponent); ++k) power *= 10;
  return exponent < 0 ? value / power : value * power;
}

std::string_view base_unit_symbol(Dimension dimension) noexcept {
  switch (dimension) {
    case Dimension::kTime:
      return "s";
    case Dimension::kVoltage:
      return "V";
    case Dimension::kCurrent:
      return "A";
    case Dimension::kPower:
      return "W";
    case Dimension::kUnknown:
    case Dimension::kIndex:
      break;
  }
  return "";
}

}  // namespace rerorev
