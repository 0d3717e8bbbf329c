// The binary waveform container of Keysight/Agilent oscilloscopes (cookie "AG") and of
// newer Rigol ones (cookie "RG"), as their user guides lay it out ("binary data format"):
//
//   file header      "AG" or "RG", two version digits, the file's size, the waveforms
//   waveform header  (one per waveform: a channel, or one segment of a channel) its size,
//                    type, buffers, points, x increment and origin, x and y units, the
//                    instrument's frame "MODEL:SERIAL", the channel's label, time tag and
//                    segment index
//   data header      (one per buffer) its size, buffer type, bytes per point, buffer size
//   samples          32-bit float volts (or amperes), or 8-bit 0/1 of a digital channel
//
// All little-endian. The file's size is a 32-bit field, except in Rigol's DHO files
// ("RG" with a 64-bit file size and 64-bit buffer sizes, told by the high half of the size
// being zero where the older layout holds the number of waveforms).
//
// Every buffer becomes a column named by its channel's label ("1", "CH1"; a peak-detect
// capture's maximum and minimum buffers "CH1 max", "CH1 min"); a channel saved in several
// segments (segmented memory) gives one step a segment. The channels of one file share
// one time base: their points, increments and origins must agree.
//
// The time of a sample is the x origin plus its index times the increment, the origin
// being, as the guides say, the time of the first point from the trigger. DHO files store
// the screen's left edge as a positive number there: their first point lies that long
// before the trigger (a DHO824 capture with its rising trigger edge at the screen's centre
// shows it).
#ifndef RERO_FORMATS_KEYSIGHT_BIN_H_
#define RERO_FORMATS_KEYSIGHT_BIN_H_

#include <string>
#include <string_view>

#include "formats/scope_capture.h"

namespace rerorev {

// "AG" or "RG", two version digits, and a NUL among the sizes that follow (text has none).
bool keysight_bin_signature(std::string_view head);

// The capture in `content`: false with one line naming `path` and the field that is wrong.
bool open_keysight_bin(std::string_view content, const std::string& path, Capture* out,
                       std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_KEYSIGHT_BIN_H_
