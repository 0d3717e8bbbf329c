/*
 * Turns the plots of a raw file held in memory into columns of doubles. A caller lists or reads:
 * both ways parse the headers, settle on one plot or on a sweep of like plots, and then decode.
 * Decoding reads each needed trace once, from strided binary values or from text tokens, and only
 * then cuts the columns where time falls back. Step counts come from the same decoding, so they
 * agree with what a read returns. Failures return false with a message that starts with the file's
 * name, except that running out of memory while reading binary values throws std::bad_alloc.
 */
#include "formats/raw_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <system_error>
#include <thread>

#include "formats/real_field.h"
#include "formats/shown_text.h"
#include "platform/mapped_file.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

// Goes by the type of variable 0, the plot's scale, not by the plot's name. The plot must have at
// least one variable.
bool is_transient(const RawPlot& plot) {
  return !plot.complex && equals_ignoring_case(plot.variables[0].type, "time");
}

// Numbers the plots from 1, the same numbers select_plot accepts, so a user can copy one from the
// message: "1 'a', 2 'b'".
std::string plot_list(const std::vector<RawPlot>& plots) {
  std::string list;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    if (i > 0) list += ", ";
    list += std::to_string(i + 1) + " '" + plots[i].plotname + "'";
  }
  return list;
}

// The plot `options` names (by Plotname or number), or the first transient one (the
// others are then read as the steps of a sweep).
bool select_plot(const std::vector<RawPlot>& plots, const ReadOptions& options,
                 const std::string& name, std::size_t* index, std::string* error) {
  const std::string& wanted = options.raw_plot;
  if (!wanted.empty()) {
    // Text that is a number as a whole is only ever taken as a plot number, so "2" picks index 1
    // and "0" fails. Text such as "2nd", or digits too many for size_t, is compared with the plot
    // names instead, and the first match wins.
    std::size_t number = 0;
    const auto [end, ec] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
    if (ec == std::errc() && end == wanted.data() + wanted.size()) {
      if (number >= 1 && number <= plots.size()) {
        *index = number - 1;
        return true;
      }
    } else {
      for (std::size_t i = 0; i < plots.size(); ++i) {
        if (equals_ignoring_case(plots[i].plotname, wanted)) {
          *index = i;
          return true;
        }
      }
    }
    *error = name + ": no plot '" + wanted + "' in the file; its plots: " + plot_list(plots);
    return false;
  }
  std::size_t transient = 0;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    if (!is_transient(plots[i])) continue;
    // Only the first transient plot sets the index; the count goes on just to tell none from some.
    if (transient++ == 0) *index = i;
  }
  if (transient == 0) {
    // The sole plot is not transient here, so check_plot will still refuse it, but with a message
    // about its complex values or its scale instead of a list of one plot.
    if (plots.size() == 1) {
      *index = 0;  // its own check names what it holds
      return true;
    }
    *error = name + ": no transient plot in the file; its plots: " + plot_list(plots);
    return false;
  }
  return true;
}

// Needed even after select_plot, because a plot picked by name or number has not been tested for
// being transient. Complex values are tested first, so a complex plot gets that message whatever
// its scale is.
bool check_plot(const RawPlot& plot, const std::string& name, std::string* error) {
  if (plot.complex) {
    *error = name + ": plot '" + plot.plotname +
             "' holds complex values: only a transient analysis (real values) can be read";
    return false;
  }
  if (!equals_ignoring_case(plot.variables[0].type, "time")) {
    *error = name + ": plot '" + plot.plotname + "' is not a transient analysis: its scale is '" +
             plot.variables[0].name + "' (" + plot.variables[0].type + "), not time";
    return false;
  }
  return true;
}

