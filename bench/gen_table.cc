// Writes a waveform table of a half-bridge LLC converter as a circuit simulator exports it:
// a heading line, then rows of seven values (time, mid-point voltage, high-side drain
// voltage, the two switch currents, load voltage, load current), time ascending.
//
//   gen_table ROWS tab   > table.txt   tab-separated, 1.234567890123457e-04
//   gen_table ROWS comma > table.txt   comma-separated, 1.234567890123457e-04
//   gen_table ROWS blank > table.txt   blank-separated columns, 1.234567890123457D-04
//
// The output depends only on the arguments: the noise comes from a fixed-seed xorshift.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/synthetic_bridge.h"

namespace {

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
  // The bridge's default settings: 100 kHz, 10 ns rows (1000 per period), 400 V bus,
  // 150 ns dead time, 3.2 A tank and 0.9 A magnetising peaks, 48 V and 4.1 A load.
  rerorev::synthetic::HalfBridgeRows bridge{rerorev::synthetic::HalfBridge{}};
  std::string line;
  for (long row = 0; row < rows; ++row) {
    const std::array<double, rerorev::synthetic::kColumns> values = bridge.next();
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
