// Tektronix .isf files: the instrument's waveform preamble as text (`:WFMPRE:BYT_NR 2;
// BN_FMT RI;BYT_OR MSB;NR_PT 10000;...`), its keywords in their full or abbreviated
// spelling (BYT_NR or BYT_N, XINCR or XIN, YMULT or YMU, ...), then one binary curve block
// `:CURVE #<n><length><samples>`. A FastFrame curve (NR_FR frames of NR_PT points each)
// is a capture of as many segments, each timed as the first (the preamble gives no
// frame's trigger time).
//
//   value   = YZERO + YMULT * (code - YOFF)
//   time(i) = XZERO + XINCR * (i - PT_OFF)
#ifndef RERO_FORMATS_TEK_ISF_H_
#define RERO_FORMATS_TEK_ISF_H_

#include <string>
#include <string_view>

#include "formats/scope_capture.h"

namespace rerorev {

bool tek_isf_signature(std::string_view head);

bool open_tek_isf(std::string_view content, const std::string& path, Capture* out,
                  std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_TEK_ISF_H_