// Copies the bytes with memcpy because a value may start at any address: after one 8-byte and one
// 4-byte value, the next begins at byte 12, which is not aligned for a double. A big-endian
// machine reverses the bytes first.
template <typename T>
T load_le(const char* p) noexcept {
  T value;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, p, sizeof value);
  } else {
    char swapped[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) swapped[i] = p[sizeof(T) - 1 - i];
    std::memcpy(&value, swapped, sizeof value);
  }
  return value;
}

// One trace's values in a binary plot as a sequence: value i is the little-endian T at
// `base + i * stride`, read as a double. Positions are counted, so no pointer past the
// values is ever formed.
template <typename T>
class StridedValues {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = double;
  using difference_type = std::ptrdiff_t;
  using pointer = const double*;
  using reference = double;

  StridedValues() = default;
  StridedValues(const char* base, std::size_t stride, std::size_t index)
      : base_(base), stride_(stride), index_(index) {}

  // Yields a value, not a reference, since no double exists in memory to refer to when T is a
  // float.
  double operator*() const noexcept {
    return static_cast<double>(load_le<T>(base_ + index_ * stride_));
  }
  StridedValues& operator++() noexcept {
    ++index_;
    return *this;
  }
  StridedValues operator++(int) noexcept {
    StridedValues before = *this;
    ++index_;
    return before;
  }
  // Compares positions only, so both iterators must come from the same base and stride, as the
  // pair in append_values does.
  bool operator==(const StridedValues& other) const noexcept { return index_ == other.index_; }

 private:
  const char* base_ = nullptr;
  std::size_t stride_ = 0;
  std::size_t index_ = 0;
};

// Points taken at a time: each trace's values of one chunk extend its column straight
// from the map (the column is never filled twice, as zeros first), and the chunk's bytes
// stay in the cache while every wanted trace takes its share.
constexpr std::size_t kChunk = 4096;

// The iterators are of the forward kind, so insert can count the range first and make room once
// instead of growing value by value.
template <typename T>
void append_values(const char* first, std::size_t stride, std::size_t count,
                   std::vector<double>& column) {
  const StridedValues<T> begin(first, stride, 0);
  const StridedValues<T> end(first, stride, count);
  column.insert(column.end(), begin, end);
}

// Large plots are read by several threads, each taking every few traces: filling fresh
// memory is bound by page clearing and memory latency, which threads share out.
constexpr std::size_t kValuesPerThread = std::size_t{1} << 22;
// A ceiling on the threads for one plot, the calling one included, however many cores there are.
constexpr unsigned kMostThreads = 4;

