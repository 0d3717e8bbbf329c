/*
 * Checks that plot_phases drops the off interval from a switch's spans and maps the rest to plot
 * kinds in order.
 */
#include "cli/pictures.h"

#include <gtest/gtest.h>

namespace rerorev {
namespace {

TEST(PlotPhases, EveryIntervalButTheOffOnesInOrder) {
  SwitchBreakdown s;
  s.spans = {{0.0, 1.0, Phase::kConduction},
             {1.0, 1.5, Phase::kTurnOff},
             {1.5, 4.0, Phase::kOff},
             {4.0, 4.5, Phase::kTurnOn},
             {4.5, 5.0, Phase::kReverseConduction}};
  const std::vector<PhaseSpan> spans = plot_phases(s);
  // Five spans less the off one leave four; a wrong count ends the test before the loop indexes
  // the expected arrays.
  ASSERT_EQ(spans.size(), 4u);
  const PhaseKind kinds[] = {PhaseKind::kConduction, PhaseKind::kTurnOff, PhaseKind::kTurnOn,
                             PhaseKind::kReverseConduction};
  const double starts[] = {0.0, 1.0, 4.0, 4.5};
  for (std::size_t k = 0; k < spans.size(); ++k) {
    EXPECT_EQ(spans[k].kind, kinds[k]) << k;
    EXPECT_EQ(spans[k].start, starts[k]) << k;
  }
  EXPECT_EQ(spans[2].end, 4.5);
}

}  // namespace
}  // namespace rerorev
