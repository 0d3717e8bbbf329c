/*
 * Tests parse_device on texts held in the program, without reading a file. kDevice is a good
 * device with all parts filled: the first test reads it as it stands, and the last one changes one
 * piece of it per case through `with`, so that a case differs from a good device in a single
 * place. The two tests between them use short texts of their own, for parts left out and for texts
 * refused as a whole. The expected figures are worked out from kDevice's numbers and have to
 * change with them.
 */
#include "formats/device_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rerorev {
namespace {

// A small device: two elements and their own step response, one channel curve a
// temperature, an energy of each kind, a 10 µs outline closed by its vertical edge and DC.
const char* const kDevice = R"({
  "name": "TEST_SWITCH", "c_oss": [{"t_j": 25, "graph_v_c": [[0, 10, 400], [1e-9, 5e-10, 1e-10]]}],
  "switch": {
    "t_j_max": 150,
    "thermal_foster": {"r_th_vector": [0.2, 0.3], "tau_vector": [1e-4, 1e-2],
                       "graph_t_rthjc": [[1e-4, 1e-2, 1], [0.1264, 0.3862, 0.5]]},
    "channel": [{"t_j": 25, "v_g": 15, "graph_v_i": [[0, 1, 2], [0, 20, 30]]},
                {"t_j": 150, "v_g": 15, "graph_v_i": [[0, 2, 3], [0, 20, 25]]}],
    "e_on": [{"dataset_type": "graph_i_e", "v_supply": 400, "t_j": 25, "r_g": 2.5, "v_g": 15,
              "graph_i_e": [[5, 25], [2e-5, 1e-4]]},
             {"dataset_type": "graph_r_e", "graph_r_e": [[1], [1]]}],
    "e_off": [{"dataset_type": "graph_i_e", "v_supply": 400, "t_j": 25, "r_g": null,
               "graph_i_e": [[5, 25], [1e-5, 2e-5]]}],
    "soa": [{"time_pulse": 1e-5, "graph_i_v": [[1, 100, 600, 590], [50, 50, 2, 0.5]]},
            {"time_pulse": null, "graph_i_v": [[1, 600], [20, 0.1]]}]
  }
})";

// Replaces the first occurrence, so `from` must be long enough to hit the right place: "[[5, 25],
// [2e-5" is in e_on, "[[5, 25], [1e-5, 2e-5]]" in e_off. A piece that is not found fails the test,
// so a case cannot run unnoticed on the unchanged device.
std::string with(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DeviceFile, ReadsThePartsTheAnalysisUses) {
  Device d;
  std::string error;
  ASSERT_TRUE(parse_device(kDevice, "d.json", &d, &error)) << error;
  EXPECT_EQ(d.name, "TEST_SWITCH");
  EXPECT_EQ(d.t_j_max_c, 150.0);
  ASSERT_TRUE(d.thermal.usable());
  EXPECT_EQ(d.thermal.value.network.r_k_per_w, (std::vector<double>{0.2, 0.3}));
  // At 1e-4 s the elements give 0.2 * (1 - e^-1) + 0.3 * (1 - e^-0.01) = 0.1294 K/W against the
  // curve's 0.1264, about 2.4 % off. That is within 5 %, so the vectors are kept and not fitted.
  EXPECT_EQ(d.thermal.value.how.rfind("2 elements, within ", 0), 0u) << d.thermal.value.how;
  ASSERT_TRUE(d.channel.usable());
  // There is no curve at 18 V: the two at 15 V come back, one for each temperature.
  const auto at15 = channel_at_gate(d.channel.value, 18);
  ASSERT_EQ(at15.size(), 2u);
  // Halfway along the piece from 0 to 20 A, which ends at 1 V.
  EXPECT_DOUBLE_EQ(channel_voltage(at15, 10, 25), 0.5);
  // The hot curve needs 2 V for 20 A, so 10 A takes 1 V; the negative current gives the same
  // positive voltage.
  EXPECT_DOUBLE_EQ(channel_voltage(at15, -10, 150), 1.0);
  // 87.5 °C is midway between 25 and 150 °C, so this is the mean of 0.5 and 1.0 V.
  EXPECT_DOUBLE_EQ(channel_voltage(at15, 10, 87.5), 0.75);
  // The last piece rises from 1 V at 20 A to 2 V at 30 A; 10 A further on makes 3 V.
  EXPECT_DOUBLE_EQ(channel_voltage(at15, 40, 25), 3.0);  // past the last point: its piece
  ASSERT_TRUE(d.e_on.usable());
  ASSERT_EQ(d.e_on.value.size(), 1u);  // the other dataset type passed by
  // 15 A is midway between 5 and 25 A, and 6e-5 J midway between 2e-5 and 1e-4 J.
  EXPECT_DOUBLE_EQ(curve_energy(d.e_on.value[0], 15), 6e-5);
  EXPECT_DOUBLE_EQ(curve_energy(d.e_on.value[0], 0), 2e-5);  // beyond: the nearer end's
  EXPECT_DOUBLE_EQ(curve_energy(d.e_on.value[0], 99), 1e-4);
  EXPECT_TRUE(std::isnan(d.e_off.value[0].r_g_ohm));
  ASSERT_TRUE(d.soa.usable());
  // The fourth point, 590 V, comes after the highest voltage and is cut.
  EXPECT_EQ(d.soa.value[0].area.voltage_v, (std::vector<double>{1, 100, 600}));
  EXPECT_TRUE(std::isinf(d.soa.value[1].pulse_s));
  EXPECT_EQ(soa_for_period(d.soa.value, 5e-6), 0);
  // A period equal to the pulse length still takes the 10 µs outline.
  EXPECT_EQ(soa_for_period(d.soa.value, 10e-6), 0);
  EXPECT_EQ(soa_for_period(d.soa.value, 20e-6), 1);  // no pulse as long: DC
  ASSERT_TRUE(d.c_oss.usable());
  EXPECT_DOUBLE_EQ(d.c_oss.value.capacitance(10), 5e-10);
}