// Fills one column for each entry of `traces`, in that order. The plot's points and variables
// decide which bytes are read, so they must fit `bytes`; nothing is checked against its end here.
void read_binary(std::string_view bytes, const RawPlot& plot, RawDialect dialect,
                 const std::vector<std::size_t>& traces, std::vector<std::vector<double>>* out) {
  const std::size_t n = plot.variables.size();
  std::vector<std::size_t> offset(n);  // within a point, or where a trace's run begins
  std::size_t row = 0;
  for (std::size_t v = 0; v < n; ++v) {
    // With widths of 8, 4 and 4 bytes, the offsets within a point are 0, 8 and 12 and `row` ends
    // at 16. With fast access each trace is one unbroken run, so for 1000 points the runs begin at
    // 0, 8000 and 12000.
    offset[v] = plot.fast_access ? row * plot.points : row;
    row += raw_value_width(plot, dialect, v);
  }
  const char* const base = bytes.data() + plot.data_begin;
  // The outer vector gets its final size before a thread starts. After that each thread changes
  // only its own columns, so no lock is needed.
  out->assign(traces.size(), {});
  // Each thread notes in its own flag that memory ran out.
  auto read_some = [&](std::size_t first_trace, std::size_t step, std::uint8_t* failed) {
    // An exception that leaves a thread's function ends the program, so a failed allocation is
    // noted here and thrown again by the calling thread after the joins.
    try {
      // Room for all points is reserved before the first value is written. The appends below
      // therefore never move a column, and the memory handed to prefer_huge_pages is the memory
      // that gets filled.
      for (std::size_t k = first_trace; k < traces.size(); k += step) {
        (*out)[k].reserve(plot.points);
        prefer_huge_pages((*out)[k].data(), plot.points * sizeof(double));
      }
      // The last chunk is shorter: 10,000 points are taken as 4096, 4096 and 1808.
      for (std::size_t done = 0; done < plot.points; done += kChunk) {
        const std::size_t length = std::min(kChunk, plot.points - done);
        for (std::size_t k = first_trace; k < traces.size(); k += step) {
          const std::size_t width = raw_value_width(plot, dialect, traces[k]);
          // The distance between two values of one trace: its own width when the trace is stored
          // as a run, a whole point when the traces are interleaved.
          const std::size_t stride = plot.fast_access ? width : row;
          const char* const first = base + offset[traces[k]] + done * stride;
          if (width == 4) {
            append_values<float>(first, stride, length, (*out)[k]);
          } else {
            append_values<double>(first, stride, length, (*out)[k]);
          }
        }
      }
    } catch (const std::bad_alloc&) {
      *failed = 1;
    }
  };
  const std::size_t values = plot.points * traces.size();
  // One thread for each full kValuesPerThread (4,194,304) values and one more, within the other
  // limits: 3 traces of 2,000,000 points are 6,000,000 values, which gives 2 threads. A thread
  // without a trace would be idle, hence the limit by traces. hardware_concurrency may return 0
  // when it does not know, hence the maximum with 1.
  const auto threads = static_cast<std::size_t>(
      std::min<std::size_t>({traces.size(), values / kValuesPerThread + 1, kMostThreads,
                             std::max(1u, std::thread::hardware_concurrency())}));
  // Thread t takes traces t, t + threads, ...; what no helper could be started for, this
  // thread reads itself.
  std::vector<std::thread> helpers;
  // One byte for each thread, not std::vector<bool>, whose packed bits could not be written by
  // several threads at once.
  std::vector<std::uint8_t> failed(threads, 0);
  // The shares the calling thread reads; share 0 is its own from the start.
  std::vector<std::size_t> own{0};
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(read_some, t, threads, &failed[t]);
    } catch (const std::system_error&) {
      own.push_back(t);
    }
  }
  for (std::size_t t : own) read_some(t, threads, &failed[t]);
  // The helpers use this function's locals by reference and write the flags, so all must have
  // ended before the flags are read or the function returns.
  for (std::thread& helper : helpers) helper.join();
  for (std::uint8_t f : failed) {
    if (f != 0) throw std::bad_alloc();
  }
}

// Text values: per point its number, then one value per trace, all separated by blanks
// and line ends.
class TextValues {
 public:
  TextValues(std::string_view text, std::size_t first_line, const std::string& name)
      : text_(text), line_(first_line), name_(name) {}

