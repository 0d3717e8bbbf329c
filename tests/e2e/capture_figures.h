// What the capture tests compare: a run's JSON figures, and a capture's figures against
// those of the same samples read as CSV.
#ifndef RERO_TESTS_E2E_CAPTURE_FIGURES_H_
#define RERO_TESTS_E2E_CAPTURE_FIGURES_H_

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "harness.h"

namespace e2e {

// The JSON results of a run that must succeed; an empty list when it did not.
inline nlohmann::json figures(const Run& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::array();
}

// A run of one result whose figures, breakdown and warnings are those of `one`'s first.
inline void expect_figures_of(const Run& r, const nlohmann::json& one) {
  EXPECT_EQ(r.err, "");
  const nlohmann::json j = figures(r);
  ASSERT_EQ(j.size(), 1u);
  for (const char* key : {"rows", "from", "to", "low_side_loss_w", "high_side_loss_w",
                          "load_power_w", "switching_loss_percent", "breakdown", "warnings"}) {
    EXPECT_EQ(j[0][key], one[0][key]) << key;
  }
}

}  // namespace e2e

#endif  // RERO_TESTS_E2E_CAPTURE_FIGURES_H_
