// Test and benchmark support: Rohde & Schwarz BIN exports built from the user manuals'
// description (rs_bin.h): the metadata as a Database of Prop elements, and the samples
// file, two 32-bit words (the value width and the number of values) then the values.
#ifndef RERO_FORMATS_RS_BIN_BUILDER_H_
#define RERO_FORMATS_RS_BIN_BUILDER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/scope_builder.h"

namespace rerorev::rs_bin_builder {

// The metadata of a single-channel float export of `stored` samples, `leading` of them
// before the waveform's `record`; change or erase entries to build others.
inline std::map<std::string, std::string> float_props(std::uint64_t stored, std::uint64_t record,
                                                      std::uint64_t leading) {
  return {{"SignalFormat", "eRS_SIGNAL_FORMAT_FLOAT"},
          {"ByteOrder", "eRS_BYTE_ORDER_MSB_FIRST"},  // as a real RTP file says of its floats
          {"SignalHardwareRecordLength", std::to_string(stored)},
          {"SignalRecordLength", std::to_string(record)},
          {"LeadingSettlingSamples", std::to_string(leading)},
          {"XStart", "-0.0025"},
          {"Resolution", "1.25e-06"},
          {"SignalResolution", "1.25e-06"},
          {"InterleavedTraceCount", "1"},
          {"MultiChannelExport", "eRS_ONOFF_OFF"},
          {"Source", "eRS_SIGNAL_SOURCE_CH1_TR1"},
          {"BaseUnit", "eRS_UNIT_LEVEL_V"},
          {"VerticalScale", "0.4"},
          {"VerticalOffset", "0"},
          {"VerticalPosition", "0"},
          {"VerticalDivisionCount", "10"},
          {"NofQuantisationLevels", "253"}};
}

inline std::string metadata(const std::map<std::string, std::string>& props) {
  std::string xml =
      "<?xml version=\"1.0\" standalone=\"no\"?>\n<Database FWVersion=\"\" "
      "SaveItemType=\"Data\">\n\t<Group Avail=\"0\" Name=\"ReferenceCurveAttributes\" "
      "NofSubGroups=\"0\" NofProperties=\"" +
      std::to_string(props.size()) + "\">\n";
  for (const auto& [name, value] : props) {
    xml += "\t\t<Prop Avail=\"0\" ValueKey=\"\" Name=\"" + name + "\" Value=\"" + value +
           "\" UserValue=\"0\"/>\n";
  }
  return xml + "\t</Group>\n</Database>\n";
}

// The samples file of `values` in the given width: floats, or 8- or 16-bit codes.
template <typename T>
std::string samples(const std::vector<T>& values, bool big_endian = false) {
  scope_builder::Bytes out;
  out.put<std::uint32_t>(sizeof(T));
  out.put<std::uint32_t>(static_cast<std::uint32_t>(values.size()));
  scope_builder::Bytes codes(big_endian);
  for (const T v : values) codes.put<T>(v);
  return out.str() + codes.str();
}

}  // namespace rerorev::rs_bin_builder

#endif  // RERO_FORMATS_RS_BIN_BUILDER_H_
