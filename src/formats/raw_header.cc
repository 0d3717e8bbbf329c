/*
 * Turns the bytes of a raw file, or its first part, into a list of plots with the byte range of
 * each one's values, without reading the values themselves. parse_raw_plots passes through
 * parse_raw_headers to a PlotParser, which walks the plots in file order and reads their header
 * lines through HeaderLines. A binary plot's end is computed from its counts and value widths,
 * while a text plot's end is found by searching for the next title line. That end is where the
 * next header is looked for, so one wrong width or count would misplace the plots after it.
 */
#include "formats/raw_header.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "formats/shown_text.h"
#include "formats/utf16.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

// The result is a view into the caller's characters, so it lasts only as long as they do.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Appends code point `c` as UTF-8.
void append_utf8(std::string& out, std::uint32_t c) {
  // Two bytes carry 11 bits, three carry 16 and four the rest. For U+00B5 the second branch gives
  // 0xc0 | 2 = 0xc2, then 0x80 | 0x35 = 0xb5.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

// The header's lines, in 8-bit text or UTF-16LE (decoded to UTF-8), from a byte offset.
class HeaderLines {
 public:
  // Holds a view, not a copy: the bytes must outlive this object.
  HeaderLines(std::string_view bytes, bool utf16) : bytes_(bytes), utf16_(utf16) {}

  // A byte offset in UTF-16 too, so it can be stored as a plot's data_begin and handed back to
  // seek().
  std::size_t pos() const { return pos_; }
  void seek(std::size_t pos) { pos_ = pos; }
  // In UTF-16 a single byte left over counts as the end, since no whole unit can be read from it.
  bool at_end() const { return pos_ + (utf16_ ? 1 : 0) >= bytes_.size(); }

  // The next line without its line end (LF, CR LF or a CR alone); false at the end.
  bool next(std::string* line) {
    line->clear();
    if (at_end()) return false;
    if (!utf16_) {
      const std::size_t stop = bytes_.find_first_of("\r\n", pos_);
      const std::size_t end = stop == std::string_view::npos ? bytes_.size() : stop;
      line->assign(bytes_.substr(pos_, end - pos_));
      pos_ = stop == std::string_view::npos ? bytes_.size() : stop + 1;
      // CR LF is one line end: the search stopped at the CR, so the LF is passed here. Otherwise
      // it would come back as an empty line and put the line numbers out by one.
      if (stop != std::string_view::npos && bytes_[stop] == '\r' && pos_ < bytes_.size() &&
          bytes_[pos_] == '\n') {
        ++pos_;
      }
    } else {
      while (pos_ + 1 < bytes_.size()) {
        std::uint32_t unit = unit_at(pos_);
        pos_ += 2;
        if (unit == '\r' && pos_ + 1 < bytes_.size() && unit_at(pos_) == '\n') pos_ += 2;
        if (unit == '\n' || unit == '\r') break;
        // Joins a surrogate pair into one code point: 0xd83d 0xde00 gives 0x10000 + (0x3d << 10) +
        // 0x200 = 0x1f600. The low unit is consumed only when it really is one, else it is read
        // again as a character of its own.
        if (unit >= 0xd800 && unit < 0xdc00 && pos_ + 1 < bytes_.size()) {
          const std::uint32_t low = unit_at(pos_);
          if (low >= 0xdc00 && low < 0xe000) {
            pos_ += 2;
            unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
          }
        }
        if (unit >= 0xd800 && unit < 0xe000) unit = 0xfffd;  // a lone surrogate
        append_utf8(*line, unit);
      }
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }

  // Passes over blanks and line ends.
  void skip_space() {
    const std::size_t step = utf16_ ? 2 : 1;
    // Goes on only while a whole character is left: one byte, or both bytes of a unit, as
    // unit_at() needs.
    while (pos_ + step - 1 < bytes_.size()) {
      const std::uint32_t c = utf16_ ? unit_at(pos_) : static_cast<unsigned char>(bytes_[pos_]);
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
      pos_ += step;
    }
  }

 private:
  // Little-endian unit at byte `at`; the caller makes sure that at + 1 is in range. The casts keep
  // bytes from 0x80 up from being sign-extended into the higher bits.
  std::uint32_t unit_at(std::size_t at) const {
    return static_cast<unsigned char>(bytes_[at]) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at + 1])) << 8);
  }

  std::string_view bytes_;
  bool utf16_;
  std::size_t pos_ = 0;
};

