/*
 * Runs parse_zth on short texts held in memory, so no file is needed. The first test follows one
 * network object through a Foster table, a table without a heading and a one-stage Cauer ladder;
 * the second goes through rows and tables that must be refused.
 */
#include "formats/zth_file.h"

#include <gtest/gtest.h>

namespace rerorev {
namespace {

TEST(ZthFile, FosterAndCauerTables) {
  FosterNetwork n;
  std::string error;
  // Starts true, so the expectation after the call shows that parse_zth wrote false.
  bool cauer = true;
  ASSERT_TRUE(parse_zth("R_K_per_W,tau_s\n0.1, 1e-4\n\n0.4;2e-2\n", "z.csv", &n, &error, &cauer))
      << error;
  EXPECT_FALSE(cauer);
  EXPECT_EQ(n.r_k_per_w, (std::vector<double>{0.1, 0.4}));
  EXPECT_EQ(n.tau_s, (std::vector<double>{1e-4, 2e-2}));
  // Without a heading, a Foster table; an instantaneous element (tau 0) is one.
  ASSERT_TRUE(parse_zth("0.5 0\n", "z.csv", &n, &error, &cauer)) << error;
  EXPECT_FALSE(cauer);
  // A single Cauer stage is the Foster element tau = R C.
  ASSERT_TRUE(parse_zth("R_K_per_W,C_J_per_K\n0.5,2e-3\n", "z.csv", &n, &error, &cauer)) << error;
  EXPECT_TRUE(cauer);
  // `n` held an element with tau 0 from the call before; a size of 1 shows it was replaced, not
  // added to.
  ASSERT_EQ(n.tau_s.size(), 1u);
  // 0.5 K/W times 2e-3 J/K is 1e-3 s.
  EXPECT_DOUBLE_EQ(n.tau_s[0], 1e-3);
  EXPECT_DOUBLE_EQ(n.r_k_per_w[0], 0.5);
}

TEST(ZthFile, RowThatIsNotAnElement) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"R,tau\n0.1,1e-4\n0.2\n", "z.csv:3: 1 value: each line holds two numbers, R_K_per_W,tau_s"},
      {"0.1,1e-4,7\n", "z.csv:1: 3 values: each line holds two numbers, R_K_per_W,tau_s"},
      {"0.1,1e-4\nabc,def\n",
       "z.csv:2: 'abc' is not a number: each line holds two numbers, R_K_per_W,tau_s"},
      {"0.1,x\n", "z.csv:1: 'x' is not a number: each line holds two numbers, R_K_per_W,tau_s"},
      {"-0.1,1e-4\n", "z.csv:1: the resistance '-0.1' is negative"},
      {"0.1,-1e-4\n", "z.csv:1: the time constant '-1e-4' is negative"},
      {"R_K_per_W,C_J_per_K\n0.1,0\n", "z.csv:2: the heat capacity '0' is not above 0"},
      {"R_K_per_W,C_J_per_K\n0.1\n",
       "z.csv:2: 1 value: each line holds two numbers, R_K_per_W,C_J_per_K"},
      {"R_K_per_W,tau_s\n",
       "z.csv: the file holds no element: a line R_K_per_W,tau_s per element of the network (or "
       "R_K_per_W,C_J_per_K under that heading for a Cauer ladder)"},
  };
  for (const auto& c : cases) {
    FosterNetwork n;
    std::string error;
    EXPECT_FALSE(parse_zth(c.text, "z.csv", &n, &error)) << c.text;
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace rerorev
