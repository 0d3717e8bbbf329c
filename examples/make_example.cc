// Writes the example waveform table: a half-bridge LLC converter at 100 kHz on a 400 V
// bus, sampled every 10 ns for 20 switching periods, in a circuit simulator's
// tab-separated export style with a heading line. Only +, -, *, / and comparisons are
// used (the sine is a series of its own), so the bytes are the same on every platform.
//
//   make_example > wave_llc.txt
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRowsPerPeriod = 1000;  // 10 us period, 10 ns steps
constexpr int kPeriods = 20;
constexpr double kStep = 1.0e-8;
constexpr int kDeadRows = 15;       // 150 ns dead time: the switch node slews across it
constexpr int kTurnOffRows = 3;     // 30 ns current fall of the switch that turns off
constexpr double kRdsOn = 0.12;     // on-resistance of each switch, ohms
constexpr double kDiodeDrop = 0.8;  // body diode while it conducts before the channel

double sine(double x) {
  while (x > kPi) x -= 2 * kPi;
  while (x < -kPi) x += 2 * kPi;
  double term = x;
  double sum = x;
  for (int n = 1; n < 12; ++n) {
    term = -term * x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// Small deterministic measurement noise, uniform in [-1, 1).
double noise(std::uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(state >> 11) / 4503599627370496.0 - 1.0;
}

void put(std::string& line, double value, char after) {
  char text[40];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 15);
  line.append(text, result.ptr);
  line.push_back(after);
}

}  // namespace

int main() {
  std::string out = "time\tV(sw)\tId(M_low)\tId(M_high)\tV(drain_hi)\tV(out)\tI(Rload)\n";
  std::uint64_t state = 20261230;
  for (int i = 0; i < kRowsPerPeriod * kPeriods; ++i) {
    const int k = i % kRowsPerPeriod;
    const double phase = 2 * kPi * k / kRowsPerPeriod;
    const double bus = 400.0 + 0.05 * sine(phase + 0.3) + 0.01 * noise(state);
    // Resonant current slightly lagging the switch node, plus the magnetising ramp.
    const double ramp =
        k < kRowsPerPeriod / 2 ? -1.0 + 4.0 * k / kRowsPerPeriod : 3.0 - 4.0 * k / kRowsPerPeriod;
    const double tank = 3.0 * sine(phase - 0.35) + 0.9 * ramp;

    double high = 0.0;  // current of the high-side switch, drain to source
    double low = 0.0;   // current of the low-side switch
    double node;
    const int half = kRowsPerPeriod / 2;
    if (k < kDeadRows) {  // low side turning off, node rising
      if (k < kTurnOffRows) low = -tank * (kTurnOffRows - k) / kTurnOffRows;
      node = bus * (k + 1) / (kDeadRows + 1);
    } else if (k < half) {  // high side on
      high = tank;
      node = high < 0 ? bus + kDiodeDrop : bus - kRdsOn * high;
    } else if (k < half + kDeadRows) {  // high side turning off, node falling
      if (k - half < kTurnOffRows) high = tank * (kTurnOffRows - (k - half)) / kTurnOffRows;
      node = bus * (half + kDeadRows - k) / (kDeadRows + 1);
    } else {  // low side on
      low = -tank;
      node = low < 0 ? -kDiodeDrop : kRdsOn * low;
    }
    high += 1.0e-3 * noise(state);
    low += 1.0e-3 * noise(state);

    const double load_voltage = 48.0 + 0.05 * sine(2 * phase) + 0.005 * noise(state);
    const double load_current = load_voltage / 6.0;

    std::string line;
    put(line, i * kStep, '\t');
    put(line, node, '\t');
    put(line, low, '\t');
    put(line, high, '\t');
    put(line, bus, '\t');
    put(line, load_voltage, '\t');
    put(line, load_current, '\n');
    out += line;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
