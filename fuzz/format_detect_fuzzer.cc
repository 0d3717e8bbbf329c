// Arbitrary bytes as a waveform table: the console run's own reading of it (the heading
// record, then reads of seven reals until the end of the file, as the table loader does)
// against the format detection. The probe must agree with that reading exactly, and a
// table the console run reads must be detected as the console run's text format (a
// tab-separated table with decimal commas aside, which is meant for the delimited reader,
// as is a table of fewer than seven columns whose heading names every row's values, and a
// file whose lines end with a CR alone, which the analysis mode reads by those lines, and
// files judged by their first bytes: raw files, captures, binary data).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/fatal.h"
#include "formats/delimited.h"
#include "formats/formats.h"
#include "formats/scope_capture.h"
#include "formats/text_probe.h"
#include "fuzz_support.h"
#include "textio/file_units.h"
#include "textio/list_reader.h"

namespace {

constexpr int kUnit = 50;

// Whether the console run reads every row (a file without a heading record reads none).
bool console_reads(const std::string& path) {
  std::string diagnostic;
  rerorev::capture_diagnostics(&diagnostic);
  rerorev::units().close_all();
  rerorev::open_or_create(kUnit, path.data(), path.size());
  bool reads = true;
  try {
    if (rerorev::next_record(kUnit)) {
      double values[7];
      for (;;) {
        rerorev::ListReader reader(kUnit, true);
        if (reader.begin() == rerorev::ReadStatus::kEndOfFile) break;
        bool ended = false;
        for (double& value : values) {
          if (reader.transfer(value) == rerorev::ReadStatus::kEndOfFile) {
            ended = true;
            break;
          }
        }
        if (ended) break;
        reader.finish();
      }
    }
  } catch (const rerorev::RunFailure& failure) {
    fuzz::require(failure.number == 59 || failure.number == 64, "a row read ended otherwise",
                  std::string(rerorev::last_diagnostic()));
    reads = false;
  }
  rerorev::close_unit(kUnit);
  rerorev::capture_diagnostics(nullptr);
  return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= rerorev::kDetectBytes) return 0;  // the whole content is the head
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  static const std::string path = (fuzz::scratch_root() / "table.txt").string();
  fuzz::write_file(path, content);

  const bool reads = console_reads(path);
  const rerorev::TableProbe probe = rerorev::probe_console_table(content, false);
  fuzz::require(probe.reads == reads, reads ? "the probe fails a table the console run reads"
                                            : "the probe reads a table the console run fails");
  const rerorev::InputFormat format = rerorev::detect_format(content);
  if (reads && format != rerorev::InputFormat::kText) {
    rerorev::DelimitedLayout layout;
    const bool delimited = format == rerorev::InputFormat::kDelimited &&
                           rerorev::delimited_head_reads(content, false, &layout);
    const bool decimal_comma = delimited && layout.separator == '\t' && layout.decimal_comma_seen;
    // A few traces under a heading that names each: an export, not seven-value records.
    const bool narrow =
        delimited && layout.heading_line != 0 && layout.rows_agree && layout.names.size() < 7;
    // Raw files, UTF-16 text and oscilloscopes' captures are judged by their first bytes,
    // before any table rule; so is binary data, which the console run may take for a
    // heading with no rows after it.
    const bool raw = format == rerorev::InputFormat::kNgspiceRaw ||
                     format == rerorev::InputFormat::kLtspiceRaw ||
                     format == rerorev::InputFormat::kBinary ||
                     rerorev::capture_family(format) != nullptr;
    // A file whose first line ends with a CR alone has its lines cut at CRs by the analysis
    // mode's readers, unlike the console run's records: it is judged by those lines.
    const std::size_t first_end = content.find_first_of("\r\n");
    const bool cr_lines = first_end != std::string_view::npos && content[first_end] == '\r' &&
                          first_end + 1 < content.size() && content[first_end + 1] != '\n';
    fuzz::require(decimal_comma || narrow || raw || cr_lines,
                  "a table the console run reads is not detected as text");
  }
  return 0;
}
