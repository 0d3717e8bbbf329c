#include "model/ripple.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rerorev {
namespace {

// A triangle between 0 and 2 on steps of 1 s: the trapezoid's mean is 1 and every row
// lies 1 from it.
const std::vector<double> kTime = {0.0, 1.0, 2.0, 3.0, 4.0};
const std::vector<double> kTriangle = {0.0, 2.0, 0.0, 2.0, 0.0};

TEST(Ripple, PeakToPeakAndRmsAboutTheMean) {
  const Ripple r = ripple(kTime, kTriangle, {0.0, 4.0});
  EXPECT_EQ(r.peak_to_peak, 2.0);
  EXPECT_EQ(r.mean, 1.0);
  EXPECT_EQ(r.rms, 1.0);
}

TEST(Ripple, ResamplesTheWindowsEnds) {
  // From 0.5 s to 2.5 s: 1, 2, 0, 1 at 0.5, 1, 2, 2.5 s; the minimum is a row inside.
  const Ripple r = ripple(kTime, kTriangle, {0.5, 2.5});
  EXPECT_EQ(r.peak_to_peak, 2.0);
  EXPECT_DOUBLE_EQ(r.mean, (0.75 + 1.0 + 0.25) / 2.0);
  // From 1.25 s to 1.75 s: 1.5 to 0.5, resampled inside one step.
  EXPECT_EQ(ripple(kTime, kTriangle, {1.25, 1.75}).peak_to_peak, 1.0);
}

TEST(Ripple, AWindowOutsideTheTableGivesNoFigure) {
  for (const Window window : {Window{-1.0, 2.0}, Window{3.0, 3.0}, Window{1.0, 9.0}}) {
    const Ripple r = ripple(kTime, kTriangle, window);
    EXPECT_TRUE(std::isnan(r.peak_to_peak)) << window.from << " .. " << window.to;
    EXPECT_TRUE(std::isnan(r.rms));
  }
}

}  // namespace
}  // namespace rerorev