// Good for one pass over one file: the line counters carry on from plot to plot, and parse_all()
// is the entry.
class PlotParser {
 public:
  PlotParser(std::string_view bytes, std::uint64_t file_size, RawDialect dialect,
             const std::string& name, std::string* error)
      : bytes_(bytes), file_size_(file_size), dialect_(dialect), name_(name), error_(error) {}

  bool parse_all(std::vector<RawPlot>* plots) {
    std::size_t start = 0;
    bool utf16 = false;
    // A byte order mark settles the encoding and is stepped over, since the first line must begin
    // with 'Title:' itself. Without one, the encoding is judged from the bytes. The choice then
    // holds for the headers of all plots.
    if (bytes_.size() >= 2 && bytes_[0] == '\xff' && bytes_[1] == '\xfe') {
      utf16 = true;
      start = 2;
    } else {
      utf16 = looks_utf16(bytes_);
      if (!utf16 && bytes_.substr(0, 3) == "\xef\xbb\xbf") start = 3;
    }
    while (true) {
      RawPlot plot;
      if (!parse_plot(start, utf16, plots->size(), &plot)) return false;
      plots->push_back(std::move(plot));
      // Points into the vector, so it is good only until the next push_back; each round takes it
      // anew.
      const RawPlot& last = plots->back();
      if (last.data_end >= bytes_.size() && bytes_.size() < file_size_) {
        // A binary plot's end comes from its counts, so it can be known even when the values are
        // not at hand. If it reaches the file's end, nothing can follow and the list is complete.
        // A text plot's end has to be seen, so it cannot pass here.
        if (last.binary && last.data_end >= file_size_) return true;
        // Only the beginning of the file is at hand, and the values run past it: whatever
        // follows them is not.
        *error_ = name_ + ": not enough memory to read the file past the values of plot " +
                  std::to_string(plots->size());
        return false;
      }
      HeaderLines after(bytes_, utf16);
      after.seek(last.data_end);
      if (!last.binary) {
        line_ = lines_known_ ? last.values_line + count_lines(last) : 0;
      } else {
        // Binary bytes have no lines to count, so from here on messages name the file without a
        // line, for all later plots as well.
        lines_known_ = false;
      }
      after.skip_space();
      if (after.at_end()) return true;
      start = after.pos();
    }
  }

 private:
  std::string where() const {
    return lines_known_ ? name_ + ":" + std::to_string(current_) + ": " : name_ + ": ";
  }
  // Returns false in every case, so that callers can report and leave in one statement.
  bool fail(const std::string& message) {
    *error_ = where() + message;
    return false;
  }

  // The next header line; messages then name it.
  bool next_line(HeaderLines& lines, std::string* line) {
    // At the end of the text current_ stays as it was, so a message about a missing line names the
    // last line there was.
    if (!lines.next(line)) return false;
    current_ = line_++;
    return true;
  }

