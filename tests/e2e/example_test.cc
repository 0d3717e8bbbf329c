// The shipped example prints what examples/expected_output.txt holds (the figures the
// README shows).
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(Example, ShippedTableGivesItsResults) {
  e2e::Setup setup;
  for (const char* name : {"input.txt", "wave_llc.txt"}) {
    setup.files[name] = e2e::read_file(e2e::source_dir() / "examples" / name);
  }
  setup.stdin_bytes = "\n";
  e2e::Run r = e2e::run(setup);
  EXPECT_EQ(r.out, e2e::read_file(e2e::source_dir() / "examples" / "expected_output.txt"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