  bool read(const RawPlot& plot, const std::vector<std::size_t>& traces,
            std::vector<std::vector<double>>* out, std::string* error) {
    const std::size_t n = plot.variables.size();
    // For each variable, the column its values go to, or -1 when it is not wanted. It has room for
    // one column only, so `traces` must hold no trace twice; read_raw_plot sees to that.
    std::vector<int> slot(n, -1);
    out->assign(traces.size(), {});
    // The promised number of points alone must not decide how much memory is reserved. A point
    // takes at least four bytes (a number, a blank, a value, a separator), and the last may lack
    // its separator: "0 1", a line feed and "1 2" are 7 bytes, and 7 / 4 + 1 gives 2 points.
    const std::size_t most = std::min(plot.points, text_.size() / 4 + 1);
    for (std::size_t k = 0; k < traces.size(); ++k) {
      slot[traces[k]] = static_cast<int>(k);
      (*out)[k].reserve(most);
    }
    std::string_view token;
    for (std::size_t point = 0; point < plot.points; ++point) {
      if (!next(&token)) {
        return fail("the values end after " + std::to_string(point) + " of the " +
                        std::to_string(plot.points) + " points that 'No. Points' promises",
                    error);
      }
      std::size_t number = 0;
      const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), number);
      // Points are numbered from 0 without a gap. This also keeps the reader in step: if a point
      // lacks a value, the next point's number is taken for it, and the mismatch can show here.
      if (ec != std::errc() || end != token.data() + token.size() || number != point) {
        return fail(
            "point " + std::to_string(point) + " expected, found '" + shown_text(token) + "'",
            error);
      }
      for (std::size_t v = 0; v < n; ++v) {
        if (!next(&token)) {
          return fail("the values end inside point " + std::to_string(point) + " of the " +
                          std::to_string(plot.points) + " that 'No. Points' promises",
                      error);
        }
        double value = 0;
        // Values of traces that are not wanted are parsed as well, so a bad one fails the read
        // wherever it stands.
        if (!parse_real_field(token, DecimalMark::kPoint, &value)) {
          return fail("value '" + shown_text(token) + "' of trace " + std::to_string(v + 1) + " (" +
                          plot.variables[v].name + ") at point " + std::to_string(point) +
                          " is not a number",
                      error);
        }
        if (slot[v] >= 0) (*out)[static_cast<std::size_t>(slot[v])].push_back(value);
      }
    }
    // Anything but blanks after the last promised point is an error, so a header that promises too
    // few points does not silently cut the data.
    if (next(&token)) {
      return fail("more values than the " + std::to_string(plot.points) +
                      " points that 'No. Points' promises",
                  error);
    }
    return true;
  }

 private:
  // Skips blanks and line ends, then takes the characters up to the next one. The token stops
  // before its line end, so `line_` still names the token's own line when the caller reports it as
  // bad.
  bool next(std::string_view* token) {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // The CR of a CR LF pair is skipped without counting, since the line feed after it counts
      // the line; otherwise such files would show doubled line numbers.
      if (c == '\n' || (c == '\r' && (pos_ + 1 == text_.size() || text_[pos_ + 1] != '\n'))) {
        ++line_;  // a line feed, or a CR alone
      } else if (c != ' ' && c != '\t' && c != '\r') {
        break;
      }
      ++pos_;
    }
    if (pos_ >= text_.size()) {
      line_ = token_line_;  // the end is named by the last line that holds values
      return false;
    }
    token_line_ = line_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' &&
           text_[pos_] != '\r' && text_[pos_] != '\n') {
      ++pos_;
    }
    *token = text_.substr(start, pos_ - start);
    return true;
  }

  bool fail(const std::string& message, std::string* error) const {
    *error = (line_ > 0 ? name_ + ":" + std::to_string(line_) + ": " : name_ + ": ") + message;
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_;  // 0 when line numbers are not known
  // Starts from `line_`, so it must be declared after it. Text without a single token is then
  // reported at its first line.
  std::size_t token_line_ = line_;
  const std::string& name_;
};

bool read_text(std::string_view bytes, const std::string& name, const RawPlot& plot,
               const std::vector<std::size_t>& traces, std::vector<std::vector<double>>* out,
               std::string* error) {
  std::string_view text = bytes.substr(plot.data_begin, plot.data_end - plot.data_begin);
  // Declared outside the branch because `text` may view it until the values are read.
  std::string narrow;
  if (plot.utf16) {
    narrow.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      // Each character is a pair with the low byte first, so ASCII text has a zero as every second
      // byte. The position in the message counts from the start of `bytes`, not from the start of
      // the values.
      if (text[i + 1] != '\0' || static_cast<unsigned char>(text[i]) >= 0x80) {
        *error = name + ": byte " + std::to_string(plot.data_begin + i) +
                 ": a character that is not ASCII among the values";
        return false;
      }
      narrow.push_back(text[i]);
    }
    text = narrow;
  }
  return TextValues(text, plot.values_line, name).read(plot, traces, out, error);
}