  bool parse_plot(std::size_t start, bool utf16, std::size_t index, RawPlot* plot) {
    HeaderLines lines(bytes_, utf16);
    lines.seek(start);
    std::string line;
    // The result can be ignored: a failed read leaves the line empty, and the title check below
    // refuses that.
    next_line(lines, &line);
    if (line.size() < 6 || !equals_ignoring_case(std::string_view(line).substr(0, 6), "Title:")) {
      if (index > 0) {
        *error_ = name_ + ": byte " + std::to_string(start) + ": after the values of plot " +
                  std::to_string(index) +
                  ", neither another plot ('Title:') nor the end of the file";
      } else if (utf16) {
        *error_ = name_ + ": UTF-16 text that is not a raw file: it begins with '" +
                  shown_text(line) + "', not 'Title:'";
      } else {
        *error_ =
            name_ + ": not a raw file: it begins with '" + shown_text(line) + "', not 'Title:'";
      }
      return false;
    }
    bool have_variables = false;
    bool have_points = false;
    bool have_list = false;
    std::size_t count = 0;
    std::size_t variables_line = 0;
    for (;;) {
      if (!next_line(lines, &line)) {
        return fail("the header of plot " + std::to_string(index + 1) +
                    " has no 'Binary:' or 'Values:' line");
      }
      // Splits at the first colon only, so a value such as a time of day keeps its own. Lines
      // without a colon, and keys not handled below, are passed over.
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string_view key = trim(std::string_view(line).substr(0, colon));
      const std::string_view value = trim(std::string_view(line).substr(colon + 1));
      if (equals_ignoring_case(key, "Plotname")) {
        plot->plotname = std::string(value);
      } else if (equals_ignoring_case(key, "Flags")) {
        if (!parse_flags(value, plot)) return false;
      } else if (equals_ignoring_case(key, "No. Variables")) {
        if (!parse_count(value, "No. Variables", &count)) return false;
        // Besides being meaningless, a count of 0 would leave place_binary() a row of 0 bytes to
        // divide by.
        if (count == 0) return fail("'No. Variables' is 0: a plot holds at least its scale");
        have_variables = true;
        variables_line = current_;
      } else if (equals_ignoring_case(key, "No. Points")) {
        if (!parse_count(value, "No. Points", &plot->points)) return false;
        have_points = true;
      } else if (equals_ignoring_case(key, "Variables")) {
        // The list has no end mark of its own; the count tells how many lines to take.
        if (!have_variables) return fail("'Variables:' before 'No. Variables:'");
        if (!parse_variables(lines, count, variables_line, plot)) return false;
        have_list = true;
      } else if (equals_ignoring_case(key, "Binary") || equals_ignoring_case(key, "Values")) {
        plot->binary = equals_ignoring_case(key, "Binary");
        if (!have_variables) return fail("the header has no 'No. Variables:' line");
        if (!have_points) return fail("the header has no 'No. Points:' line");
        if (!have_list) return fail("the header has no 'Variables:' list");
        // Taken right after the line end, with no blanks skipped: the first bytes of a binary
        // value may happen to look like blanks.
        plot->data_begin = lines.pos();
        return plot->binary ? place_binary(index, plot) : place_text(utf16, plot);
      }
    }
  }

  // Unknown words are ignored, and of 'real' and 'complex' the later one holds. The widths are
  // worked out only at the 'Binary:' line, so the flags may stand anywhere before it.
  bool parse_flags(std::string_view value, RawPlot* plot) {
    while (!value.empty()) {
      const std::size_t stop = value.find_first_of(" \t");
      const std::string_view word = value.substr(0, stop);
      value = stop == std::string_view::npos ? std::string_view() : trim(value.substr(stop));
      if (equals_ignoring_case(word, "complex")) {
        plot->complex = true;
      } else if (equals_ignoring_case(word, "real")) {
        plot->complex = false;
      } else if (equals_ignoring_case(word, "stepped")) {
        plot->stepped = true;
      } else if (equals_ignoring_case(word, "double")) {
        plot->all_double = true;
      } else if (equals_ignoring_case(word, "FastAccess")) {
        plot->fast_access = true;
      } else if (equals_ignoring_case(word, "unpadded")) {
        return fail("'Flags: unpadded' (traces of different lengths) cannot be read");
      }
    }
    return true;
  }

