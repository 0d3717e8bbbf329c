/*
 * Feeds whole command lines to parse_options and compares the outcome, the filled Options and the
 * exact wording of the usage messages. A local helper puts the arguments under test between a
 * program name and one table, so a case names just the options it is about. The table-driven tests
 * start each case with a fresh Options, so nothing carries over from the case before. Rewording
 * one of these messages in the parser means rewording the expected string here too.
 */
#include "analysis_mode/options.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rerorev {
namespace {

// Parses `args` after the program's name and one table; kRun or the usage message.
ParseOutcome parse(std::vector<std::string> args, Options* options, std::string* text) {
  args.insert(args.begin(), "rerorev");
  args.push_back("t.txt");
  std::vector<const char*> argv;
  argv.reserve(args.size());
  // The pointers borrow from the strings in `args`, a by-value copy that outlives the call;
  // changing `args` after this loop could leave them dangling.
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_options(static_cast<int>(argv.size()), argv.data(), options, text);
}

// Times: a decimal number, an SI prefix (m is milli, meg is mega, in any case), a unit
// letter; the value is the one correctly rounded conversion of the whole decimal.
TEST(Options, Times) {
  struct Case {
    const char* text;
    double value;               // NAN: refused
    bool out_of_range = false;  // refused as beyond a 64-bit real, not as no time
  };
  // An exponent may stand before a unit letter (1e-4s) but not before a prefix (1e3m), and a
  // number takes at most one prefix and one unit (1uu and 1ss fail). The bytes C2 B5 are the micro
  // sign in UTF-8; C2 alone is refused. The C library's strtod would accept nan, inf and 0x10,
  // which are no times here. 1e400 is above the largest double and 1e-400 below the smallest
  // positive one, so both get the range message.
  const Case cases[] = {
      {"100u", 1e-4},
      {"100us", 1e-4},
      {"0.1ms", 1e-4},
      {"1e-4s", 1e-4},
      {"100\xC2\xB5", 1e-4},
      {"100\xC2\xB5s", 1e-4},
      {"5n", 5e-9},
      {"5NS", 5e-9},
      {"2meg", 2e6},
      {"2MEG", 2e6},
      {"2Megs", 2e6},
      {"3m", 3e-3},
      {"3M", 3e-3},
      {"4k", 4e3},
      {"7S", 7.0},
      {"+.5", 0.5},
      {"-2e-3", -2e-3},
      {"1E3", 1e3},
      {"0.3u", 0.3e-6},
      {"12", 12.0},
      {"", NAN},
      {"u", NAN},
      {"s", NAN},
      {".s", NAN},
      {"1x", NAN},
      {"1uu", NAN},
      {"1e3m", NAN},
      {"1.2.3", NAN},
      {"1 s", NAN},
      {"1ss", NAN},
      {"nan", NAN},
      {"inf", NAN},
      {"1e400", NAN, true},
      {"1e-400s", NAN, true},
      {"1e", NAN},
      {"0x10", NAN},
      {"1\xC2", NAN},
  };
  for (const Case& c : cases) {
    // Each spelling must give the same value, or the same refusal under the option's own name,
    // through all four options.
    for (const char* option : {"--from", "--to", "--deskew", "--plot-from"}) {
      Options options;
      std::string text;
      const ParseOutcome outcome = parse({option, c.text, "--plot", "p.svg"}, &options, &text);
      if (std::isnan(c.value)) {
        EXPECT_EQ(outcome, ParseOutcome::kUsageError) << option << " " << c.text;
        EXPECT_EQ(text, std::string("rerorev: ") + option + ": '" + c.text +
                            (c.out_of_range ? "' is out of range for a time" : "' is not a time"));
        continue;
      }
      ASSERT_EQ(outcome, ParseOutcome::kRun) << option << " " << c.text << ": " << text;
      const std::string name = option;
      // An optional left unset reads as NAN, which equals nothing, so a value stored in the wrong
      // place fails the comparison below.
      const double got = name == "--from"     ? options.analysis.from.value_or(NAN)
                         : name == "--to"     ? options.analysis.to.value_or(NAN)
                         : name == "--deskew" ? options.analysis.deskew
                                              : options.pictures.from.value_or(NAN);
      // Compared exactly, not within a tolerance: a result one bit off the literal's double fails.
      EXPECT_EQ(got, c.value) << option << " " << c.text;
    }
  }
}

// The breakdown's levels: a number or a percentage of the bus, or volts with V (an SI
// prefix allowed); no other unit.
TEST(Options, Levels) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    bool percent;
  };
  // A bare number is a percentage, so 5 and 5% agree, while a V makes it volts: 0.01kV is 10 V.
  // The A and s that a quantity may carry are refused here, as are both marks together in either
  // order. An overflowing 1e999V gets the ordinary message, with no separate one for the range.
  const Case cases[] = {
      {"5", true, 5, true},        {"5%", true, 5, true},    {"2.5e0%", true, 2.5, true},
      {"20V", true, 20, false},    {"20v", true, 20, false}, {"0.01kV", true, 10, false},
      {"-3V", true, -3, false},    {"low", false, 0, false}, {"%", false, 0, false},
      {"V", false, 0, false},      {"5A", false, 0, false},  {"5s", false, 0, false},
      {"5V%", false, 0, false},    {"5%V", false, 0, false}, {"inf%", false, 0, false},
      {"1e999V", false, 0, false}, {"", false, 0, false},
  };
  for (const Case& c : cases) {
    Options options;
    std::string text;
    const ParseOutcome outcome = parse({"--breakdown", "--on-level", c.text}, &options, &text);
    if (!c.ok) {
      EXPECT_EQ(outcome, ParseOutcome::kUsageError) << c.text;
      EXPECT_EQ(text, std::string("rerorev: --on-level: '") + c.text +
                          "' is not a level (10, 10% or 20V)");
      continue;
    }
    ASSERT_EQ(outcome, ParseOutcome::kRun) << c.text << ": " << text;
    // Stops the test when the breakdown is absent, since dereferencing an empty optional below is
    // undefined.
    ASSERT_TRUE(options.analysis.breakdown.has_value());
    EXPECT_EQ(options.analysis.breakdown->on_level.value, c.value) << c.text;
    EXPECT_EQ(options.analysis.breakdown->on_level.percent, c.percent) << c.text;
  }
}

