#include "table_analysis/release.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rerorev {

namespace {

// The columns of a table large enough for threads are let go whole, and only they: blocks
// allocated around them keep their values, on every page.
TEST(Release, GivesBackOnlyTheColumns) {
  for (const int threads : {1, 4}) {
    std::vector<std::unique_ptr<std::vector<double>>> around;
    Waveforms w;
    for (std::vector<double>* column :
         {&w.time, &w.vm, &w.vdhi, &w.id1, &w.id2, &w.vload, &w.iload}) {
      around.push_back(std::make_unique<std::vector<double>>(70001, 1.5));
      column->assign(300001, 2.5);  // not a whole number of pages
    }
    around.push_back(std::make_unique<std::vector<double>>(70001, 1.5));
    release_waveforms(&w, threads);
    EXPECT_EQ(w.rows(), 0u);
    EXPECT_EQ(w.vm.capacity(), 0u);
    for (const auto& block : around) {
      for (const double v : *block) ASSERT_EQ(v, 1.5) << threads;
    }
  }
}

}  // namespace
}  // namespace rerorev
