/*
 * Reads a sweep's CSV description into entries, and the step values out of a simulator's log. For
 * the CSV, the text is cut into lines and each line into fields; the first line that is not blank
 * becomes the heading, against which later lines are checked. For the log, the text is first
 * brought to 8-bit form and its step lines are then cut into name and value pairs. Both paths
 * build their values with the same function, so a number is recognised alike in each. CSV mistakes
 * are reported with a message, while an unusable log just gives no values.
 */
#include "formats/sweep_file.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "formats/real_field.h"
#include "formats/whole_file.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

// Size bounds for reading: 256 MiB for a sweep file, 64 MiB for a log.
constexpr std::size_t kMostSweepBytes = std::size_t{256} << 20;
constexpr std::size_t kMostLogBytes = std::size_t{64} << 20;

// Returns a view into the caller's text, not a copy. A CR is cut at the end only.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// One CSV record's fields; else what is wrong with the record.
enum class Record { kOk, kUnclosedQuote, kTextAfterQuote };
// Each pass of the outer loop takes one field. When a record is bad, `fields` holds the fields
// completed before the bad one, which is how the caller works out the number of the field to
// blame.
Record split_fields(std::string_view line, std::vector<std::string>* fields) {
  fields->clear();
  std::string field;
  std::size_t i = 0;
  for (;;) {
    field.clear();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        // Lines are cut before fields, so a quoted field cannot run on over a line end.
        if (i >= line.size()) return Record::kUnclosedQuote;
        if (line[i] == '"') {
          // A doubled quote stands for one: "say ""hi""" gives say "hi". A single quote closes the
          // field.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      // Blanks may follow the closing quote; anything else would be lost.
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      if (i < line.size() && line[i] != ',') return Record::kTextAfterQuote;
    } else {
      // Without an opening quote, a quote further in is an ordinary character and only a comma
      // ends the field.
      const std::size_t start = i;
      while (i < line.size() && line[i] != ',') ++i;
      field = std::string(trimmed(line.substr(start, i - start)));
    }
    fields->push_back(field);
    // The end is tested before the comma is skipped, so a trailing comma leads to one more pass
    // and an empty last field: "a," gives two fields.
    if (i >= line.size()) return Record::kOk;
    ++i;  // the comma
  }
}