// Column lists: KEY=COLUMN pairs, a column by number or by a (quoted) heading's name.
TEST(Options, ColumnLists) {
  struct Case {
    const char* text;
    // A case that parses although a message was expected fails too, because its rendered choices
    // are then compared with that message.
    const char* expected;  // each choice as key:number or key:'name'; or the message
  };
  // Keys match in any case and the choices keep the order given. Quotes force a name, so '2' is a
  // heading and not column 2; an unquoted 2x is a name as well, and the comma after it is allowed.
  // A comma inside parentheses, nested ones included, does not end an unquoted name: v(a,(b,c))
  // stays whole. A gate set to none counts as not given, so the other gate alone is refused.
  const Case cases[] = {
      {"vm=2,vdhi=5", "vm:2 vdhi:5"},
      {"VM=2,Time=3", "vm:2 time:3"},
      {"vm='V(sw)',id1=\"I(a,b)\"", "vm:'V(sw)' id1:'I(a,b)'"},
      {"vm='2'", "vm:'2'"},
      {"vm=2x,", "vm:'2x'"},
      {"iload=7,iload=6", "rerorev: --columns: iload is given twice"},
      {"vx=2",
       "rerorev: --columns: unknown quantity 'vx' (the keys are time, vm, vdhi, id1, "
       "id2, vload, iload, vgs1, vgs2, ibus, vbus)"},
      {"vgs1=8,VGS2='V(g_hi,sw)'", "vgs1:8 vgs2:'V(g_hi,sw)'"},
      {"vgs2=v(g_hi,sw),vgs1=v(g_lo)", "vgs2:'v(g_hi,sw)' vgs1:'v(g_lo)'"},  // unquoted
      {"vm=v(a,(b,c)),id1=3", "vm:'v(a,(b,c))' id1:3"},
      {"vm=2,vgs2=9",
       "rerorev: --columns: the gates are given together: vgs1 (low side) and vgs2 (high "
       "side)"},
      {"vgs1=none,vgs2=9",
       "rerorev: --columns: the gates are given together: vgs1 (low side) and vgs2 (high "
       "side)"},
      {"vm=0", "rerorev: --columns: column 0 for vm is not a column number (they count from 1)"},
      {"vm=-1",
       "rerorev: --columns: column -1 for vm is not a column number (they count from "
       "1)"},
      {"vm", "rerorev: --columns: 'vm' is not KEY=COLUMN"},
      {"vm=2,id1", "rerorev: --columns: 'id1' is not KEY=COLUMN"},
      {"vm=", "rerorev: --columns: no column given for vm"},
      {"vm=,id1=3", "rerorev: --columns: no column given for vm"},
      {"vm='V(sw)", "rerorev: --columns: the name for vm has no closing quote"},
      {"vm='a'b", "rerorev: --columns: a comma must follow the quoted name for vm"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string text;
    // With --breakdown, which the gates serve.
    if (parse({"--breakdown", "--columns", c.text}, &options, &text) != ParseOutcome::kRun) {
      EXPECT_EQ(text, c.expected) << c.text;
      continue;
    }
    std::string shown;
    for (const ColumnChoice& choice : options.analysis.columns) {
      // A number above 0 marks a column chosen by position; otherwise the name counts and is shown
      // in quotes, which keeps vm:2 and vm:'2' apart.
      shown += std::string(shown.empty() ? "" : " ") + kQuantityKeys[choice.quantity] + ":" +
               (choice.number > 0 ? std::to_string(choice.number) : "'" + choice.name + "'");
    }
    EXPECT_EQ(shown, c.expected) << c.text;
  }
}

// --rds-on and --vce-sat take one value per occurrence, so a table may follow them.
TEST(Options, ConductionModelsTakeOneValueEach) {
  Options options;
  std::string text;
  ASSERT_EQ(
      parse({"--breakdown", "--rds-on", "low=0.1", "--vce-sat", "high=1.2V"}, &options, &text),
      ParseOutcome::kRun)
      << text;
  // The table directly follows high=1.2V on the command line, so an option that took a second
  // value would swallow it and leave this list empty.
  ASSERT_EQ(options.tables, std::vector<std::string>{"t.txt"});
  const BreakdownOptions& b = *options.analysis.breakdown;
  EXPECT_EQ(b.low_side.kind, ConductionModel::Kind::kRdsOn);
  EXPECT_EQ(b.low_side.value, 0.1);
  EXPECT_EQ(b.high_side.kind, ConductionModel::Kind::kVceSat);
  EXPECT_EQ(b.high_side.value, 1.2);
}

}  // namespace
}  // namespace rerorev
