// Writes a waveform table of a half-bridge LLC converter as a circuit simulator exports it:
// a heading line, then rows of seven values (time, mid-point voltage, high-side drain
// voltage, the two switch currents, load voltage, load current), time ascending.
//
//   gen_table ROWS tab   > table.txt   tab-separated, 1.234567890123457e-04
//   gen_table ROWS comma > table.txt   comma-separated, 1.234567890123457e-04
//   gen_table ROWS blank > table.txt   blank-separated columns, 1.234567890123457D-04
//
// The output depends only on the arguments: the noise comes from a fixed-seed xorshift.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "synthetic_wave.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSwitchingFrequency = 100.0e3;  // Hz
constexpr double kStep = 10.0e-9;                // s, 1000 points per period
constexpr double kBus = 400.0;                   // V
constexpr double kDeadTime = 150.0e-9;           // s, the mid-point slews during it
constexpr double kPeakCurrent = 3.2;             // A, resonant tank current
constexpr double kMagnetising = 0.9;             // A, peak of the magnetising current
constexpr double kLoadVoltage = 48.0;            // V
constexpr double kLoadCurrent = 4.1;             // A

using rerorev::bench::Noise;

// One period's mid-point voltage: high half, slewing edges during the dead time.
double mid_point(double t) {
  return rerorev::bench::mid_point(t, kSwitchingFrequency, kDeadTime, kBus);
}

void append_value(std::string& line, double value, bool d_exponent) {
  char text[40];
  auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 15);
  if (error != std::errc()) std::abort();
  if (d_exponent) {
    char* e = static_cast<char*>(std::memchr(text, 'e', static_cast<std::size_t>(end - text)));
    if (e != nullptr) *e = 'D';
  }
  line.append(text, end);
}

}  // namespace

int main(int argc, char** argv) {
  const char* const style = argc == 3 ? argv[2] : "";
  const bool tab = std::strcmp(style, "tab") == 0;
  const bool comma = std::strcmp(style, "comma") == 0;
  if (!tab && !comma && std::strcmp(style, "blank") != 0) {
    std::fprintf(stderr, "usage: gen_table ROWS tab|comma|blank\n");
    return 2;
  }
  const long rows = std::strtol(argv[1], nullptr, 10);
  const char separator = tab ? '\t' : ',';
  if (tab || comma) {
    const char* const names[7] = {"Time",  "V(mid)",  "V(dhi)", "I(S1)",
                                  "I(S2)", "V(load)", "I(load)"};
    for (int i = 0; i < 7; ++i) {
      if (i > 0) std::fputc(separator, stdout);
      std::fputs(names[i], stdout);
    }
    std::fputc('\n', stdout);
  } else {
    std::fputs(" TIME  VM  VDHI  ID1  ID2  VLOAD  ILOAD\n", stdout);
  }
  Noise noise;
  const double omega = 2.0 * kPi * kSwitchingFrequency;
  std::string line;
  for (long row = 0; row < rows; ++row) {
    const double t = static_cast<double>(row) * kStep;
    const double phase = omega * t;
    const double tank = kPeakCurrent * std::sin(phase - 0.35);
    const double magnetising = kMagnetising * (std::fmod(phase / kPi, 2.0) < 1.0
                                                   ? 2.0 * std::fmod(phase / kPi, 1.0) - 1.0
                                                   : 1.0 - 2.0 * std::fmod(phase / kPi, 1.0));
    const double vm = mid_point(t) + 0.8 * noise.next();
    const double vdhi = kBus + 1.5 * std::sin(2.0 * kPi * 120.0 * t) + 0.2 * noise.next();
    const double high_on = vm > 0.5 * kBus ? 1.0 : 0.0;
    const double id2 = high_on * (tank + 0.1 * magnetising) + 0.01 * noise.next();
    const double id1 = (1.0 - high_on) * -(tank + 0.1 * magnetising) + 0.01 * noise.next();
    const double vload = kLoadVoltage + 0.12 * std::sin(2.0 * phase) + 0.01 * noise.next();
    const double iload = kLoadCurrent * (vload / kLoadVoltage) + 0.005 * noise.next();
    const double values[7] = {t, vm, vdhi, id1, id2, vload, iload};
    line.clear();
    for (int i = 0; i < 7; ++i) {
      if (tab || comma) {
        if (i > 0) line.push_back(separator);
      } else {
        line.append(values[i] < 0 ? "  " : "   ");
      }
      append_value(line, values[i], !tab && !comma);
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}
