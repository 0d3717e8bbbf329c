// The text's figures and tables: four significant digits at most, one style of time, and
// columns that stay apart whatever their widths (a share of thousands of percent once ran
// into the power before it).
#include "analysis_mode/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rerorev {
namespace {

TEST(TextLayout, FiguresTimesAndShares) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {figure_text(0.10919352657859466, "W"), "109.2 mW"},
      {figure_text(384.0001000348999, "W"), "384.0 W"},
      {figure_text(-6.79068298174364e-09, "J"), "-6.791 nJ"},
      {figure_text(999.96, "V"), "1.000 kV"},
      {figure_text(std::nan(""), "W"), "NaN W"},
      {time_text(0.00028), "280 \u00b5s"},
      {time_text(3e-4), "300 \u00b5s"},
      {time_text(0), "0 s"},
      {time_text(3.0050000000000002e-05), "30.05 \u00b5s"},
      {time_text(4.002256770310923e-07), "400.2 ns"},
      {time_text(-1e-05), "-10 \u00b5s"},
      {time_text(1.5), "1.5 s"},
      {percent_text(1.392017024331944), "1.392"},
      {percent_text(100.0), "100.0"},
      {percent_text(-4431.984), "-4432"},
      {percent_text(-0.028846080216781013), "-0.02885"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(TextLayout, GridAlignsColumnsAndKeepsThemApart) {
  TextGrid grid({"phase", "power", "share %"});
  grid.add({"turn-on", "-4.907 W", "-4432"});
  grid.add({"conduction", "457.8 \u00b5W", "19.44"});
  grid.add({"total", "not measured"});
  EXPECT_EQ(grid.render(2),
            "  phase              power  share %\n"
            "  turn-on         -4.907 W    -4432\n"
            "  conduction      457.8 \u00b5W    19.44\n"
            "  total       not measured\n");
  TextGrid wide({"a", "b"});
  wide.set_min_widths({4, 6});
  wide.add({"x", "1"});
  EXPECT_EQ(wide.render(0), "a          b\nx          1\n");
}

}  // namespace
}  // namespace rerorev