// Stepped runs: a step begins where the time falls back.
std::vector<std::size_t> step_starts(const std::vector<double>& time) {
  // The first step begins at 0 even when there are no points. Times 0, 1, 2, 0, 1 give the starts
  // 0 and 3; an equal time does not begin a step.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < time.size(); ++i) {
    if (time[i] < time[i - 1]) starts.push_back(i);
  }
  return starts;
}

}  // namespace

// Results follow the order of `wanted`, repeats included, although each trace is decoded once. A
// plot that is not stepped gives one ColumnData; a stepped one gives one for each step, numbered
// from 1.
bool read_raw_plot(std::string_view bytes, const std::string& name, RawDialect dialect,
                   const RawPlot& plot, const std::vector<std::size_t>& wanted,
                   std::vector<ColumnData>* out, std::string* error) {
  // Checked before anything is indexed by a trace number, since the code below relies on each
  // being in range.
  for (std::size_t trace : wanted) {
    if (trace >= plot.variables.size()) {
      *error = name + ": trace " + std::to_string(trace + 1) + " is wanted, but plot '" +
               plot.plotname + "' has " + std::to_string(plot.variables.size());
      return false;
    }
  }
  // Each trace is read once, the time too when the steps need it.
  std::vector<std::size_t> traces;
  std::vector<std::size_t> column_of(wanted.size());
  std::vector<int> read_as(plot.variables.size(), -1);
  // Returns the place of a trace among those to read, adding it at its first use. For `wanted` 2,
  // 0, 2 the traces read are 2, 0 and `column_of` is 0, 1, 0.
  auto take = [&](std::size_t trace) {
    if (read_as[trace] < 0) {
      read_as[trace] = static_cast<int>(traces.size());
      traces.push_back(trace);
    }
    return static_cast<std::size_t>(read_as[trace]);
  };
  for (std::size_t k = 0; k < wanted.size(); ++k) column_of[k] = take(wanted[k]);
  // Taken after the wanted traces, so a time that was not asked for becomes an extra column that
  // cuts the steps but is not returned.
  const std::size_t time_column = plot.stepped ? take(0) : 0;

  std::vector<std::vector<double>> columns;
  if (plot.binary) {
    read_binary(bytes, plot, dialect, traces, &columns);
  } else if (!read_text(bytes, name, plot, traces, &columns, error)) {
    return false;
  }
  // LTspice marks a compressed point by the sign of its time.
  if (dialect == RawDialect::kLtspice && read_as[0] >= 0) {
    // Must come before step_starts: times of 1, -2, 3 would otherwise look like a fall at the
    // second point and begin a false step. The test on `read_as[0]` skips this when time was not
    // read.
    for (double& t : columns[static_cast<std::size_t>(read_as[0])]) t = std::fabs(t);
  }

  out->clear();
  if (!plot.stepped) {
    ColumnData data;
    data.columns.resize(wanted.size());
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      // The last use of a column takes it; earlier repeats copy it.
      bool later = false;
      // For `column_of` 0, 1, 0 the first result copies column 0 and the third moves it. Moving it
      // at the first use would leave the third empty.
      for (std::size_t j = k + 1; j < wanted.size(); ++j) later |= column_of[j] == column_of[k];
      data.columns[k] = later ? columns[column_of[k]] : std::move(columns[column_of[k]]);
    }
    out->push_back(std::move(data));
    return true;
  }
  const std::vector<std::size_t> starts = step_starts(columns[time_column]);
  for (std::size_t s = 0; s < starts.size(); ++s) {
    const std::size_t begin = starts[s];
    // The last step runs to the end of the plot. A stepped plot without points thus gives one step
    // with empty columns.
    const std::size_t end = s + 1 < starts.size() ? starts[s + 1] : plot.points;
    ColumnData data;
    data.step = static_cast<int>(s + 1);
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      // Copied, not moved, because every step takes its part of the same column.
      const std::vector<double>& all = columns[column_of[k]];
      data.columns.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(begin),
                                all.begin() + static_cast<std::ptrdiff_t>(end));
    }
    out->push_back(std::move(data));
  }
  return true;
}

