// Waveforms exported by Rohde & Schwarz RTO, RTE and RTP oscilloscopes in BIN format, as
// their user manuals describe them: two files, `<name>.bin`, XML metadata (a Database of
// Prop elements, each a Name and a Value), and `<name>.Wfm.bin` beside it, the samples.
//
// The samples file starts with two 32-bit words, the second the number of values it holds
// (SignalHardwareRecordLength); then the values: 32-bit floats in the header's unit
// (SignalFormat FLOAT), or the ADC's raw 8- or 16-bit codes (INT8, INT16), whose physical
// value is
//   code * VerticalScale * VerticalDivisionCount / NofQuantisationLevels
//        + VerticalOffset - VerticalScale * VerticalPosition.
// ByteOrder applies to 16-bit codes alone: floats are little-endian whatever it says (an
// RTP file that says MSB_FIRST holds little-endian floats, as the scope's own CSV of it
// shows). The file holds LeadingSettlingSamples before the SignalRecordLength samples of
// the waveform (and some after it); the first of those is at XStart, one every
// SignalResolution (else Resolution) seconds.
//
// One channel, one acquisition a file (several files of one acquisition: --join). Envelope
// waveforms (two values a sample), interleaved x/y values and multi-channel exports are
// refused with what the header says.
#ifndef RERO_FORMATS_RS_BIN_H_
#define RERO_FORMATS_RS_BIN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/scope_capture.h"

namespace rerorev {

// An XML declaration, a Database, and an R&S waveform's attribute group or signal format.
bool rs_bin_signature(std::string_view head);

// The capture of the metadata `content` read from `path`, with its samples from the
// `.Wfm.bin` beside it (opened here and mapped; a missing one is an error that names it).
bool open_rs_bin(std::string_view content, const std::string& path, Capture* out,
                 std::string* error);

// The samples file of a metadata file: "run.bin" gives "run.Wfm.bin".
std::string rs_samples_path(const std::string& path);

// The two steps of open_rs_bin on bytes in memory: the capture described by the metadata
// `xml` of `path` with its samples' runs in `samples` (the samples file's bytes, named
// `samples_path` in messages). The runs lie in `samples`; the capture's samples_file is
// left to the caller.
bool rs_capture(std::string_view xml, const std::string& path, std::string_view samples,
                const std::string& samples_path, Capture* out, std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_RS_BIN_H_