  bool parse_count(std::string_view value, const char* key, std::size_t* count) {
    std::size_t result = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
    // The digits must fill the whole value: '12x' stops short of the end, a sign is not accepted,
    // and a number too large for size_t comes back as an error.
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
      return fail(std::string("'") + key + "' is not a count: '" + shown_text(value) + "'");
    }
    *count = result;
    return true;
  }

  bool parse_variables(HeaderLines& lines, std::size_t count, std::size_t variables_line,
                       RawPlot* plot) {
    std::string line;
    // Views into `line`, valid until the next line is read; what is kept is copied into strings
    // below.
    std::vector<std::string_view> fields;
    for (std::size_t i = 0; i < count; ++i) {
      const bool got = next_line(lines, &line);
      fields.clear();
      std::string_view rest = line;
      while (!(rest = trim(rest)).empty()) {
        const std::size_t stop = rest.find_first_of(" \t");
        fields.push_back(rest.substr(0, stop));
        rest = stop == std::string_view::npos ? std::string_view() : rest.substr(stop);
      }
      std::size_t number = 0;
      const bool numbered =
          !fields.empty() &&
          std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), number).ptr ==
              fields[0].data() + fields[0].size();
      // Catches a list shorter than its count. With a count of 3 and two traces, the third read
      // yields 'Binary:', a single field, and the message says that 2 are listed and what came
      // instead. Fields after the third are ignored.
      if (!got || fields.size() < 3 || !numbered) {
        return fail("'No. Variables: " + std::to_string(count) + "' (line " +
                    std::to_string(variables_line) + "), but 'Variables:' lists " +
                    std::to_string(i) + (got ? ", then '" + shown_text(line) + "'" : ""));
      }
      if (number != i) {
        return fail("variable " + std::to_string(i) + " is numbered " + std::string(fields[0]));
      }
      plot->variables.push_back({std::string(fields[1]), std::string(fields[2])});
    }
    return true;
  }

  bool place_binary(std::size_t index, RawPlot* plot) {
    std::size_t row = 0;
    for (std::size_t i = 0; i < plot->variables.size(); ++i) {
      row += raw_value_width(*plot, dialect_, i);
    }
    // Cannot wrap below zero: data_begin lies within bytes_, and file_size_ is at least that long.
    const std::uint64_t held64 = file_size_ - plot->data_begin;
    const std::size_t held = held64 > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(held64);
    // Divides instead of multiplying, as points * row could overflow for an absurd count. Seven
    // real LTspice traces without 'double' take 8 + 6 * 4 = 32 bytes a point, so 100 bytes hold 3
    // whole points and a count of 4 fails.
    if (plot->points > held / row) {
      const std::uint64_t need = static_cast<std::uint64_t>(plot->points);
      *error_ = name_ + ": the values of plot " + std::to_string(index + 1) +
                " end early: 'No. Points: " + std::to_string(need) + "' of " +
                std::to_string(plot->variables.size()) + " traces need " +
                (need <= UINT64_MAX / row ? std::to_string(need * row) : std::string("more")) +
                " bytes after the header (byte " + std::to_string(plot->data_begin) +
                "), the file holds " + std::to_string(held) + " (" + std::to_string(held / row) +
                " whole points)";
      return false;
    }
    // Bytes beyond the counted points are not an error here; parse_all() then expects blanks,
    // another plot or the end.
    plot->data_end = plot->data_begin + plot->points * row;
    return true;
  }

  // Text values run to the next line that opens a plot, or to the end of the file.
  bool place_text(bool utf16, RawPlot* plot) {
    plot->values_line = lines_known_ ? line_ : 0;  // the line after 'Values:'
    // Judged again for the values, which may be 8-bit text under a UTF-16 header.
    plot->utf16 = utf16 && looks_utf16(bytes_.substr(plot->data_begin));
    if (!plot->utf16) {
      // Starts one byte early, on the line end of 'Values:' itself, so that a plot without values,
      // followed at once by the next title, is still found.
      const std::size_t from = plot->data_begin > 0 ? plot->data_begin - 1 : 0;
      const std::size_t next =
          std::min(bytes_.find("\nTitle:", from), bytes_.find("\rTitle:", from));
      // npos is the largest value, so the minimum is whichever match exists, or the nearer of two.
      // The + 1 leaves the line end with the values, where count_lines() counts it, and starts the
      // next plot at its 'T'.
      plot->data_end = next == std::string_view::npos ? bytes_.size() : next + 1;
      return true;
    }
    static constexpr char kTitle[] = "\n\0T\0i\0t\0l\0e\0:\0";
    // The length is given because the text holds zero bytes; the - 1 drops only the terminator,
    // leaving 14 bytes, or seven units.
    const std::string_view title(kTitle, sizeof kTitle - 1);
    // One unit back, for the same reason as the single byte in the 8-bit search.
    std::size_t from = plot->data_begin - 2;
    for (;;) {
      const std::size_t next = bytes_.find(title, from);
      if (next == std::string_view::npos) {
        plot->data_end = bytes_.size();
        return true;
      }
      if ((next + 2 - plot->data_begin) % 2 == 0) {  // a whole UTF-16 unit from the start
        plot->data_end = next + 2;
        return true;
      }
      // A match at an odd distance straddles two units and is no title; the search goes on from
      // the byte after it.
      from = next + 1;
    }
  }

  // Must agree with HeaderLines on what ends a line in 8-bit text, or later line numbers drift: CR
  // LF counts once, at its LF.
  std::size_t count_lines(const RawPlot& plot) const {
    const std::string_view values = bytes_.substr(plot.data_begin, plot.data_end - plot.data_begin);
    if (!plot.utf16) {
      std::size_t lines = 0;  // line feeds, and CRs alone
      for (std::size_t i = 0; i < values.size(); ++i) {
        lines += values[i] == '\n' ||
                 (values[i] == '\r' && (i + 1 == values.size() || values[i + 1] != '\n'));
      }
      return lines;
    }
    std::size_t lines = 0;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
      // Both bytes are compared: U+010A also has 0x0a as its low byte but is no line feed.
      lines += values[i] == '\n' && values[i + 1] == '\0';
    }
    return lines;
  }

  std::string_view bytes_;
  std::uint64_t file_size_;  // bytes_.size(), or more when bytes_ is the file's beginning
  RawDialect dialect_;
  // Like error_, refers to the caller's string, which must outlive the parser.
  const std::string& name_;
  std::string* error_;
  std::size_t line_ = 1;     // the line the next header line is
  std::size_t current_ = 0;  // the line last read
  bool lines_known_ = true;  // line numbers mean something until binary values are passed
};

}  // namespace

