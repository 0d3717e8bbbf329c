// The readers' front: the file's bytes, its format, and the reader that format needs.
#include "formats/formats.h"

#include <new>

#include "formats/delimited.h"
#include "formats/raw_reader.h"
#include "formats/scope_capture.h"
#include "formats/table_input.h"
#include "formats/text_probe.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

// One row serves both directions: format_name searches by format, format_from_name by name.
struct Named {
  InputFormat format;
  std::string_view name;
};
// The capture families bring their own names and are searched after this table. kBinary has no
// row, so format_name handles it apart. The order here is the order in which format_names_text
// lists the names.
constexpr Named kNames[] = {
    {InputFormat::kAuto, "auto"},
    {InputFormat::kText, "text"},
    {InputFormat::kDelimited, "delimited"},
    {InputFormat::kNgspiceRaw, "ngspice-raw"},
    {InputFormat::kLtspiceRaw, "ltspice-raw"},
};

// The capture families are asked before the switch, so a new family needs no case there.
// Free-format text matches no case and is listed below the switch.
bool list_any(std::string_view content, const std::string& name, const ReadOptions& options,
              ColumnList* out, std::string* error) {
  const InputFormat format = resolve_format(content, options);
  if (capture_family(format) != nullptr) {
    Capture capture;
    if (!open_capture(content, name, format, &capture, error)) return false;
    describe_capture(capture, format, out);
    return true;
  }
  switch (format) {
    case InputFormat::kNgspiceRaw:
      return list_raw_columns(content, name, RawDialect::kNgspice, options, out, error);
    case InputFormat::kLtspiceRaw:
      return list_raw_columns(content, name, RawDialect::kLtspice, options, out, error);
    case InputFormat::kDelimited:
      return list_delimited_columns(content, name, options, out, error);
    case InputFormat::kBinary:
      *error = binary_data_error(name, content);
      return false;
    default:
      break;
  }
  // The words of the heading become the names. A word without a unit gets a default SignalUnit,
  // which keeps `units` as long as `names`. Steps and plots are reset because `out` may still hold
  // an earlier list.
  out->format = InputFormat::kText;
  out->names = heading_words(content);
  out->units.clear();
  for (const std::string& word : out->names) {
    out->units.push_back(unit_in_name(word).value_or(SignalUnit{}));
  }
  out->steps = 0;
  out->plots.clear();
  out->plot = 0;
  return true;
}

// Chooses in the same order as list_any, but a text table, which list_any can list, ends in an
// error here.
bool read_any(std::string_view content, const std::string& name, const ReadOptions& options,
              const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
              std::vector<std::string>* warnings, std::string* error) {
  const InputFormat format = resolve_format(content, options);
  if (capture_family(format) != nullptr) {
    Capture capture;
    // && keeps read_capture from running on a capture that failed to open.
    return open_capture(content, name, format, &capture, error) &&
           read_capture(capture, content, name, wanted, out, error);
  }
  switch (format) {
    case InputFormat::kNgspiceRaw:
      return read_raw_columns(content, name, RawDialect::kNgspice, options, wanted, out, warnings,
                              error);
    case InputFormat::kLtspiceRaw:
      return read_raw_columns(content, name, RawDialect::kLtspice, options, wanted, out, warnings,
                              error);
    case InputFormat::kDelimited:
      return read_delimited_columns(content, name, options, wanted, out, warnings, error);
    case InputFormat::kBinary:
      *error = binary_data_error(name, content);
      return false;
    default:
      break;
  }
  *error = name + ": a free-format text table, which the text table reader reads";
  return false;
}

}  // namespace

// Falls back in steps: the table, the capture families, "binary", and "?" for a value that none of
// them knows.
std::string_view format_name(InputFormat format) noexcept {
  for (const Named& named : kNames) {
    if (named.format == format) return named.name;
  }
  if (const CaptureFamily* family = capture_family(format)) return family->name;
  if (format == InputFormat::kBinary) return "binary";
  return "?";
}

// Case does not matter: "LTspice-Raw" gives kLtspiceRaw. The table is searched first, so its names
// win over an equal one of a family; an unknown name gives nullopt.
std::optional<InputFormat> format_from_name(std::string_view name) noexcept {
  for (const Named& named : kNames) {
    if (equals_ignoring_case(named.name, name)) return named.format;
  }
  for (const CaptureFamily& family : capture_families()) {
    if (equals_ignoring_case(family.name, name)) return family.format;
  }
  return std::nullopt;
}

std::string format_names_text() {
  std::vector<std::string_view> names;
  for (const Named& named : kNames) names.push_back(named.name);
  for (const CaptureFamily& family : capture_families()) names.push_back(family.name);
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The separator goes before the name: none before the first, " or " before the last, ", "
    // before the others, so three names read "a, b or c". Testing k == 0 first keeps a single name
    // free of " or ".
    text += k == 0 ? "" : k + 1 == names.size() ? " or " : ", ";
    text += names[k];
  }
  return text;
}

bool list_columns_in(std::string_view content, const std::string& name, const ReadOptions& options,
                     ColumnList* out, std::string* error) {
  // Running out of memory becomes an ordinary failure with a message; exceptions of other types
  // pass through to the caller.
  try {
    return list_any(content, name, options, out, error);
  } catch (const std::bad_alloc&) {
    *error = name + ": not enough memory to read the file";
    return false;
  }
}

bool read_columns_in(std::string_view content, const std::string& name, const ReadOptions& options,
                     const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
                     std::vector<std::string>* warnings, std::string* error) {
  try {
    return read_any(content, name, options, wanted, out, warnings, error);
  } catch (const std::bad_alloc&) {
    // The columns read so far are dropped first: the caller gets no half-filled result, and
    // building the message takes memory too.
    out->clear();
    *error = name + ": not enough memory for the values of the traces wanted";
    return false;
  }
}

bool list_columns(const std::string& path, const ReadOptions& options, ColumnList* out,
                  std::string* error) {
  TableInput input;
  // Asks for TableNeed::kHeader, where read_columns leaves that argument at its default. The steps
  // are counted before the list is taken from `input`.
  if (!open_table(path, options, &input, error, TableNeed::kHeader)) return false;
  if (!count_steps(&input, error)) return false;
  *out = input.list();
  return true;
}

bool read_columns(const std::string& path, const ReadOptions& options,
                  const std::vector<std::size_t>& wanted, std::vector<ColumnData>* out,
                  std::vector<std::string>* warnings, std::string* error) {
  TableInput input;
  if (!open_table(path, options, &input, error)) return false;
  // The format is asked of the opened table, so a text table is refused after open_table has
  // succeeded, with the same wording as in read_any.
  if (input.format() == InputFormat::kText) {
    *error = path + ": a free-format text table, which the text table reader reads";
    return false;
  }
  return read_table(&input, wanted, 1, out, warnings, error);
}

}  // namespace rerorev