// Expects a code point up to 0x10FFFF that is not a surrogate; log_text sees to both. For example
// 0xB5 becomes the bytes C2 B5.
void append_utf8(std::uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16LE text (a byte-order mark, or zero high bytes in the first characters) as UTF-8;
// 8-bit text as it is.
std::string log_text(std::string_view content) {
  bool wide = content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
              static_cast<unsigned char>(content[1]) == 0xFE;
  // Without a mark, the second byte of up to 64 pairs is examined, and three quarters of them must
  // be zero: 48 of 64. Mostly ASCII text in UTF-16LE passes this, and ordinary 8-bit text does
  // not.
  if (!wide && content.size() >= 4) {
    std::size_t zeros = 0;
    std::size_t pairs = 0;
    for (std::size_t i = 1; i < content.size() && pairs < 64; i += 2, ++pairs)
      zeros += content[i] == '\0';
    wide = zeros * 4 >= pairs * 3;
  }
  if (!wide) return std::string(content);
  std::string out;
  std::size_t i = content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
                          static_cast<unsigned char>(content[1]) == 0xFE
                      ? 2
                      : 0;
  // An odd byte left at the end is dropped.
  for (; i + 1 < content.size(); i += 2) {
    std::uint32_t c = static_cast<unsigned char>(content[i]) |
                      (static_cast<std::uint32_t>(static_cast<unsigned char>(content[i + 1])) << 8);
    // A high and a low surrogate make one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. The extra step of two then passes over the low half.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < content.size()) {
      const std::uint32_t low =
          static_cast<unsigned char>(content[i + 2]) |
          (static_cast<std::uint32_t>(static_cast<unsigned char>(content[i + 3])) << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // A surrogate still here has no partner; UTF-8 cannot carry it, so the replacement character
    // takes its place.
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    append_utf8(c, &out);
  }
  return out;
}

}  // namespace

Parameter make_parameter(std::string name, std::string_view text) {
  Parameter p;
  p.name = std::move(name);
  text = trimmed(text);
  // Kept for numbers too: " 2.5e3 " gives the number 2500 and the text "2.5e3".
  p.text = std::string(text);
  // A number by the delimited reader's rule, and finite: "inf" and "1e999" are text.
  double value = 0;
  if (parse_real_field(text, DecimalMark::kPoint, &value) && std::isfinite(value)) {
    p.is_number = true;
    p.number = value;
  }
  return p;
}

bool parse_sweep(std::string_view text, const std::string& path, Sweep* sweep, std::string* error) {
  *sweep = Sweep();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> heading;
  std::vector<std::string> fields;
  std::size_t table_column = std::string::npos;
  std::size_t step_column = std::string::npos;
  std::size_t line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // Lines end with LF, CR LF or a CR alone.
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    const std::string_view line = text.substr(at, end - at);
    // CR LF is skipped as a pair so that it counts as one line. At the end of the text this goes
    // one past the size, which ends the loop.
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++line_number;
    if (trimmed(line).empty()) continue;
    const std::string where = path + ":" + std::to_string(line_number) + ": ";
    if (line.find('\0') != std::string_view::npos) {
      *error = where + "the line holds a NUL byte: a sweep file is 8-bit or UTF-8 CSV text";
      return false;
    }
    switch (split_fields(line, &fields)) {
      case Record::kOk:
        break;
      case Record::kUnclosedQuote:
        *error = where + "a quoted field is not closed on its line";
        return false;
      case Record::kTextAfterQuote:
        *error = where + "field " + std::to_string(fields.size() + 1) +
                 " has text after its closing quote (quote the whole field: \"\"\"hot\"\" 85 C\")";
        return false;
    }
    // An empty `heading` means that no heading has been seen yet; split_fields gives at least one
    // field, so it is filled from here on.
    if (heading.empty()) {
      heading = fields;
      for (std::size_t k = 0; k < heading.size(); ++k) {
        const std::string& name = heading[k];
        if (name.empty()) {
          *error = where + "column " + std::to_string(k + 1) + " of the heading has no name";
          return false;
        }
        // Ignoring case here also ensures at most one table column and one step column.
        for (std::size_t j = 0; j < k; ++j) {
          if (equals_ignoring_case(heading[j], name)) {
            *error = where;
            *error += "the heading names '" + name + "' twice";
            return false;
          }
        }
        if (equals_ignoring_case(name, "table")) {
          table_column = k;
        } else if (equals_ignoring_case(name, "step")) {
          step_column = k;
        } else {
          sweep->names.push_back(name);
        }
      }
      if (table_column == std::string::npos) {
        *error = where + "the heading has no 'table' column (the tables' names)";
        return false;
      }
      continue;
    }
    // A trailing comma counts as a field: "a,1," has three and fails under a heading of two.
    if (fields.size() != heading.size()) {
      *error = where + std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
               " where the heading names " + std::to_string(heading.size());
      return false;
    }
    SweepEntry entry;
    entry.line = line_number;
    entry.table = fields[table_column];
    if (entry.table.empty()) {
      *error = where + "the line names no table";
      return false;
    }
    // An empty step field leaves the entry's step at 0. Otherwise the number must use up the whole
    // field, so "3x", "3.0" and "+3" are refused, as is a value too large for an int.
    if (step_column != std::string::npos && !fields[step_column].empty()) {
      const std::string& step = fields[step_column];
      int value = 0;
      const auto [end, err] = std::from_chars(step.data(), step.data() + step.size(), value);
      if (err != std::errc() || end != step.data() + step.size() || value < 1) {
        *error = where;
        *error += "step '" + step + "' is not a step number (1, 2, ...)";
        return false;
      }
      entry.step = value;
    }
    for (std::size_t k = 0; k < heading.size(); ++k) {
      if (k == table_column || k == step_column || fields[k].empty()) continue;
      entry.parameters.push_back(make_parameter(heading[k], fields[k]));
    }
    sweep->entries.push_back(std::move(entry));
  }
  // Also reached when the text has nothing but blank lines. A heading with no lines after it is
  // accepted and gives no entries.
  if (heading.empty()) {
    *error = path + ": the sweep file is empty: it needs a heading line with a 'table' column";
    return false;
  }
  return true;
}

