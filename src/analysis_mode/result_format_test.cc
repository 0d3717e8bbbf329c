// What the whole-output files of tests/e2e/golden cannot show: figures that are not finite,
// a stepped run's step, fields that need CSV quoting. Each format at once, one result per case.
#include "analysis_mode/result_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rerorev {
namespace {

// Fills the figures by hand, with no analysis run, so that the formats meet a finite loss, an
// infinite one, a load power of exactly zero and a NaN percentage. The budget, the ripple and the
// node frequency stay unset and must come out as not measured, empty or null.
TableResult analysed() {
  TableResult r;
  r.table = "a.raw";
  r.ok = true;
  r.rows = 3;
  r.columns = {1, 2, 3, 4, 5, 6, 7};
  r.window = {0.0, 1e-5};
  r.figures.low_side_loss_w = 1.5;
  r.figures.high_side_loss_w = std::numeric_limits<double>::infinity();
  r.figures.load_power_w = 0.0;
  r.figures.switching_loss_percent = std::nan("");
  r.figures.duration = 1e-5;
  // The expected JSON alone shows the energies. The size agrees with 1.5 W over 1e-5 s, and the
  // minus sign must come through unchanged.
  r.figures.low_side_energy = -1.5e-5;
  r.figures.high_side_energy = -std::numeric_limits<double>::infinity();
  r.figures.load_energy = 0.0;
  return r;
}

TEST(ResultFormat, NonFiniteFiguresStepsAndQuoting) {
  TableResult stepped = analysed();
  stepped.step = 2;
  TableResult failed;
  // Comma and quotes make CSV quote the field and double each inner quote. The message's line feed
  // stays raw inside the CSV quotes, while JSON writes it as an escape.
  failed.table = "x,\"y\".txt";
  failed.step = 3;
  failed.error = "x,\"y\".txt:4: value 2 'a\nb' is not a number";
  struct Case {
    const TableResult* result;
    std::string text;
    std::string csv;
    std::string json;
  };
  // Infinity and NaN become null in JSON, which has no number for them, while a measured zero
  // stays a zero in all three formats. Both CSV lines have 34 fields: ten up to the switching
  // percentage, 23 empty ones and the error. The failed line fills just the name and the step of
  // the first ten, so its message still lands in the last column.
  const Case cases[] = {
      {&stepped,
       "a.raw (step 2)\n  3 rows; window 0 s to 10 \u00b5s; rule legacy\n"
       "  low-side switch loss    1.500 W\n  high-side switch loss   inf W\n"
       "  load power              0 W\n"
       "  switching loss          NaN % (both switches' losses of the load power)\n"
       "  input power             not measured (no bus current, ibus)\n"
       "  efficiency              not measured\n"
       "  switching frequency     not measured (fewer than two rising edges of the switch node)\n"
       "  ripple                  not measured\n",
       // The budget's, the ripple's and the frequency's 23 columns are empty: not measured.
       "a.raw,2,3,0,1e-05,legacy,1.5,inf,0,nan" + std::string(23, ',') + ",\n",
       R"({"table":"a.raw","step":2,"rows":3,"from":0.0,"to":1e-05,"rule":"legacy",)"
       R"("low_side_loss_w":1.5,"high_side_loss_w":null,"load_power_w":0.0,)"
       R"("switching_loss_percent":null,"duration_s":1e-05,"low_side_energy_j":-1.5e-05,)"
       R"("high_side_energy_j":null,"load_energy_j":0.0,"input_power_w":null,)"
       R"("input_energy_j":null,"efficiency_percent":null,"budget":{)"
       R"("load":{"power_w":null,"percent":null},"total_loss":{"power_w":null,"percent":null},)"
       R"("switches":{"power_w":null,"percent":null},"switching":{"power_w":null,"percent":null},)"
       R"("switch_conduction":{"power_w":null,"percent":null},)"
       R"("rest":{"power_w":null,"percent":null}},"ripple":{)"
       R"("load_voltage":{"mean_v":null,"peak_to_peak_v":null,"rms_v":null},)"
       R"("load_current":{"mean_a":null,"peak_to_peak_a":null,"rms_a":null}},)"
       R"("node_frequency_hz":{"periods":0,"mean":null,"min":null,"max":null},)"
       R"("columns":{"time":1,"vm":2,"vdhi":3,)"
       R"("id1":4,"id2":5,"vload":6,"iload":7},"warnings":[]})"},
      {&failed, "",
       "\"x,\"\"y\"\".txt\",3,,,,,,,," + std::string(23, ',') +
           ",\"x,\"\"y\"\".txt:4: value 2 'a\nb' is not a number\"\n",
       R"({"table":"x,\"y\".txt","step":3,"error":"x,\"y\".txt:4: value 2 'a\nb' is not a number"})"},
  };
  // EXPECT lets a mismatch in one format leave the other two checked.
  for (const Case& c : cases) {
    EXPECT_EQ(text_block(*c.result), c.text);
    EXPECT_EQ(csv_line(*c.result, false), c.csv);
    EXPECT_EQ(json_object(*c.result, -1), c.json);
  }
}

}  // namespace
}  // namespace rerorev