bool open_raw_plot(std::string_view bytes, const std::string& name, RawDialect dialect,
                   const ReadOptions& options, std::vector<RawPlot>* plots, std::size_t* index,
                   std::vector<std::string>* warnings, std::string* error,
                   std::uint64_t file_size) {
  // The order matters: selection needs the parsed headers, and `index` is valid for check_plot
  // only once select_plot has succeeded.
  if (!parse_raw_headers(bytes, file_size, dialect, name, plots, error)) return false;
  static_cast<void>(warnings);  // no choice is odd: several transient plots are a sweep
  if (!select_plot(*plots, options, name, index, error)) return false;
  return check_plot((*plots)[*index], name, error);
}

bool raw_sweep_plots(const std::vector<RawPlot>& plots, const ReadOptions& options,
                     const std::string& name, std::vector<std::size_t>* sweep, std::string* error) {
  sweep->clear();
  // A plot named by the user is read alone, even if others would form a sweep. True with an empty
  // `sweep` tells the callers to read the single plot at `index`.
  if (!options.raw_plot.empty()) return true;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    if (is_transient(plots[i])) sweep->push_back(i);
  }
  if (sweep->size() < 2) {
    sweep->clear();
    return true;
  }
  const RawPlot& first = plots[(*sweep)[0]];
  for (std::size_t k = 1; k < sweep->size(); ++k) {
    const RawPlot& plot = plots[(*sweep)[k]];
    // The sizes are compared first, and the loop stops at the first difference, so it never reads
    // past the first plot's variables. Names must agree in order too, because `wanted` holds
    // positions that are used for each plot of the sweep.
    bool same = plot.variables.size() == first.variables.size();
    for (std::size_t v = 0; same && v < plot.variables.size(); ++v) {
      same = equals_ignoring_case(plot.variables[v].name, first.variables[v].name);
    }
    if (!same) {
      *error = name + ": transient plot " + std::to_string((*sweep)[k] + 1) +
               " holds other traces than plot " + std::to_string((*sweep)[0] + 1) +
               ", so the plots are no sweep; --raw-plot picks one";
      return false;
    }
  }
  return true;
}

bool read_raw_sweep(std::string_view bytes, const std::string& name, RawDialect dialect,
                    const std::vector<RawPlot>& plots, const std::vector<std::size_t>& sweep,
                    const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
                    std::string* error) {
  out->clear();
  std::vector<ColumnData> one;
  for (std::size_t p : sweep) {
    if (!read_raw_plot(bytes, name, dialect, plots[p], wanted, &one, error)) {
      // A failure in a later plot drops the results of the earlier ones, so a caller never gets
      // part of a sweep.
      out->clear();
      return false;
    }
    for (ColumnData& data : one) {
      // Replaces the number read_raw_plot gave, which starts anew in each plot. A plot of 3 steps
      // followed by a plain one gives steps 1, 2, 3 and 4.
      data.step = static_cast<int>(out->size()) + 1;
      out->push_back(std::move(data));
    }
  }
  return true;
}

