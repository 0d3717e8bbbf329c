// The units instruments and simulators give their traces: in a units row under the heading
// (`s,V,V,A`), inside a heading's name (`Time (us)`, `TIME[ms]`, `t/ns`, `CH1(V)`), or in
// a raw file's variable types. Values are brought to seconds, volts, amperes and watts by a
// power of ten, applied with one rounding.
#ifndef RERO_FORMATS_SIGNAL_UNIT_H_
#define RERO_FORMATS_SIGNAL_UNIT_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/quantities.h"

namespace rerorev {

struct SignalUnit {
  Dimension dimension = Dimension::kUnknown;
  int exponent = 0;   // the value times 10^exponent is in s, V, A or W
  std::string text;   // as written: "us", "Volt"; empty when none is known
  std::string place;  // where the file gives it ("the units row (line 2)"); empty: the heading

  SignalUnit() = default;
  // A unit and, when known, where it was found; `place` may be left out.
  SignalUnit(Dimension d, int e, std::string written, std::string where = {})
      : dimension(d), exponent(e), text(std::move(written)), place(std::move(where)) {}
};

// A unit word: s, ms, us, µs, ns, ps, V, mV, uV, kV, A, mA, uA, nA, kA, W, mW, kW, and the
// words second(s), sec, volt(s), amp(s), ampere(s), watt(s) in any case, with the same
// prefixes written out (millisecond) or as letters; "Sequence" (a sample number); any of
// them in parentheses or brackets, "(us)". nullopt for anything else.
std::optional<SignalUnit> parse_unit(std::string_view word);

// The unit inside a heading's name: "Time (us)", "TIME[ms]", "t/ns", "CH1(V)",
// "Voltage (mV)". nullopt when the name holds none; a SPICE vector such as V(s) or I(a)
// names a node, not a unit. `base` receives the name without its unit.
std::optional<SignalUnit> unit_in_name(std::string_view name, std::string* base = nullptr);

// The text where a heading's name gives its unit, known or not: "h" for "time (h)",
// "fortnight" for "t/fortnight". nullopt when the name has no such place (a SPICE vector
// such as V(s) names a node).
std::optional<std::string> unit_text_in_name(std::string_view name);

// Heading words as blanks separate them, with a unit in brackets after a name joined to
// it: {"Time", "(us)", "CH1"} becomes {"Time (us)", "CH1"}; after the first name, a word in
// brackets that only looks like a unit too ({"time", "(h)"} becomes {"time (h)"}).
void join_bracketed_units(std::vector<std::string>* words);

// The unit a --time-unit option names (s, ms, us, µs, ns): a time unit, or nullopt.
std::optional<SignalUnit> parse_time_unit(std::string_view word);

// value * 10^exponent, rounded once (10^k is exact in a double for k up to 22).
double to_base_unit(double value, int exponent) noexcept;

// "s", "V", "A", "W" or "" for the dimension's base unit.
std::string_view base_unit_symbol(Dimension dimension) noexcept;

}  // namespace rerorev

#endif  // RERO_FORMATS_SIGNAL_UNIT_H_
