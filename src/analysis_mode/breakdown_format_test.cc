// The breakdown's formats beyond the whole-output files of tests/e2e/golden: the CSV
// fields line up with the heading whatever columns are added, a figure that is not finite
// is null in JSON, so is a steady state that cannot be told, and the report's tables have
// a row per phase within their header.
#include "analysis_mode/breakdown_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rerorev {
namespace {

TEST(BreakdownFormat, CsvLinesUpJsonNullsReportRows) {
  Breakdown b;
  b.bus_v = 400;
  b.low_side.cycles = 2;
  b.low_side.phases[0].energy_j.mean = std::nan("");
  // Two cycles' turn-offs a microjoule apart: too far for a steady state.
  b.low_side.cycle_energies_j = {{0, 0, 0, 1e-6, 0}, {0, 0, 0, 2e-6, 0}};
  b.high_side.turn_off_current_a.max = -std::numeric_limits<double>::infinity();
  const std::string heading = breakdown_csv_heading();
  const auto fields = [](const std::string& s) { return std::count(s.begin(), s.end(), ','); };
  EXPECT_EQ(fields(breakdown_csv_fields(b.low_side, "low_side")), fields(heading));
  EXPECT_EQ(fields(breakdown_csv_fields(b.high_side, "high_side")), fields(heading));
  EXPECT_EQ(breakdown_csv_empty(), std::string(static_cast<std::size_t>(fields(heading)), ','));
  // The steady state's field under its heading: false, and empty where it cannot be told.
  const auto field_at = [](const std::string& line, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k) at = line.find(',', at) + 1;
    return line.substr(at, line.find(',', at) - at);
  };
  const auto steady = static_cast<std::size_t>(
      std::count(heading.begin(), heading.begin() + heading.find(",steady_state,") + 1, ','));
  EXPECT_EQ(field_at(heading, steady), "steady_state");
  EXPECT_EQ(field_at(breakdown_csv_fields(b.low_side, "low_side"), steady), "false");
  EXPECT_EQ(field_at(breakdown_csv_fields(b.high_side, "high_side"), steady), "");
  // The timing columns: the node transitions, and the dead times only with the gates.
  b.low_on_after_high_off = {2, {150e-9, 140e-9, 160e-9}};
  const std::string timing_heading = breakdown_timing_csv_heading();
  EXPECT_EQ(fields(breakdown_timing_csv_fields(b)), fields(timing_heading));
  EXPECT_EQ(breakdown_timing_csv_empty(),
            std::string(static_cast<std::size_t>(fields(timing_heading)), ','));
  EXPECT_EQ(breakdown_timing_csv_fields(b), ",1.5e-07,1.4e-07,1.6e-07,,,,,,,,,");
  b.gates = true;
  b.high_off_to_low_on = {1, {400e-9, 400e-9, 400e-9}};
  EXPECT_EQ(breakdown_timing_csv_fields(b), ",1.5e-07,1.4e-07,1.6e-07,,,,4e-07,4e-07,4e-07,,,");
  b.gates = false;

  const nlohmann::ordered_json j = breakdown_json(b);
  EXPECT_EQ(j["bus_v"], 400.0);
  EXPECT_EQ(j["low_side"]["cycles"], 2);
  EXPECT_TRUE(j["low_side"]["turn_on_j"]["mean"].is_null());
  EXPECT_TRUE(j["high_side"]["turn_off_current_spread_a"]["max"].is_null());
  // Nothing was measured on the high side (no cycle): null, never 0.
  EXPECT_TRUE(j["high_side"]["turn_on_j"]["mean"].is_null());
  EXPECT_TRUE(j["high_side"]["switching_frequency_hz"].is_null());
  EXPECT_EQ(j["low_side"]["steady_state"], false);
  EXPECT_TRUE(j["high_side"]["steady_state"].is_null());  // not told without two cycles

  const std::vector<ReportTable> tables = breakdown_report_tables(b);
  ASSERT_EQ(tables.size(), 2u);
  // The phases, total, the note on the terminals' split, turn-off, peak and RMS current,
  // the turn-on voltage; without a cycle only the turn-off current and the turn-on voltage,
  // in words.
  ASSERT_EQ(tables[0].rows.size(), kPhaseCount + 6);
  for (std::size_t p = 0; p < kPhaseCount; ++p)
    EXPECT_EQ(tables[0].rows[p][0], phase_name(kPhases[p]));
  ASSERT_EQ(tables[1].rows.size(), 2u);
  EXPECT_EQ(tables[1].rows[0], (std::vector<std::string>{"turn-off current", "not measured"}));
  EXPECT_EQ(tables[1].rows[1],
            (std::vector<std::string>{"turn-on", "turn-on voltage not measured"}));
  for (const ReportTable& t : tables) {
    for (const auto& row : t.rows) EXPECT_LE(row.size(), t.header.size()) << t.title;
  }
  EXPECT_EQ(tables[0].title.rfind("Breakdown, low-side switch: 2 complete cycles", 0), 0u);
  EXPECT_EQ(tables[1].title.rfind("Breakdown, high-side switch: no complete switching cycle", 0),
            0u);
}

}  // namespace
}  // namespace rerorev
