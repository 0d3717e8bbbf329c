// Reading traces from ngspice and LTspice raw files (see raw_header.h for the layout):
// choosing the plot, checking that it is a real transient analysis, and taking the wanted
// traces' values from the binary or text values, split into steps for a stepped run.
#ifndef RERO_FORMATS_RAW_READER_H_
#define RERO_FORMATS_RAW_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "formats/raw_header.h"

namespace rerorev {

bool list_raw_traces(std::string_view bytes, const std::string& name, RawDialect dialect,
                     const ReadOptions& options, TraceList* out, std::string* error);

bool read_raw_traces(std::string_view bytes, const std::string& name, RawDialect dialect,
                     const ReadOptions& options, const std::vector<std::size_t>& wanted,
                     std::vector<TraceData>* out, std::vector<std::string>* warnings,
                     std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_RAW_READER_H_