TEST(DeviceFile, PartsLeftOutOrNullAreAbsent) {
  Device d;
  std::string error;
  ASSERT_TRUE(parse_device(R"({"switch": {"thermal_foster": {"r_th_vector": null},
                               "e_off": [], "soa": []}})",
                           "d.json", &d, &error))
      << error;
  // A null inside thermal_foster, empty lists and keys that are not there all end the same way.
  for (bool present : {d.thermal.present, d.channel.present, d.e_on.present, d.e_off.present,
                       d.soa.present, d.c_oss.present}) {
    EXPECT_FALSE(present);
  }
  EXPECT_TRUE(std::isnan(d.t_j_max_c));
}

TEST(DeviceFile, FileThatIsNoDevice) {
  // t_j_max is tried here and not among the faulty parts, because its fault makes parse_device
  // return false.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\"switch\": ", "d.json: not a JSON file: parse error at line 1, column 12"},
      {"[1, 2]", "d.json: not a device file: it holds no object 'switch'"},
      {"{\"switch\": 3}", "d.json: not a device file: it holds no object 'switch'"},
      {"{\"switch\": {\"t_j_max\": \"hot\"}}", "d.json: switch.t_j_max: not a number (\"hot\")"},
      // A number past a double's range is the parser's error, not an end of the program.
      {"{\"switch\": {\"t_j_max\": 1e999}}", "d.json: not a JSON file: "},
  };
  for (const auto& c : cases) {
    Device d;
    std::string error;
    EXPECT_FALSE(parse_device(c.text, "d.json", &d, &error)) << c.text;
    // rfind at position 0 tests for a prefix, which leaves the rest of the parser's wording open.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

TEST(DeviceFile, FaultyPartNamesItsField) {
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"[0.2, 0.3]", "[0.2, -0.3]",
       "d.json: switch.thermal_foster.r_th_vector[1]: a negative resistance (-0.3)"},
      {"[1e-4, 1e-2]", "[1e-4, -1]",
       "d.json: switch.thermal_foster.tau_vector[1]: a negative time constant (-1)"},
      {"[1e-4, 1e-2]", "[1e-4]",
       "d.json: switch.thermal_foster: 2 resistances but 1 values in tau_vector"},
      {"[[1e-4, 1e-2, 1]", "[[1e-4, 1e-4, 1]",
       "d.json: switch.thermal_foster.graph_t_rthjc: the time 0.0001 at point 2 is not above "
       "0.0001 at point 1: the points go from the lowest time up"},
      {"[[0, 2, 3]", "[[0, 3, 2]",
       "d.json: switch.channel[1].graph_v_i: the voltage 2 at point 3 is not above 3 at point "
       "2: the points go from the lowest voltage up"},
      {"[[5, 25], [2e-5", "[[5, 25, 30], [2e-5",
       "d.json: switch.e_on[0].graph_i_e: 3 currents but 2 energies"},
      {"[[5, 25], [1e-5, 2e-5]]", "[[5, 25], [1e-5, \"x\"]]",
       "d.json: switch.e_off[0].graph_i_e[1][1]: not a number (\"x\")"},
      {"[[1, 100, 600, 590]", "[[1, 0.5, 600, 590]",
       "d.json: switch.soa[0].graph_i_v: the voltage 0.5 at point 2 is not above 1 at point 1: "
       "the points go from the lowest voltage up"},
      {"[[1, 600], [20, 0.1]]", "[[1, 600], [20, 0]]",
       "d.json: switch.soa[1].graph_i_v: point 2 is not above 0 in voltage and current (the "
       "area is read on log-log axes)"},
      {"[[0, 10, 400], [1e-9", "[[0, 10, 400, 300], [1e-9",
       "d.json: c_oss[0].graph_v_c: 4 voltages but 3 capacitances"},
  };
  for (const auto& c : cases) {
    Device d;
    std::string error;
    // A faulty part does not fail the parse, hence ASSERT_TRUE.
    ASSERT_TRUE(parse_device(with(kDevice, c.from, c.to), "d.json", &d, &error)) << error;
    // The errors of the six parts are joined and compared whole, so a case also fails when a
    // second part reports a fault.
    std::string found;
    for (const std::string* e : {&d.thermal.error, &d.channel.error, &d.e_on.error, &d.e_off.error,
                                 &d.soa.error, &d.c_oss.error}) {
      found += *e;
    }
    EXPECT_EQ(found, c.message) << c.to;
  }
}

}  // namespace
}  // namespace rerorev
