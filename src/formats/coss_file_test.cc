/*
 * Checks parse_coss on texts held in memory, without opening a file. One table holds curves that
 * must parse and checks the name, the voltages and the capacitances in farads; the other holds
 * texts that must fail and checks the whole message. Every case starts from a new
 * OutputCapacitance and error string, so none depends on another.
 */
#include "formats/coss_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rerorev {
namespace {

// The units a datasheet's digitised curve is written in, from its heading; farads without.
TEST(CossFile, ReadsTheUnitFromTheHeading) {
  struct Case {
    const char* what;
    std::string text;
    double scale;
  };
  // The same curve each time, so one set of expectations serves all: 1500, 150 and 60 pF at 1, 100
  // and 400 V. In µF the middle point is 0.00015 * 1e-6 = 150e-12 F. The µ literal stops before
  // the F, which would otherwise be read as one more hex digit of the escape.
  const Case cases[] = {
      {"farads, no heading", "1,1.5e-9\n100,1.5e-10\n400,6e-11\n", 1},
      {"V,pF", "V,pF\n1,1500\n100,150\n400,60\n", 1e-12},
      {"names with units in brackets", "Vds (V);Coss (pF)\n1;1500\n100;150\n400;60\n", 1e-12},
      {"square brackets, nF, tabs", "U [V]\tC [nF]\n1\t1.5\n100\t0.15\n400\t0.06\n", 1e-9},
      {"names, then units",
       "Vds,Coss\nV,\xC2\xB5"
       "F\n1,0.0015\n100,0.00015\n400,0.00006\n",
       1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputCapacitance coss;
    std::string error;
    ASSERT_TRUE(parse_coss(c.text, "coss.csv", &coss, &error)) << error;
    EXPECT_EQ(coss.name(), "coss.csv");
    EXPECT_EQ(coss.voltage_v(), (std::vector<double>{1, 100, 400}));
    // Fatal, since the next line indexes the vector.
    ASSERT_EQ(coss.capacitance_f().size(), 3u);
    EXPECT_NEAR(coss.capacitance_f()[1], 150e-12, 1e-24);
    EXPECT_NEAR(coss.capacitance(400), 60e-12, 1e-24);
  }
}

// The curve reader's messages with the capacitance's words, and the unit's own mistakes.
TEST(CossFile, MistakesNameTheLineAndTheValue) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"V,pF\n1,1500,3\n",
       "c.csv:2: a third column ('3'): each line holds two, a voltage and a capacitance"},
      {"V,pF\n1,1500\n10,-5\n",
       "c.csv:3: the capacitance '-5' is not above 0 (the curve is read on log-log axes)"},
      {"V,pF\n0,1500\n",
       "c.csv:2: the voltage '0' is not above 0 (the curve is read on log-log axes)"},
      {"V,pF\n1,1500\n100,150\n50,200\n",
       "c.csv:4: the voltage '50' is not above '100' on line 3: the points go from the lowest "
       "voltage up"},
      {"V,pF\n1,1500\n",
       "c.csv: the file holds one point: an output capacitance curve needs at least two lines "
       "of a voltage and a capacitance"},
      {"V,pF\n1,1500\n10,15 0\n", "c.csv:3: '15 0' is not a number"},
      {"1,1500\n100,150\n",
       "c.csv:1: the capacitance 1500 reads as farads: a heading line names the unit of a curve "
       "in pF (V,pF)"},
      {"V,mmF\n1,1500\n100,150\n",
       "c.csv: the heading's unit 'mmF' is not a capacitance's (fF, pF, nF, uF, F)"},
  };
  for (const Case& c : cases) {
    OutputCapacitance coss;
    std::string error;
    EXPECT_FALSE(parse_coss(c.text, "c.csv", &coss, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(coss.none());
  }
}

}  // namespace
}  // namespace rerorev
