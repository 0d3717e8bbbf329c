#include "formats/signal_unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rerorev {
namespace {

// Unit spellings as instruments write them, in a units row or inside a heading's name; a
// SPICE vector's node is not a unit.
TEST(SignalUnit, SpellingsInRowsAndNames) {
  struct Case {
    const char* text;
    bool in_name;  // looked for inside a name, else read as a units row's cell
    Dimension dimension;
    int exponent;
    const char* base;  // the name without its unit
  };
  const Case cases[] = {
      {"s", false, Dimension::kTime, 0, ""},
      {"ms", false, Dimension::kTime, -3, ""},
      {"us", false, Dimension::kTime, -6, ""},
      {"\xC2\xB5s", false, Dimension::kTime, -6, ""},
      {"ns", false, Dimension::kTime, -9, ""},
      {"Second", false, Dimension::kTime, 0, ""},
      {"microseconds", false, Dimension::kTime, -6, ""},
      {"mV", false, Dimension::kVoltage, -3, ""},
      {"kV", false, Dimension::kVoltage, 3, ""},
      {"Volt", false, Dimension::kVoltage, 0, ""},
      {"VOLTS", false, Dimension::kVoltage, 0, ""},
      {"mA", false, Dimension::kCurrent, -3, ""},
      {"Ampere", false, Dimension::kCurrent, 0, ""},
      {"W", false, Dimension::kPower, 0, ""},
      {"(us)", false, Dimension::kTime, -6, ""},
      {"Sequence", false, Dimension::kIndex, 0, ""},
      {"Ampl", false, Dimension::kUnknown, 0, ""},
      {"MV", false, Dimension::kUnknown, 0, ""},
      {"CH1", false, Dimension::kUnknown, 0, ""},
      {"Time (us)", true, Dimension::kTime, -6, "Time"},
      {"TIME[ms]", true, Dimension::kTime, -3, "TIME"},
      {"t/ns", true, Dimension::kTime, -9, "t"},
      {"CH1(V)", true, Dimension::kVoltage, 0, "CH1"},
      {"Voltage (mV)", true, Dimension::kVoltage, -3, "Voltage"},
      {"V(s)", true, Dimension::kUnknown, 0, ""},
      {"i(a)", true, Dimension::kUnknown, 0, ""},
      {"V(sw)", true, Dimension::kUnknown, 0, ""},
      {"Id(M_low)", true, Dimension::kUnknown, 0, ""},
      {"x-axis", true, Dimension::kUnknown, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string base;
    const std::optional<SignalUnit> unit =
        c.in_name ? unit_in_name(c.text, &base) : parse_unit(c.text);
    ASSERT_EQ(unit.has_value(), c.dimension != Dimension::kUnknown);
    if (!unit) continue;
    EXPECT_EQ(unit->dimension, c.dimension);
    EXPECT_EQ(unit->exponent, c.exponent);
    EXPECT_EQ(base, c.base);
  }
}

// Brought to the base unit with one rounding: as if the digits had been written there.
TEST(SignalUnit, ScalingRoundsOnce) {
  EXPECT_EQ(to_base_unit(5, -6), 5e-6);
  EXPECT_EQ(to_base_unit(0.1, -9), 1e-10);
  EXPECT_EQ(to_base_unit(2.5, 3), 2500.0);
  EXPECT_EQ(to_base_unit(-3, 0), -3.0);
  std::vector<std::string> words = {"Time", "(us)", "CH1", "(sw)", "[V]"};
  join_bracketed_units(&words);
  EXPECT_EQ(words, (std::vector<std::string>{"Time (us)", "CH1", "(sw) [V]"}));
}

}  // namespace
}  // namespace rerorev
