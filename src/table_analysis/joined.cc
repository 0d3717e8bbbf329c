/*
 * Joins channels from one or more files into one set of waveforms on the first file's time column,
 * then runs the usual analysis on it. Each input is read into a Source, which holds its time
 * columns, and into Channels that point at them, so the sources must stay in place while the
 * channels are used. The column choices are then resolved against one list, the time first and
 * each file's channels after it in input order. Just the chosen channels are resampled. The first
 * failure stops the work and is returned in the result's error.
 */
#include "table_analysis/joined.h"

#include <algorithm>
#include <charconv>

#include "model/resample.h"
#include "platform/processors.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

// The shortest text that reads back as the same double, whatever the locale: 0.0001 gives 1e-04.
std::string number_text(double value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

// The unit decides first; without a time unit, a name beginning with "time" in either case is
// enough, so "Time2" counts.
bool is_time(const std::string& name, const SignalUnit& unit) {
  if (unit.dimension == Dimension::kTime) return true;
  return name.size() >= 4 && equals_ignoring_case(std::string_view(name).substr(0, 4), "time");
}

// One channel as read: its values and the time column it was sampled on, both in base units.
struct Channel {
  std::string file;
  std::string name;
  SignalUnit unit;                    // as the file gives it (the values are now in base units)
  const std::vector<double>* time{};  // into Source::times
  std::vector<double> values;
};

// The two vectors run in parallel: time_names[t] is the heading of times[t].
struct Source {
  std::vector<std::vector<double>> times;  // each time column of the file, in seconds
  std::vector<std::string> time_names;
};

// The first row where `time` does not increase, or 0.
std::size_t first_stall(const std::vector<double>& time) {
  for (std::size_t k = 1; k < time.size(); ++k) {
    // Written as a negated comparison so that a NaN counts as a stall too. Rows count from 1: for
    // 0, 1, 1 the loop stops at k = 2 and gives 3. The smallest row it can report is 2, which
    // leaves 0 free to mean none.
    if (!(time[k] > time[k - 1])) return k + 1;
  }
  return 0;
}

// A file's channels, each with its own time column (the nearest time column to its left).
bool read_channels(TableInput* input, const AnalysisSettings& settings, Source* source,
                   std::vector<Channel>* channels, std::vector<std::string>* warnings,
                   std::string* error) {
  const std::string& path = input->path();
  if (!count_steps(input, error)) return false;
  ColumnList list = input->list();
  if (!input->empty_error().empty()) {  // nothing: no channel to join
    *error = input->empty_error();
    return false;
  }
  if (list.format == InputFormat::kText) {
    // A heading without rows reads as the console run's table too: said as what it is.
    std::vector<ColumnData> rows;
    std::vector<std::string> ignored;
    // If this trial read fails, whatever it left in *error is replaced by the message below.
    if (read_table(input, {0, 1, 2, 3, 4, 5, 6}, 1, &rows, &ignored, error) &&
        (rows.empty() || rows[0].columns.empty() || rows[0].columns[0].empty())) {
      *error = path + ": a heading and no rows: no channel to join";
      return false;
    }
    *error = path +
             ": a table in the console run's format: channels are joined from delimited text "
             "and raw files (--input-format delimited reads it as delimited text)";
    return false;
  }
  if (list.steps > 0) {
    *error = path + ": " + std::to_string(list.steps) +
             " steps in the file: channels are joined from one plot (--raw-plot picks one)";
    return false;
  }
  if (list.names.size() < 2) {
    *error = path + ": no channel beside the time";
    return false;
  }
  // Every column is asked for in file order, so data[0].columns[k] belongs to list.names[k].
  std::vector<std::size_t> wanted(list.names.size());
  for (std::size_t k = 0; k < wanted.size(); ++k) wanted[k] = k;
  std::vector<ColumnData> data;
  const int threads = settings.threads > 0 ? settings.threads : available_processors();
  if (!read_table(input, wanted, threads, &data, warnings, error)) return false;
  if (data.size() != 1) {
    *error = path + ": channels are joined from one plot or step";
    return false;
  }
  // There may be fewer units than names; the padding gives the rest a default unit and keeps
  // list.units[k] in range.
  list.units.resize(list.names.size());
  const bool per_channel = has_channel_times(list);
  source->times.reserve(list.names.size());  // the channels point into it
  for (std::size_t k = 0; k < list.names.size(); ++k) {
    std::vector<double>& values = data[0].columns[k];
    const SignalUnit& unit = list.units[k];
    // The first column is the time whatever its heading. Later ones count as times only when the
    // file has a time per channel; otherwise a column named like a time is an ordinary channel.
    const bool time = k == 0 || (per_channel && is_time(list.names[k], unit));
    // The exponent from the settings replaces the file's for time columns alone; channels keep
    // their own unit's.
    const int exponent = time && settings.time_exponent ? *settings.time_exponent : unit.exponent;
    for (double& v : values) v = to_base_unit(v, exponent);
    if (time) {
      if (const std::size_t stall = first_stall(values); stall > 0) {
        *error = path + ": the time column " + std::to_string(k + 1) + " '" + list.names[k] +
                 "' does not increase at row " + std::to_string(stall) +
                 ": its channels cannot be resampled";
        return false;
      }
      source->times.push_back(std::move(values));
      source->time_names.push_back(list.names[k]);
      continue;
    }
    Channel c;
    c.file = path;
    c.name = list.names[k];
    c.unit = unit;
    c.values = std::move(values);
    c.time = &source->times.back();  // reserved above: it stays where it is
    channels->push_back(std::move(c));
  }
  for (std::size_t t = 1; t < source->times.size(); ++t) {
    if (source->times[t] != source->times[0]) {
      warnings->push_back(path + ": the time column '" + source->time_names[t] +
                          "' is not the same as '" + source->time_names[0] +
                          "': its channels are resampled onto the first one");
    }
  }
  return true;
}

// `values` sampled at `time` (ascending), by a straight line between the two samples
// around each instant of `onto`; the end samples' values outside them.
std::vector<double> resample_onto(const std::vector<double>& time,
                                  const std::vector<double>& values,
                                  const std::vector<double>& onto) {
  // Files of one acquisition share its time base exactly: their samples are taken as they are.
  if (&time == &onto || time == onto) return values;
  std::vector<double> out;
  out.reserve(onto.size());
  for (const double x : onto) {
    // Instants at or outside the ends are settled here and just below, so the search that follows
    // has a sample on both sides of x.
    if (!(x > time.front())) {
      out.push_back(values.front());
      continue;
    }
    if (!(x < time.back())) {
      out.push_back(values.back());
      continue;
    }
    // The first sample later than x. For times 0, 1, 2 and x = 1.5, j is 2 and k is 1; for x = 1
    // they are the same, and sample 1 is taken without interpolation.
    const std::size_t j =
        static_cast<std::size_t>(std::upper_bound(time.begin(), time.end(), x) - time.begin());
    const std::size_t k = j - 1;
    if (time[k] == x) {
      out.push_back(values[k]);
      continue;
    }
    out.push_back(resample(values, k, step_fraction(time, k, x)));
  }
  return out;
}

}  // namespace

