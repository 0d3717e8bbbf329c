// Captures from oscilloscopes' binary files, handed to the analysis like any table.
//
// A family's reader (one file each: tek_wfm.cc, lecroy_trc.cc, ...) parses the header of
// a file in memory and describes the capture: its channels, each with the instrument's
// name and unit (V, or A for a current probe) and, for every segment, where its samples
// lie in the file and how a sample's code becomes a physical value; and the time base
// the channels share. The reader never converts a sample: read_capture does, in one pass
// over the mapped bytes, after check_capture has proved that every sample it will touch
// lies inside the file. A family whose samples cannot be described so (a library decodes
// them) gives a `decode` function instead.
//
// As a table: trace 0 is the time, synthesised from the time base (seconds), then one
// trace per channel. A capture of several segments (a FastFrame, a sequence acquisition)
// is a stepped table: one ColumnData per segment, steps from 1.
//
// Adding a family: a reader file with its signature and its open function, one row in
// the family table (scope_families.cc), and an InputFormat value (formats.h).
#ifndef RERO_FORMATS_SCOPE_CAPTURE_H_
#define RERO_FORMATS_SCOPE_CAPTURE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "formats/signal_unit.h"
#include "platform/mapped_file.h"

namespace rerorev {

// How one sample is stored.
enum class SampleCode : std::uint8_t {
  kInt8,
  kUInt8,
  kInt16,
  kUInt16,
  kInt32,
  kUInt32,
  kFloat32,
  kFloat64,
};

// Its width in bytes.
std::size_t sample_width(SampleCode code) noexcept;

// One channel's samples of one segment, as they lie in the file: Capture::samples codes,
// each `value = code * gain + offset` (the reader folds the instrument's vertical offset,
// its sign and the probe factor into these two, computed in double from the header's
// fields).
struct SampleRun {
  std::uint64_t at = 0;      // the byte offset of the first sample in the file
  std::uint64_t stride = 0;  // bytes from one sample to the next; 0: sample_width(code)
  SampleCode code = SampleCode::kInt16;
  bool big_endian = false;
  double gain = 1;
  double offset = 0;
};

struct CaptureChannel {
  std::string name;                 // as the instrument gives it: "CH1", "C1", "Channel 1"
  SignalUnit unit;                  // V or A as the header says; unknown when it says neither
  std::vector<SampleRun> segments;  // one per segment (Capture::segment_x0)
};

struct Capture {
  std::string family;   // "Tektronix .wfm", for messages
  std::string version;  // as the file gives it ("WFM#003", "LECROY_2_3"); may be empty
  std::vector<CaptureChannel> channels;
  std::uint64_t samples = 0;  // per channel and segment
  // The time of sample i of segment s: segment_x0[s] + (i + shift) * increment, in
  // seconds from the trigger. `shift` is the fraction of a sample between the first
  // sample and the time origin (a trigger that falls between two samples); a family whose
  // segments each have their own gives segment_shift instead.
  double increment = 0;
  double shift = 0;
  std::vector<double> segment_x0;     // one per segment; its size is the number of segments
  std::vector<double> segment_shift;  // empty, or one per segment in place of `shift`
  // A family whose samples lie in a file of their own beside the one read (an R&S
  // .Wfm.bin): that file, mapped and kept open by the capture; the runs' offsets are then
  // in its bytes, not the content's.
  std::shared_ptr<const MappedFile> samples_file;
  // A family whose samples a library decodes: fills `out` (Capture::samples doubles) with
  // the physical values of one channel's segment; false with a message naming the file.
  std::function<bool(std::size_t channel, std::size_t segment, double* out, std::string* error)>
      decode;
};

// One family of capture files: how it is recognised, and its reader.
struct CaptureFamily {
  InputFormat format;
  std::string_view name;   // the --input-format word: "tek-wfm"
  std::string_view title;  // the family in messages: "Tektronix .wfm"
  // Whether content beginning with `head` (the whole file, or its first kDetectBytes) is
  // of this family: its own signature, any version (an unsupported version is then the
  // reader's error, which names it).
  bool (*signature)(std::string_view head);
  // The capture in `content` (the whole file); false with one line that begins with
  // `path`: a field that is wrong, with its name and value, or a version not supported
  // with the versions that are.
  bool (*open)(std::string_view content, const std::string& path, Capture* out, std::string* error);
};

// Every family, in the order detection tries them.
const std::vector<CaptureFamily>& capture_families();
// The family of a format, or nullptr when the format is not a capture.
const CaptureFamily* capture_family(InputFormat format) noexcept;
// The first family whose signature `head` carries, or nullptr.
const CaptureFamily* capture_family_of(std::string_view head);

// The family's reader, then check_capture: false with one line naming the file.
bool open_capture(std::string_view content, const std::string& path, InputFormat format,
                  Capture* out, std::string* error);

// What every reader's capture must hold, whatever the family: at least one channel and
// one segment, a run per channel and segment (and a shift, when segment_shift is given), a finite
// non-zero increment and finite times, gains and offsets, sample counts whose bytes do not
// overflow, and every sample inside `content` (a read outside the file is impossible after this).
bool check_capture(const Capture& capture, std::string_view content, const std::string& path,
                   std::string* error);

// The capture as --list-columns shows it: "time" (s) and the channels, the steps (the
// segments of a capture of several) and CaptureShape.
void describe_capture(const Capture& capture, InputFormat format, ColumnList* out);

// The values of the traces `wanted` (0: the time, k: channel k), one ColumnData per segment
// (step 0 for a capture of one segment, else steps from 1).
bool read_capture(const Capture& capture, std::string_view content, const std::string& path,
                  const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
                  std::string* error);

// `count` samples of `run` from `content` as physical values into `out`; the run must lie
// inside `content` (check_capture).
void decode_samples(std::string_view content, const SampleRun& run, std::uint64_t count,
                    double* out) noexcept;

}  // namespace rerorev

#endif  // RERO_FORMATS_SCOPE_CAPTURE_H_
