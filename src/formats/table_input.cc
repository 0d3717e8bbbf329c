/*
 * Opens a table of any supported format and later reads the wanted columns from it. The first
 * bytes decide the format; a text table then takes over the file handle, and for other formats the
 * held bytes do. Opening leaves names, units and layout in the input object, which step counting
 * and reading both rely on, so a successful open must come first. Work on held bytes is followed
 * by a check that the file did not change meanwhile, and running out of memory in the guarded
 * steps becomes an error message.
 */
#include "formats/table_input.h"

#include <memory>
#include <new>
#include <string_view>

#include "formats/raw_reader.h"
#include "formats/text_probe.h"
#include "platform/input_file.h"

namespace rerorev {

namespace {

// How much of a raw file that cannot be mapped is read for its headers alone.
constexpr std::size_t kHeaderBytes = std::size_t{16} << 20;

// Closes a handle nothing else has taken over yet.
struct HeldHandle {
  // Setting this to kNoFile gives up ownership. Copying is barred because two holders would close
  // the same handle twice.
  FileHandle handle;
  explicit HeldHandle(FileHandle h) : handle(h) {}
  HeldHandle(const HeldHandle&) = delete;
  HeldHandle& operator=(const HeldHandle&) = delete;
  ~HeldHandle() {
    if (handle != kNoFile) platform_close(handle);
  }
};

// The first bytes of the file, as many as detection looks at (fewer at its end), in a
// buffer each thread keeps for the tables it opens: nothing holds them past the open.
bool read_head(const InputFile& file, const std::string& path, std::string_view* head,
               std::string* error) {
  // `head` points into this buffer, so the next open on the same thread overwrites it.
  thread_local const std::unique_ptr<char[]> buffer(new char[kDetectBytes]);
  std::size_t got = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the buffer is full or
  // a count of 0 marks the end.
  while (got < kDetectBytes) {
    const std::ptrdiff_t count = platform_read(file.handle, buffer.get() + got, kDetectBytes - got);
    if (count < 0) {
      *error = path + ": the file cannot be read";
      return false;
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  *head = std::string_view(buffer.get(), got);
  return true;
}

bool open_text(const std::string& path, const InputFile& file, std::string_view head,
               TextTable* text, std::string* text_error, ColumnList* list, std::string* error) {
  list->format = InputFormat::kText;
  if (!text->open(path, file, head, error)) {
    // A table that is merely empty does not fail the open: its message is set aside, and
    // read_table reports it when values are asked for.
    if (!text->empty()) return false;
    *text_error = std::move(*error);  // an empty table lists no names
    error->clear();
    return true;
  }
  // The listing's names are the ones the columns are looked up in.
  list->names = text->names();
  list->units.clear();
  for (const std::string& word : list->names) {
    // A name without a recognised unit gets a default one, which keeps `units` in step with
    // `names`.
    list->units.push_back(unit_in_name(word).value_or(SignalUnit{}));
  }
  return true;
}

}  // namespace

const std::vector<std::string>& TableInput::column_names() const noexcept {
  return text_ ? text_->names() : list_.names;
}

bool open_table(const std::string& path, const ReadOptions& options, TableInput* input,
                std::string* error, TableNeed need) {
  input->path_ = path;
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  HeldHandle held{file.handle};
  try {
    std::string_view head;
    // These bytes have now been taken from the handle, so `head` is passed on with the file to
    // whichever reader takes over.
    if (!read_head(file, path, &head, error)) return false;
    const InputFormat format = resolve_format(head, options);  // found once, from these bytes
    if (format == InputFormat::kBinary) {
      *error = binary_data_error(path, head);
      return false;
    }
    if (format == InputFormat::kText) {
      // Created while `held` still owns the handle: if the allocation throws, the handle is closed
      // on the way out.
      input->text_ = std::make_unique<TextTable>();
      held.handle = kNoFile;  // the text table owns it from here
      return open_text(path, file, head, input->text_.get(), &input->text_error_, &input->list_,
                       error);
    }
    held.handle = kNoFile;  // the bytes own it from here
    // A capture's header is checked against the whole file: every sample must be in it.
    const bool capture = capture_family(format) != nullptr;
    // The 16 MiB bound applies only when just the header is needed and the format is not a
    // capture; otherwise the largest std::size_t sets no practical limit.
    if (!input->bytes_.adopt(
            file, path, head, error,
            need == TableNeed::kHeader && !capture ? kHeaderBytes : static_cast<std::size_t>(-1))) {
      return false;
    }
    // A negative size means that it is not known, and the number of bytes held is used instead.
    const std::uint64_t file_size =
        file.size >= 0 ? static_cast<std::uint64_t>(file.size) : input->bytes_.bytes().size();
    const std::string_view content = input->bytes_.bytes();
    bool ok = false;
    if (capture) {
      input->capture_ = std::make_unique<Capture>();
      ok = open_capture(content, path, format, input->capture_.get(), error);
      if (ok) describe_capture(*input->capture_, format, &input->list_);
    } else if (format == InputFormat::kDelimited) {
      ok =
          find_delimited_layout(content, options.force_decimal_comma, path, &input->layout_, error);
      if (ok) {
        input->list_.format = InputFormat::kDelimited;
        input->list_.names = input->layout_.names;
        input->list_.units = input->layout_.units;
      }
    } else {
      // Binary, text, capture and delimited formats are dealt with above, so whatever is not
      // ngspice here is read as LTspice.
      input->dialect_ =
          format == InputFormat::kNgspiceRaw ? RawDialect::kNgspice : RawDialect::kLtspice;
      ok = open_raw_plot(content, path, input->dialect_, options, &input->plots_, &input->plot_,
                         &input->open_warnings_, error, file_size);
      if (ok) describe_raw_plot(input->plots_, input->plot_, input->dialect_, &input->list_);
      ok = ok && raw_sweep_plots(input->plots_, options, path, &input->sweep_, error);
    }
    // Tested before `ok` is returned, so that a parse error in a file that was changing is
    // reported as the change.
    if (input->bytes_.changed()) {
      *error = path + ": the file changed while it was read";
      return false;
    }
    return ok;
  } catch (const std::bad_alloc&) {
    *error = path + ": not enough memory to read the file";
    return false;
  }
}

// Has three outcomes. Several plots with none stepped count as one step each, so five plots give
// 5. Where nothing is stepped and there is no sweep, the listing's count is left as it was.
// Otherwise the steps are counted from the data.
bool count_steps(TableInput* input, std::string* error) {
  // Formats other than raw have no plots, so they come out as not stepped and return early.
  bool stepped = !input->plots_.empty() && input->plots_[input->plot_].stepped;
  for (std::size_t p : input->sweep_) stepped = stepped || input->plots_[p].stepped;
  if (!input->sweep_.empty() && !stepped) {
    input->list_.steps = static_cast<int>(input->sweep_.size());
    return true;
  }
  if (!stepped) return true;
  // An open for the header alone may hold only the first part of the file, which is not enough to
  // count from.
  if (!input->bytes_.whole()) {
    *error = input->path_ + ": not enough memory for the time values that count the steps";
    return false;
  }
  try {
    const bool counted =
        input->sweep_.empty()
            ? count_raw_steps(input->bytes_.bytes(), input->path_, input->dialect_,
                              input->plots_[input->plot_], &input->list_.steps, error)
            : count_raw_sweep_steps(input->bytes_.bytes(), input->path_, input->dialect_,
                                    input->plots_, input->sweep_, &input->list_.steps, error);
    if (!counted) return false;
  } catch (const std::bad_alloc&) {
    *error = input->path_ + ": not enough memory to read the file";
    return false;
  }
  if (input->bytes_.changed()) {
    *error = input->path_ + ": the file changed while it was read";
    return false;
  }
  return true;
}

bool read_table(TableInput* input, const std::vector<std::size_t>& wanted, int threads,
                std::vector<ColumnData>* out, std::vector<std::string>* warnings,
                std::string* error) {
  // Cleared at the start and again on later failures, so a false return leaves no columns behind.
  // Warnings may have been added even so.
  out->clear();
  const std::string& path = input->path_;
  if (input->format() == InputFormat::kText) {
    if (!input->text_error_.empty()) {
      *error = input->text_error_;
      return false;
    }
    if (!input->text_ || wanted.size() < kQuantities || wanted.size() > kAllQuantities) {
      *error =
          path + ": a text table is read by its seven quantities and, at will, the optional ones";
      return false;
    }
    ColumnIndices columns{};
    // Wanted columns count from 0 and these indices from 1, so column 0 becomes 1. Quantities not
    // asked for keep 0, a value no wanted column can produce.
    for (std::size_t q = 0; q < wanted.size(); ++q) columns[q] = static_cast<int>(wanted[q]) + 1;
    Waveforms w;
    if (!input->text_->read(columns, &w, warnings, error, threads)) return false;
    try {
      ColumnData data;
      data.columns.reserve(wanted.size());
      // Points at the columns inside `w`, in the order of the quantities, so they can be moved out
      // without copying the samples.
      const auto read = quantity_columns(&w);
      for (std::size_t q = 0; q < wanted.size(); ++q) data.columns.push_back(std::move(*read[q]));
      out->push_back(std::move(data));
    } catch (const std::bad_alloc&) {
      *error = path + ": not enough memory for the table's rows";
      return false;
    }
    return true;
  }
  if (!input->bytes_.whole()) {
    *error = path + ": not enough memory to read the file";
    return false;
  }
  input->bytes_.will_read_all();
  const std::string_view content = input->bytes_.bytes();
  bool ok = false;
  try {
    // Opening has no list of warnings to fill, so those it found are handed over here, again on
    // each read.
    warnings->insert(warnings->end(), input->open_warnings_.begin(), input->open_warnings_.end());
    if (input->capture_) {
      ok = read_capture(*input->capture_, content, path, wanted, out, error);
    } else if (input->format() == InputFormat::kDelimited) {
      ok = read_delimited_rows(content, path, input->layout_, wanted, out, warnings, error);
    } else {
      ok = input->sweep_.empty() ? read_raw_plot(content, path, input->dialect_,
                                                 input->plots_[input->plot_], wanted, out, error)
                                 : read_raw_sweep(content, path, input->dialect_, input->plots_,
                                                  input->sweep_, wanted, out, error);
    }
  } catch (const std::bad_alloc&) {
    out->clear();
    *error = path + ": not enough memory for the values of the traces wanted";
    return false;
  }
  // Values from a file that changed may mix two states, so they are discarded even if the read
  // itself succeeded.
  if (input->bytes_.changed()) {
    out->clear();
    *error = path + ": the file changed while it was read";
    return false;
  }
  if (!ok) out->clear();
  return ok;
}

}  // namespace rerorev