void describe_raw_plot(const std::vector<RawPlot>& plots, std::size_t index, RawDialect dialect,
                       ColumnList* out) {
  const RawPlot& plot = plots[index];
  out->format =
      dialect == RawDialect::kNgspice ? InputFormat::kNgspiceRaw : InputFormat::kLtspiceRaw;
  out->names.clear();
  out->units.clear();
  for (const RawVariable& variable : plot.variables) {
    out->names.push_back(variable.name);
    // The simulator's own base units: s, V, A; nothing else is scaled.
    SignalUnit unit;
    if (equals_ignoring_case(variable.type, "time")) unit.dimension = Dimension::kTime;
    if (equals_ignoring_case(variable.type, "voltage")) unit.dimension = Dimension::kVoltage;
    // Matches a part of the type, so "device_current" counts as a current too. A type that fits
    // none of the three tests keeps the default dimension.
    if (variable.type.find("current") != std::string::npos) unit.dimension = Dimension::kCurrent;
    unit.text = base_unit_symbol(unit.dimension);
    unit.place = "the variable's type";
    out->units.push_back(std::move(unit));
  }
  out->plots.clear();
  for (const RawPlot& p : plots) out->plots.push_back(p.plotname);
  out->plot = index;
  // Left at 0 here because counting may need the values; list_raw_columns fills it in afterwards.
  out->steps = 0;
}

bool count_raw_steps(std::string_view bytes, const std::string& name, RawDialect dialect,
                     const RawPlot& plot, int* steps, std::string* error) {
  *steps = 0;
  if (!plot.stepped) return true;
  std::vector<ColumnData> data;
  // Asks for trace 0, the time, alone, and gets one ColumnData for each step. For binary values
  // this spares decoding the other traces; a text plot is still parsed from end to end.
  if (!read_raw_plot(bytes, name, dialect, plot, {0}, &data, error)) return false;
  *steps = static_cast<int>(data.size());
  return true;
}

bool count_raw_sweep_steps(std::string_view bytes, const std::string& name, RawDialect dialect,
                           const std::vector<RawPlot>& plots, const std::vector<std::size_t>& sweep,
                           int* steps, std::string* error) {
  *steps = 0;
  for (std::size_t p : sweep) {
    // A plain plot counts as one result here, whereas count_raw_steps gives 0 for it. Three plots
    // of which the second has 4 steps give 1 + 4 + 1 = 6, as many as read_raw_sweep returns.
    int plot_steps = 1;
    if (plots[p].stepped && !count_raw_steps(bytes, name, dialect, plots[p], &plot_steps, error)) {
      return false;
    }
    *steps += plot_steps;
  }
  return true;
}

bool list_raw_columns(std::string_view bytes, const std::string& name, RawDialect dialect,
                      const ReadOptions& options, ColumnList* out, std::string* error) {
  std::vector<RawPlot> plots;
  std::size_t index = 0;
  if (!open_raw_plot(bytes, name, dialect, options, &plots, &index, nullptr, error)) return false;
  // `out` is filled before the sweep is checked and the steps are counted, so after a false return
  // it may already hold names and units.
  describe_raw_plot(plots, index, dialect, out);
  std::vector<std::size_t> sweep;
  if (!raw_sweep_plots(plots, options, name, &sweep, error)) return false;
  if (!sweep.empty()) {
    return count_raw_sweep_steps(bytes, name, dialect, plots, sweep, &out->steps, error);
  }
  return count_raw_steps(bytes, name, dialect, plots[index], &out->steps, error);
}

bool read_raw_columns(std::string_view bytes, const std::string& name, RawDialect dialect,
                      const ReadOptions& options, const std::vector<std::size_t>& wanted,
                      std::vector<ColumnData>* out, std::vector<std::string>* warnings,
                      std::string* error) {
  std::vector<RawPlot> plots;
  std::size_t index = 0;
  if (!open_raw_plot(bytes, name, dialect, options, &plots, &index, warnings, error)) {
    return false;
  }
  std::vector<std::size_t> sweep;
  if (!raw_sweep_plots(plots, options, name, &sweep, error)) return false;
  // A sweep takes precedence over the chosen plot, which is merely the first of its plots.
  if (!sweep.empty()) return read_raw_sweep(bytes, name, dialect, plots, sweep, wanted, out, error);
  return read_raw_plot(bytes, name, dialect, plots[index], wanted, out, error);
}

}  // namespace rerorev
