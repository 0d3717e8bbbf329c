// The shipped example gives the figures the README shows.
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
  EXPECT_EQ(r.out,
            " Welcome to Brelmont Half Bridge\r\n"
            "   RER Orev Switching Loss Calculator \r\n"
            "   Input control is input.txt\r\n"
            "   Brief doc is in README_RERorev.txt\r\n"
            " -->>\r\n"
            " Average power loss for low side (W)=  0.525467013074166     \r\n"
            " Average power loss for hi side (W)=  0.514327957887404     \r\n"
            " Average load power (W)=   383.999554459585     \r\n"
            " Percent switching loss=  0.270780254530479     \r\n"
            " -->>\r\n"
            "   Please enter again to close the program\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
