// The steady-state warning through the binary: a table whose window starts while the
// converter is still starting up warns that its energy per cycle spreads, and fails with
// --strict; the same design's window once it has settled says nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "harness.h"
#include "model/synthetic_bridge.h"
#include "util/shortest.h"

namespace {

using e2e::run_with;

// The synthetic bridge at 100 kHz over 200 µs, 200 rows a period, whose tank current
// starts at three times its final amplitude and settles with a time constant of 20 µs, as
// after power-up. It keeps its noise on the currents, the bus and the load, but not on the
// switch node: the generator hands the tank current from one switch to the other where the
// node crosses half the bus, and noise there moves a whole row's current between them.
std::string start_up_table() {
  rerorev::synthetic::HalfBridge bridge;
  bridge.step = 5e-8;
  bridge.dead_time = 5e-7;
  bridge.node_noise = 0.0;
  rerorev::synthetic::HalfBridgeRows rows(bridge);
  std::string t = "time V(sw) V(drain) I(Vlow) I(Vhigh) V(out) I(Rload)\n";
  for (int k = 0; k <= 4000; ++k) {
    auto row = rows.next();
    const double settling = 1.0 + 2.0 * std::exp(-row[0] / 20e-6);
    row[3] *= settling;
    row[4] *= settling;
    for (std::size_t v = 0; v < row.size(); ++v) {
      t += (v ? " " : "") + rerorev::shortest_text(row[v]);
    }
    t += "\n";
  }
  return t;
}

nlohmann::json switch_json(const e2e::Run& r, const char* side) {
  return nlohmann::json::parse(r.out)[0]["breakdown"][side];
}

TEST(SteadyState, StartUpWarnsAndFailsWithStrictSettledWindowIsQuiet) {
  const std::map<std::string, std::string> files = {{"start.txt", start_up_table()}};
  const std::string warnings =
      "rerorev: warning: start.txt: breakdown: low side: the switching and conduction energy "
      "per cycle spreads from 14.4 \xC2\xB5J to 29.9 \xC2\xB5J over 19 complete cycles, 91.9 % "
      "of its mean of 16.9 \xC2\xB5J (a steady state stays within 10 %): the window may hold a "
      "start-up transient, a load step or an odd cycle\n"
      "rerorev: warning: start.txt: breakdown: high side: the switching and conduction energy "
      "per cycle spreads from 15.9 \xC2\xB5J to 34.5 \xC2\xB5J over 19 complete cycles, 100 % "
      "of its mean of 18.6 \xC2\xB5J (a steady state stays within 10 %): the window may hold a "
      "start-up transient, a load step or an odd cycle\n";
  e2e::Run r = run_with({"--breakdown", "start.txt"}, files);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, warnings);
  r = run_with({"--breakdown", "--strict", "start.txt"}, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, warnings + "rerorev: start.txt: 2 warnings with --strict\n");
  r = run_with({"--breakdown", "--format", "json", "start.txt"}, files);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(switch_json(r, "low_side")["steady_state"], false);
  EXPECT_EQ(switch_json(r, "high_side")["steady_state"], false);

  // From 150 µs on the current is within 0.2 % of its final amplitude.
  r = run_with({"--breakdown", "--strict", "--from", "150u", "--format", "json", "start.txt"},
               files);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(switch_json(r, "low_side")["steady_state"], true);
  EXPECT_EQ(switch_json(r, "high_side")["steady_state"], true);
}

}  // namespace
