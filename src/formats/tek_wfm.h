// Tektronix .wfm files, versions WFM#001, WFM#002 and WFM#003, in either byte order: a
// byte-order word (0x0F0F as the instrument wrote it), the version, the static file
// information, the waveform header with its explicit (vertical) and implicit (time)
// dimensions, and the curve buffer, whose records carry precharge and postcharge points
// around the data. A FastFrame file holds several frames, each with its own trigger
// offset: each frame is a segment.
//
//   value   = code * explicit scale + explicit offset
//   time(i) = implicit offset + (i + trigger offset within the sample) * implicit scale
#ifndef RERO_FORMATS_TEK_WFM_H_
#define RERO_FORMATS_TEK_WFM_H_

#include <string>
#include <string_view>

#include "formats/scope_capture.h"

namespace rerorev {

bool tek_wfm_signature(std::string_view head);

bool open_tek_wfm(std::string_view content, const std::string& path, Capture* out,
                  std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_TEK_WFM_H_
