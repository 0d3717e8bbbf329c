#include "pictures/output_names.h"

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

TEST(OutputNames, StepInTheFileName) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"c/s.svg", "c/s-step2.svg"},
      {"my.dir/plot", "my.dir/plot-step2"},
      {"my.dir/plot.svg", "my.dir/plot-step2.svg"},
      {".hidden", ".hidden-step2"},
      {"plot", "plot-step2"},
  };
  for (const auto& c : cases) EXPECT_EQ(step_output_path(c.path, 2), c.expected) << c.path;
}

TEST(OutputNames, UniqueByWhatTheNamesResolveTo) {
  // "./d/a.svg" and "d/a.svg" are one file: a key that drops the "./" tells.
  const PathKey key = [](const std::string& p) { return p.rfind("./", 0) == 0 ? p.substr(2) : p; };
  EXPECT_EQ(derived_output_paths({"d/a.txt", "./d/a.raw"}, ".svg", "", key),
            (std::vector<std::string>{"d/a.svg", "./d/a-2.svg"}));
  // A name taken before (an input, another picture) is skipped; the chosen key is taken.
  std::set<std::string> taken = {"c/s-step1.svg"};
  EXPECT_EQ(unique_output_path("c/s-step1.svg", key, &taken), "c/s-step1-2.svg");
  EXPECT_EQ(unique_output_path("./c/s-step1.svg", key, &taken), "./c/s-step1-3.svg");
  EXPECT_EQ(taken.count("c/s-step1-3.svg"), 1u);
}

}  // namespace
}  // namespace rerorev
