// Channels from separate time columns made one table: the files of --join (instruments
// save one file per channel), or one file with a time column per channel
// (`TIME1,CH1,TIME2,CH2`). Every channel is resampled by a straight line onto the first
// time column (a channel whose time column is the same, sample for sample, as captures of
// one acquisition share, is taken as it is); the channels keep their headings' names, and
// `FILE:NAME` tells apart a name that several files hold.
#ifndef RERO_TABLE_ANALYSIS_JOINED_H_
#define RERO_TABLE_ANALYSIS_JOINED_H_

#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/table_input.h"
#include "table_analysis/analyse.h"

namespace rerorev {

// Whether a file's traces have a time column per channel: the first and at least one
// other trace are times (a time unit, or a name that begins with "time").
bool has_channel_times(const ColumnList& list);

// The files as one table: one result, named after the files joined by '+'. A file that
// does not cover the window, a name held by several files and named without its file, a
// time column that does not increase and a file of several steps are each an error.
TableResult analyse_joined(const std::vector<std::string>& paths, const AnalysisSettings& settings);

// The same on tables already open (each is read once, here).
TableResult analyse_joined(const std::vector<TableInput*>& inputs,
                           const AnalysisSettings& settings);

}  // namespace rerorev

#endif  // RERO_TABLE_ANALYSIS_JOINED_H_
