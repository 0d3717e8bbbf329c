#include "plot/output_names.h"

#include <gtest/gtest.h>

namespace rerorev {
namespace {

TEST(OutputNames, FromTheTablesName) {
  const struct {
    const char* table;
    const char* folder;
    const char* expected;
  } cases[] = {
      {"wave.txt", "", "wave.svg"},
      {"runs/a/wave.txt", "", "runs/a/wave.svg"},
      {"runs/a/wave.txt", "plots", "plots/wave.svg"},
      {"runs/a/wave.txt", "plots/", "plots/wave.svg"},
      {"/abs/wave.txt", "/tmp", "/tmp/wave.svg"},
      {"wave", "", "wave.svg"},
      {"a.b.c.txt", "", "a.b.c.svg"},
      {"dir.d/wave", "", "dir.d/wave.svg"},
      {".hidden", "", ".hidden.svg"},
      // Never the table itself.
      {"plot.svg", "", "plot.svg.svg"},
      {"runs/plot.svg", "out", "out/plot.svg.svg"},  // "out" may be "runs" by another name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(derived_output_path(c.table, ".svg", c.folder), c.expected)
        << c.table << " in '" << c.folder << "'";
  }
}

TEST(OutputNames, TablesNamedAlikeGetNumbers) {
  EXPECT_EQ(derived_output_paths({"a/wave.txt", "b/wave.txt", "wave.csv", "c/other.txt"}, ".html",
                                 "reports"),
            (std::vector<std::string>{"reports/wave.html", "reports/wave-2.html",
                                      "reports/wave-3.html", "reports/other.html"}));
  // Beside their tables they do not collide.
  EXPECT_EQ(derived_output_paths({"a/wave.txt", "b/wave.txt"}, ".svg", ""),
            (std::vector<std::string>{"a/wave.svg", "b/wave.svg"}));
  // A numbered name that a later table would take by itself is not taken twice.
  EXPECT_EQ(derived_output_paths({"wave.txt", "x/wave.txt", "wave-2.txt"}, ".svg", "p"),
            (std::vector<std::string>{"p/wave.svg", "p/wave-2.svg", "p/wave-2-2.svg"}));
}

}  // namespace
}  // namespace rerorev
