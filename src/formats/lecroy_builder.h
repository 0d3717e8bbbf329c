// Test and benchmark support: Teledyne LeCroy .trc files built from the WAVEDESC template
// LECROY_2_3 of the instruments' remote control manual, with the fields a test wants to
// make wrong open to it.
#ifndef RERO_FORMATS_LECROY_BUILDER_H_
#define RERO_FORMATS_LECROY_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "formats/scope_builder.h"

namespace rerorev::lecroy_builder {

struct Trc {
  bool block_prefix = true;  // "#9<9 digits>" before WAVEDESC
  std::string template_name = "LECROY_2_3";
  bool big_endian = false;
  bool sixteen_bits = true;
  std::uint16_t comm_type = 0xffff;  // 0xffff: from sixteen_bits
  std::uint16_t wave_source = 0;     // 0 to 3: C1 to C4
  std::string trace_label;
  std::string vertical_unit = "V";
  std::string horizontal_unit = "S";
  float gain = 1e-3f;
  float offset = 0.25f;  // value = gain * code - offset
  float interval = 1e-9f;
  double horiz_offset = -5e-9;
  std::vector<std::vector<double>> segments = {{0, 1, -1}};  // each segment's codes
  std::vector<double> trigger_offsets;                       // sequences: one per segment
  std::string user_text;
  std::int32_t declared_count = -1;  // WAVE_ARRAY_COUNT when not the true one
  std::int32_t declared_bytes = -1;  // WAVE_ARRAY_1 likewise
};

inline std::string trc(const Trc& t) {
  scope_builder::Bytes d(t.big_endian);
  const std::size_t segments = t.segments.size();
  const std::size_t width = t.sixteen_bits ? 2 : 1;
  std::size_t count = 0;
  for (const auto& s : t.segments) count += s.size();
  const std::size_t trigtime = segments > 1 ? 16 * segments : 0;
  d.text_at(0, "WAVEDESC", 16);
  d.text_at(16, t.template_name, 16);
  d.put_at<std::uint16_t>(32, t.comm_type != 0xffff ? t.comm_type : (t.sixteen_bits ? 1 : 0));
  d.put_at<std::uint16_t>(34, t.big_endian ? 0 : 1);
  d.put_at<std::int32_t>(36, 346);
  d.put_at<std::int32_t>(40, static_cast<std::int32_t>(t.user_text.size()));
  d.put_at<std::int32_t>(48, static_cast<std::int32_t>(trigtime));
  d.put_at<std::int32_t>(
      60, t.declared_bytes != -1 ? t.declared_bytes : static_cast<std::int32_t>(count * width));
  d.text_at(76, "LECROYWR8254M", 16);
  d.text_at(96, t.trace_label, 16);
  d.put_at<std::int32_t>(
      116, t.declared_count != -1 ? t.declared_count : static_cast<std::int32_t>(count));
  d.put_at<std::int32_t>(144, static_cast<std::int32_t>(segments));
  d.put_at(156, t.gain);
  d.put_at(160, t.offset);
  d.put_at(176, t.interval);
  d.put_at(180, t.horiz_offset);
  d.text_at(196, t.vertical_unit, 48);
  d.text_at(244, t.horizontal_unit, 48);
  d.put_at(328, 1.0f);  // probe attenuation (in the gain)
  d.put_at<std::uint16_t>(344, t.wave_source);
  d.pad_to(346);
  d.text(t.user_text);
  for (std::size_t s = 0; s < segments && segments > 1; ++s) {
    d.put(1e-3 * static_cast<double>(s));  // the trigger's time
    d.put(s < t.trigger_offsets.size() ? t.trigger_offsets[s] : t.horiz_offset);
  }
  for (const auto& segment : t.segments) {
    for (double code : segment) {
      t.sixteen_bits ? d.put(static_cast<std::int16_t>(code))
                     : d.put(static_cast<std::int8_t>(code));
    }
  }
  if (!t.block_prefix) return d.str();
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "#9%09zu", d.size());
  return prefix + d.str();
}

}  // namespace rerorev::lecroy_builder

#endif  // RERO_FORMATS_LECROY_BUILDER_H_