// True when the first column is a time and at least one more is: "Time, A, Time, B" counts two,
// "Time, A" just one. The units may be shorter than the names here.
bool has_channel_times(const ColumnList& list) {
  std::size_t times = 0;
  for (std::size_t k = 0; k < list.names.size(); ++k) {
    const SignalUnit unit = k < list.units.size() ? list.units[k] : SignalUnit{};
    if (!is_time(list.names[k], unit)) {
      if (k == 0) return false;
      continue;
    }
    ++times;
  }
  return times >= 2;
}

TableResult analyse_joined(const std::vector<std::string>& paths,
                           const AnalysisSettings& settings) {
  // Sized once, so the pointers collected in `open` stay valid until the analysis returns.
  std::vector<TableInput> inputs(paths.size());
  std::vector<TableInput*> open;
  for (std::size_t f = 0; f < paths.size(); ++f) {
    std::string error;
    if (!open_table(paths[f], settings.read, &inputs[f], &error)) {
      TableResult r;
      for (const std::string& path : paths) r.table += (r.table.empty() ? "" : "+") + path;
      r.error = error;
      return r;
    }
    open.push_back(&inputs[f]);
  }
  return analyse_joined(open, settings);
}

// Needs at least one input, since the first one's time column is the base for all.
TableResult analyse_joined(const std::vector<TableInput*>& inputs,
                           const AnalysisSettings& settings) {
  TableResult r;
  for (const TableInput* input : inputs) {
    r.table += (r.table.empty() ? "" : "+") + input->path();
  }
  std::vector<Source> sources(inputs.size());
  std::vector<Channel> channels;
  for (std::size_t f = 0; f < inputs.size(); ++f) {
    if (!read_channels(inputs[f], settings, &sources[f], &channels, &r.warnings, &r.error)) {
      return r;
    }
  }
  const std::vector<double>& time = sources[0].times[0];
  // Column 1 is the time, then every channel in order; names by FILE:NAME or NAME.
  std::vector<std::string> names = {sources[0].time_names[0]};
  for (const Channel& c : channels) names.push_back(c.name);
  // A copy, because choices given as FILE:NAME are turned into column numbers here before the
  // general name lookup.
  std::vector<ColumnChoice> choices = settings.columns;
  for (ColumnChoice& choice : choices) {
    if (choice.number != 0) continue;
    std::vector<std::size_t> found;
    for (std::size_t k = 0; k < channels.size(); ++k) {
      if (equals_ignoring_case(channels[k].file + ":" + channels[k].name, choice.name)) {
        found.push_back(k);
      }
    }
    // No FILE:NAME matched, so the choice may be a bare name. It is refused when channels of
    // different files answer to it, with or without the unit in their heading; repeats within one
    // file are left to resolve_columns.
    if (found.empty()) {
      std::vector<std::string> files;
      for (std::size_t k = 0; k < channels.size(); ++k) {
        std::string base;
        const std::string& n = channels[k].name;
        if (!equals_ignoring_case(n, choice.name) &&
            !(unit_in_name(n, &base) && equals_ignoring_case(base, choice.name))) {
          continue;
        }
        if (std::find(files.begin(), files.end(), channels[k].file) == files.end()) {
          files.push_back(channels[k].file);
        }
      }
      if (files.size() > 1) {
        std::string which;
        for (std::size_t k = 0; k < files.size(); ++k) {
          which += (k == 0                  ? ""
                    : k + 1 == files.size() ? " or "
                                            : ", ") +
                   files[k] + ":" + choice.name;
        }
        r.error = r.table + ": '" + choice.name + "' for " + kQuantityKeys[choice.quantity] +
                  " is a channel of several files: name it as " + which;
        return r;
      }
      continue;  // resolved by name below
    }
    // Columns count from 1 and the time is column 1, so channel 0 is column 2 and channel 3 is
    // column 5.
    choice.number = static_cast<int>(found[0]) + 2;
  }
  if (!resolve_columns(choices, settings.defaults, names, r.table, &r.columns, &r.error)) return r;
  // Column 0 means none: the loop below skips this quantity.
  if (settings.bus) r.columns[2] = 0;
  if (r.columns[0] != 1) {
    r.error = r.table + ": the time of joined channels is the first file's (time=1)";
    return r;
  }
  const double from = settings.from.value_or(time.front());
  const double to = settings.to.value_or(time.back());
  // Copied, not moved: the resampling below still reads `time`, and the first file's channels
  // point at it.
  r.waveforms.time = time;
  r.column_names[0] = names[0];
  r.column_units[0] = SignalUnit{Dimension::kTime, 0, "s", {}};
  for (std::size_t q = 1; q < static_cast<std::size_t>(kAllQuantities); ++q) {
    const int column = r.columns[q];
    if (column == 0) continue;
    // Checked before the number is used as an index into channels.
    if (static_cast<std::size_t>(column) > names.size()) {
      r.error = r.table + ": column " + std::to_string(column) + " for " + kQuantityKeys[q] +
                " lies past the " + std::to_string(names.size()) + " joined columns";
      return r;
    }
    if (column == 1) {
      r.error = r.table + ": column 1 for " + kQuantityKeys[q] + " is the time";
      return r;
    }
    const Channel& c = channels[static_cast<std::size_t>(column) - 2];
    // resample_onto holds the end values outside a channel's own time, so a channel must span the
    // whole window or flat, invented samples would be analysed. A channel from 0.2 to 0.8 ms
    // passes for a window of 0.3 to 0.7 ms, but not for one starting at 0.
    if (c.time->front() > from || c.time->back() < to) {
      r.error = c.file + ": '" + c.name + "' runs from " + number_text(c.time->front()) + " s to " +
                number_text(c.time->back()) + " s and does not cover the window from " +
                number_text(from) + " s to " + number_text(to) + " s";
      return r;
    }
    samples_of(r.waveforms, q) = resample_onto(*c.time, c.values, time);
    r.column_names[q] = c.name;
    r.column_units[q] = c.unit;
    // The values were already scaled to base units when read; keeping the file's exponent would
    // misstate them.
    r.column_units[q].exponent = 0;
  }
  analyse_read_columns(settings, true, &r);
  return r;
}

}  // namespace rerorev
