// Reading traces from ngspice and LTspice raw files (see raw_header.h for the layout):
// choosing the plot, checking that it is a real transient analysis, and taking the wanted
// traces' values from the binary or text values, split into steps for a stepped run.
#ifndef RERO_FORMATS_RAW_READER_H_
#define RERO_FORMATS_RAW_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "formats/raw_header.h"

namespace rerorev {

// Every plot's header parsed, and the plot to read chosen (by options.raw_plot, else the
// first transient one) and checked to be a transient analysis of real values. `warnings`
// receives a choice that is plausible but odd (none is now: several transient plots are a
// sweep, raw_sweep_plots).
// `bytes` may be the beginning of a file of `file_size` bytes (parse_raw_headers).
bool open_raw_plot(std::string_view bytes, const std::string& name, RawDialect dialect,
                   const ReadOptions& options, std::vector<RawPlot>* plots, std::size_t* index,
                   std::vector<std::string>* warnings, std::string* error,
                   std::uint64_t file_size = 0);

// Without options.raw_plot, a file's transient plots when it holds several with the same
// traces (a loop that appends one plot per point): the steps of a sweep, in order; else
// empty. False with a message when the transient plots hold other traces.
bool raw_sweep_plots(const std::vector<RawPlot>& plots, const ReadOptions& options,
                     const std::string& name, std::vector<std::size_t>* sweep, std::string* error);

// The values of the traces `wanted` of every plot of a sweep, one ColumnData per plot with
// its step from 1.
bool read_raw_sweep(std::string_view bytes, const std::string& name, RawDialect dialect,
                    const std::vector<RawPlot>& plots, const std::vector<std::size_t>& sweep,
                    const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
                    std::string* error);

// The chosen plot's traces (with their units) and the file's plots as --list-columns shows them
// (steps 0).
void describe_raw_plot(const std::vector<RawPlot>& plots, std::size_t index, RawDialect dialect,
                       ColumnList* out);

// The steps of a stepped plot (its time trace is decoded for them); 0 for any other.
bool count_raw_steps(std::string_view bytes, const std::string& name, RawDialect dialect,
                     const RawPlot& plot, int* steps, std::string* error);

// The results a sweep of appended plots gives: one a plot, or one a step of a stepped one.
bool count_raw_sweep_steps(std::string_view bytes, const std::string& name, RawDialect dialect,
                           const std::vector<RawPlot>& plots, const std::vector<std::size_t>& sweep,
                           int* steps, std::string* error);

// The values of the traces `wanted` of a plot open_raw_plot gave.
bool read_raw_plot(std::string_view bytes, const std::string& name, RawDialect dialect,
                   const RawPlot& plot, const std::vector<std::size_t>& wanted,
                   std::vector<ColumnData>* out, std::string* error);

// open_raw_plot, then describe_raw_plot and count_raw_steps, or read_raw_plot.
bool list_raw_columns(std::string_view bytes, const std::string& name, RawDialect dialect,
                      const ReadOptions& options, ColumnList* out, std::string* error);

bool read_raw_columns(std::string_view bytes, const std::string& name, RawDialect dialect,
                      const ReadOptions& options, const std::vector<std::size_t>& wanted,
                      std::vector<ColumnData>* out, std::vector<std::string>* warnings,
                      std::string* error);

}  // namespace rerorev

#endif  // RERO_FORMATS_RAW_READER_H_
