// Test and benchmark support: small raw files built from the published layouts, for the
// readers' tests (LTspice is not available on these machines, so its files are built here
// the way its documentation describes them).
//  - ngspice: an 8-bit header; "Binary:" then every point's values as little-endian 8-byte
//    doubles, or "Values:" then per point its number and one value per line ("%.15e").
//  - LTspice: the header in UTF-16LE, with Offset and Command lines; binary points are the
//    time as an 8-byte double and every other trace as a 4-byte float (all 8-byte when the
//    flags say "double"); the ASCII variant is UTF-16LE throughout.
#ifndef RERO_FORMATS_RAW_BUILDER_H_
#define RERO_FORMATS_RAW_BUILDER_H_

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rerorev::raw_builder {

// The traces of a half bridge's simulation in the analysis's default order: time,
// V(sw), V(drain), I(Vlow), I(Vhigh), V(out), I(Rload).
inline std::vector<std::pair<std::string, std::string>> half_bridge_variables() {
  return {{"time", "time"},
          {"V(sw)", "voltage"},
          {"V(drain)", "voltage"},
          {"I(Vlow)", "device_current"},
          {"I(Vhigh)", "device_current"},
          {"V(out)", "voltage"},
          {"I(Rload)", "device_current"}};
}

struct Plot {
  std::string plotname = "Transient Analysis";
  std::string flags = "real";
  std::vector<std::pair<std::string, std::string>> variables = {{"time", "time"}};
  std::vector<std::vector<double>> points;  // each point: one value per variable
  bool binary = true;
  std::optional<std::size_t> declared_points;     // "No. Points" when not the true count
  std::optional<std::size_t> declared_variables;  // "No. Variables" likewise
};

inline void append_le(std::string& out, const void* value, std::size_t size) {
  unsigned char bytes[8];
  std::memcpy(bytes, value, size);
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
  }
  out.append(reinterpret_cast<const char*>(bytes), size);
}

inline std::string text_value(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15e", value);
  return text;
}

inline std::string header(const Plot& plot, bool ltspice) {
  std::string text =
      "Title: * test circuit\nDate: Thu Jan  1 00:00:00 2026\nPlotname: " + plot.plotname +
      "\nFlags: " + plot.flags + "\nNo. Variables: " +
      std::to_string(plot.declared_variables.value_or(plot.variables.size())) +
      "\nNo. Points: " + std::to_string(plot.declared_points.value_or(plot.points.size())) + "\n";
  if (ltspice) {
    text += "Offset:   0.0000000000000000e+000\nCommand: Linear Technology Corporation LTspice\n";
  }
  text += "Variables:\n";
  for (std::size_t i = 0; i < plot.variables.size(); ++i) {
    text += "\t" + std::to_string(i) + "\t" + plot.variables[i].first + "\t" +
            plot.variables[i].second + "\n";
  }
  text += plot.binary ? "Binary:\n" : "Values:\n";
  return text;
}

inline std::string text_values(const Plot& plot) {
  std::string text;
  for (std::size_t p = 0; p < plot.points.size(); ++p) {
    for (std::size_t v = 0; v < plot.points[p].size(); ++v) {
      text += (v == 0 ? std::to_string(p) : std::string()) + "\t" + text_value(plot.points[p][v]) +
              "\n";
    }
    text += "\n";
  }
  return text;
}

inline std::string utf16(const std::string& text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

inline std::string ngspice(const Plot& plot) {
  std::string out = header(plot, false);
  if (!plot.binary) return out + text_values(plot);
  for (const std::vector<double>& point : plot.points) {
    for (double value : point) append_le(out, &value, 8);
  }
  return out;
}

inline std::string ltspice(const Plot& plot) {
  std::string out = utf16(header(plot, true));
  if (!plot.binary) return out + utf16(text_values(plot));
  const bool all_double = plot.flags.find("double") != std::string::npos;
  for (const std::vector<double>& point : plot.points) {
    for (std::size_t v = 0; v < point.size(); ++v) {
      if (v == 0 || all_double) {
        append_le(out, &point[v], 8);
      } else {
        const float single = static_cast<float>(point[v]);
        append_le(out, &single, 4);
      }
    }
  }
  return out;
}

}  // namespace rerorev::raw_builder

#endif  // RERO_FORMATS_RAW_BUILDER_H_
