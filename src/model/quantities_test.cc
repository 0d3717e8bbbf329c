#include "model/quantities.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rerorev {
namespace {

// Each row names a quantity of its own: its own key, its own samples in Waveforms, and the
// view of a table shows it the same samples.
TEST(Quantities, EachRowHasItsOwnSamples) {
  Waveforms w;
  std::set<std::string> keys;
  std::set<const std::vector<double>*> members;
  for (std::size_t q = 0; q < kAllQuantities; ++q) {
    EXPECT_TRUE(keys.insert(kQuantityKeys[q]).second) << kQuantityKeys[q];
    EXPECT_TRUE(members.insert(&samples_of(w, q)).second) << kQuantityKeys[q];
    samples_of(w, q).assign(3, static_cast<double>(q));
  }
  WaveformView view(w);
  for (std::size_t q = 0; q < kAllQuantities; ++q) {
    EXPECT_EQ(samples_of(view, q).data(), samples_of(w, q).data()) << kQuantityKeys[q];
  }
  EXPECT_EQ(w.time[0], 0.0);
  EXPECT_EQ(w.iload[0], 6.0);
  EXPECT_EQ(w.vgs2[0], 8.0);
}

// A control file's lines 3 to 8 give the columns of the six quantities after the time, each
// line once.
TEST(Quantities, ControlFileLines) {
  std::set<int> lines;
  for (std::size_t q = 0; q < kAllQuantities; ++q) {
    const int line = kQuantityTable[q].control_line;
    if (line == 0) continue;
    EXPECT_TRUE(line >= 3 && line <= 8) << kQuantityKeys[q];
    EXPECT_TRUE(lines.insert(line).second) << kQuantityKeys[q];
    EXPECT_LT(q, static_cast<std::size_t>(kQuantities)) << kQuantityKeys[q];
  }
  EXPECT_EQ(lines.size(), 6u);
}

}  // namespace
}  // namespace rerorev