bool read_sweep_file(const std::string& path, Sweep* sweep, std::string* error) {
  std::string content;
  if (!read_whole_file(path, kMostSweepBytes, &content, error)) return false;
  if (!parse_sweep(content, path, sweep, error)) return false;
    // The sweep file's folder as written, up to its last separator, so that a message names
    // a table the way the sweep file's own name was spelt ("runs/a.txt").
#ifdef _WIN32
  const std::size_t cut = path.find_last_of("/\\:");
#else
  const std::size_t cut = path.rfind('/');
#endif
  // With no folder in the path, the table names stay as written; absolute names stay so in either
  // case.
  if (cut == std::string::npos) return true;
  const std::string folder = path.substr(0, cut + 1);
  for (SweepEntry& entry : sweep->entries) {
    if (std::filesystem::path(entry.table).is_relative()) entry.table = folder + entry.table;
  }
  return true;
}

namespace {

// The NAME=VALUE pairs of a `.step` line after the word, blanks allowed around each '='
// (`vin = 380 temp=25`); nothing when a word is not part of such a pair.
std::vector<Parameter> step_values(std::string_view line) {
  // Each '=' becomes a word of its own, so "a=1" and "a = 1" both give the three words a, =, 1.
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '=') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
    if (i < line.size() && line[i] == '=') words.push_back(line.substr(i++, 1));
  }
  std::vector<Parameter> values;
  // Words are taken in threes, and one bad group discards the pairs before it: "a=1 b" leaves b
  // without its '=' and value, so the whole line gives nothing.
  for (std::size_t k = 0; k < words.size(); k += 3) {
    if (k + 2 >= words.size() || words[k] == "=" || words[k + 1] != "=" || words[k + 2] == "=") {
      return {};
    }
    values.push_back(make_parameter(std::string(words[k]), words[k + 2]));
  }
  return values;
}

}  // namespace

std::vector<std::vector<Parameter>> parse_step_log(std::string_view content) {
  const std::string text = log_text(content);
  std::vector<std::vector<Parameter>> steps;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    std::string_view line = trimmed(std::string_view(text).substr(at, end - at));
    // CR LF yields an additional empty line here, which is harmless because no line numbers are
    // kept.
    at = end + 1;
    // The line is already trimmed, so a bare ".step" has only five characters and is not counted
    // as a step.
    if (line.size() < 6 || !equals_ignoring_case(line.substr(0, 6), ".step ")) continue;
    // One line per step, in the steps' order: a line whose values cannot be read keeps its
    // place (with no values), so that the steps after it keep theirs.
    steps.push_back(step_values(line.substr(6)));
  }
  return steps;
}

std::vector<std::vector<Parameter>> read_step_log(const std::string& raw_path) {
  std::filesystem::path log{raw_path};
  if (!equals_ignoring_case(log.extension().string(), ".raw")) return {};
  log.replace_extension(".log");
  std::error_code code;
  // The error code overload reports a failed lookup through `code` instead of throwing. The log is
  // optional, so a failed read below is dropped silently as well.
  if (!std::filesystem::is_regular_file(log, code)) return {};
  std::string content;
  std::string ignored;
  if (!read_whole_file(log.string(), kMostLogBytes, &content, &ignored)) return {};
  return parse_step_log(content);
}

}  // namespace rerorev
