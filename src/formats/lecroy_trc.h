// Teledyne LeCroy .trc files: the WAVEDESC descriptor of template LECROY_2_3 (after the
// "#9<length>" prefix of a block read from the instrument, or at the file's start), then
// the user text, the trigger time array of a sequence acquisition, the RIS time array,
// and the samples: 8-bit or 16-bit signed codes in the byte order COMM_ORDER gives. A
// sequence acquisition's segments are the capture's segments, each timed from its own
// trigger.
//
//   value   = VERTICAL_GAIN * code - VERTICAL_OFFSET
//   time(i) = HORIZ_OFFSET (a segment's trigger offset) + i * HORIZ_INTERVAL
#ifndef RERO_FORMATS_LECROY_TRC_H_
#define RERO_FORMATS_LECROY_TRC_H_

#include <string>
#include <string_view>

#include "formats/scope_capture.h"

namespace rerorev {

bool lecroy_trc_signature(std::string_view head);

bool open_lecroy_trc(std::string_view content, const std::string& path, Capture* out,
                     std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_LECROY_TRC_H_