// The complex check comes first because it overrides the dialect, the flag and the position. In
// LTspice files the first variable keeps 8 bytes even when the others are 4-byte values.
std::size_t raw_value_width(const RawPlot& plot, RawDialect dialect, std::size_t index) {
  if (plot.complex) return 16;
  if (dialect == RawDialect::kNgspice || plot.all_double || index == 0) return 8;
  return 4;
}

bool parse_raw_plots(std::string_view bytes, RawDialect dialect, const std::string& name,
                     std::vector<RawPlot>* plots, std::string* error) {
  // With the size of the file equal to the bytes at hand, the failure for values running past them
  // cannot arise.
  return parse_raw_headers(bytes, bytes.size(), dialect, name, plots, error);
}

bool parse_raw_headers(std::string_view head, std::uint64_t file_size, RawDialect dialect,
                       const std::string& name, std::vector<RawPlot>* plots, std::string* error) {
  // The vector's size numbers the plots in messages and tells the first from later ones, so it
  // must start empty. On failure it keeps the plots parsed before the bad one.
  plots->clear();
  // Raises a file size smaller than `head` to the size of `head`, which the subtraction in
  // place_binary() relies on.
  return PlotParser(head, std::max<std::uint64_t>(file_size, head.size()), dialect, name, error)
      .parse_all(plots);
}

}  // namespace rerorev
