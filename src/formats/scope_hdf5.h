// Captures saved as HDF5 files (.h5), read through the HDF5 library from the file's bytes
// in memory (mapped, never copied), in the layout Keysight's Infiniium oscilloscopes
// document ("HDF5 schema"):
//
//   /Waveforms                 a group, one subgroup a waveform
//     /Channel 1               attributes NumPoints, XInc, XOrg, YInc, YOrg, XUnits, YUnits
//       Channel 1Data          the samples: floats in the y unit, or integer levels, each
//                              YOrg + level * YInc
//
// Every waveform group becomes a column named as the group is ("Channel 1", "Memory 2"),
// its unit from YUnits (V, or A for a current probe); the time of sample i is
// XOrg + i * XInc, in XUnits. The waveforms of one file share their time base.
//
// The library is optional at build time (RERO_HAVE_HDF5): without it an HDF5 file is still
// recognised by its signature, and refused with a message saying that this build lacks it.
// The library's part of the read (opening the image, walking the groups, reading the
// attributes and the samples) runs in a child process (isolated_call.h): a damaged file on
// which the library crashes or hangs is that file's error ("the HDF5 library failed on this
// file (signal 11)"), never the end of the caller. The samples come back a chunk at a time
// into the caller's doubles. Where no child process can be had the library is called here,
// one call at a time (it is not safe to call from two threads at once).
#ifndef RERO_FORMATS_SCOPE_HDF5_H_
#define RERO_FORMATS_SCOPE_HDF5_H_

#include <string>
#include <string_view>

#include "formats/scope_capture.h"

namespace rerorev {

// The HDF5 signature at the start of the file or of a user block (512, 1024, 2048 ... bytes).
bool hdf5_signature(std::string_view head);

// The capture in `content`: false with one line naming `path` and the group, attribute or
// data set that is wrong. The capture's decode function reads through the library from
// `content`, which must outlive it.
bool open_hdf5_capture(std::string_view content, const std::string& path, Capture* out,
                       std::string* error);

// Whether this build reads HDF5 files.
bool hdf5_available() noexcept;

}  // namespace rerorev

#endif  // RERO_FORMATS_SCOPE_HDF5_H_
