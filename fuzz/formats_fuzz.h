// What the waveform-file fuzz targets share: arbitrary bytes read by one reader, with the
// properties every outcome must have. Byte 0 chooses the options:
//   bits 0-1: the plot asked for: none, "2", "AC Analysis", "transient analysis";
//   bit 2:    the decimal comma forced;
//   bits 3-5: 1 to 8 traces wanted (repeats among them when the file has fewer).
// The rest is the file's content, read from the fuzzer's own buffer (exactly its size, so
// the sanitizer sees any read past the end). A target may check every error message
// further (`check_error`).
#ifndef RERO_FUZZ_FORMATS_FUZZ_H_
#define RERO_FUZZ_FORMATS_FUZZ_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "fuzz_support.h"

namespace fuzz {

inline void require_message(const std::string& error) {
  require(error.rfind("fuzz.dat", 0) == 0, "a message that does not begin with the file", error);
  require(error.find('\n') == std::string::npos, "a message over several lines", error);
}

inline void check_reader(const std::uint8_t* data, std::size_t size, rerorev::InputFormat format,
                         const std::function<void(const std::string&)>& check_error = {}) {
  if (size == 0) return;
  static const char* const kPlots[] = {"", "2", "AC Analysis", "transient analysis"};
  rerorev::ReadOptions options;
  options.format = format;
  options.raw_plot = kPlots[data[0] & 3];
  options.force_decimal_comma = (data[0] & 4) != 0;
  const std::size_t traces = 1 + ((data[0] >> 3) & 7);
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);

  rerorev::ColumnList list;
  std::string error;
  if (!rerorev::list_columns_in(content, "fuzz.dat", options, &list, &error)) {
    require_message(error);
    if (check_error) check_error(error);
    return;
  }
  require(list.format == format, "listed as another format");
  require(!list.names.empty(), "a file listed without traces");
  require(list.plots.empty() || list.plot < list.plots.size(), "the plot listed is not there");

  std::vector<std::size_t> wanted;
  for (std::size_t k = 0; k < traces; ++k) wanted.push_back((k * 5 + 1) % list.names.size());
  std::vector<rerorev::ColumnData> out;
  std::vector<std::string> warnings;
  error.clear();
  if (!rerorev::read_columns_in(content, "fuzz.dat", options, wanted, &out, &warnings, &error)) {
    require_message(error);
    if (check_error) check_error(error);
    return;
  }
  for (const std::string& warning : warnings) require_message(warning);
  require(!out.empty(), "a read without a result");
  const bool stepped = out[0].step != 0;
  require(!stepped || list.steps == static_cast<int>(out.size()), "steps listed and read differ");
  for (std::size_t s = 0; s < out.size(); ++s) {
    require(out[s].step == (stepped ? static_cast<int>(s + 1) : 0), "steps out of order");
    require(out[s].columns.size() == wanted.size(), "a column per wanted trace");
    for (const std::vector<double>& column : out[s].columns) {
      require(column.size() == out[s].columns[0].size(), "columns of different lengths");
    }
  }
}

}  // namespace fuzz

#endif  // RERO_FUZZ_FORMATS_FUZZ_H_
