#include "formats/scope_hdf5.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/isolated_call.h"
#include "formats/scope_fields.h"
#include "formats/shown_text.h"

#if RERO_HAVE_HDF5
#include "formats/hdf5_library.h"
#endif

namespace rerorev {

bool hdf5_signature(std::string_view head) {
  static constexpr std::string_view kSignature("\x89HDF\r\n\x1a\n", 8);
  for (std::size_t at = 0; at < head.size(); at = at == 0 ? 512 : at * 2) {
    if (head.substr(at, kSignature.size()) == kSignature) return true;
  }
  return false;
}

#if !RERO_HAVE_HDF5

bool hdf5_available() noexcept {
  return false;
}

bool open_hdf5_capture(std::string_view, const std::string& path, Capture*, std::string* error) {
  *error = path +
           ": an HDF5 capture, but this build of rerorev reads no HDF5 files (it was "
           "built without the HDF5 library)";
  return false;
}

#else

namespace {

// The library's functions, once `load_library` has loaded them into this process.
const Hdf5Library& h5() {
  return *load_hdf5_library(nullptr);
}

// The library loaded into this process (the child's, where there is one), false with the
// error naming the file when it cannot be.
bool load_library(const std::string& path, std::string* error) {
  std::string why;
  if (load_hdf5_library(&why) != nullptr) return true;
  *error = path + ": an HDF5 capture, but the HDF5 library (" + hdf5_library_name() +
           ") could not be loaded: " + why;
  return false;
}

// Every call into the library made in this process holds this lock.
std::recursive_mutex& library_lock() {
  static std::recursive_mutex lock;
  return lock;
}

// The library prints its own error stack unless told not to: the messages here say it.
void quiet_library() {
  static const bool quiet = [] {
    h5().Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    return true;
  }();
  (void)quiet;
}

// The file's bytes as the library's in-memory file, never copied: the callbacks hand the
// library the mapped bytes themselves wherever it would copy them, and free nothing (the
// bytes belong to the mapping). Nothing is written: the file is opened read-only.
struct Image {
  const char* data;
  std::size_t size;
};

void* image_malloc(std::size_t size, H5FD_file_image_op_t op, void* udata) {
  const auto* image = static_cast<const Image*>(udata);
  const bool whole = size == image->size;
  switch (op) {
    case H5FD_FILE_IMAGE_OP_PROPERTY_LIST_SET:
    case H5FD_FILE_IMAGE_OP_PROPERTY_LIST_COPY:
    case H5FD_FILE_IMAGE_OP_PROPERTY_LIST_GET:
    case H5FD_FILE_IMAGE_OP_FILE_OPEN:
      return whole ? const_cast<char*>(image->data) : nullptr;
    default:
      return nullptr;
  }
}

void* image_memcpy(void* dest, const void* src, std::size_t, H5FD_file_image_op_t, void*) {
  return dest == src ? dest : nullptr;  // only ever the bytes onto themselves
}

void* image_realloc(void*, std::size_t, H5FD_file_image_op_t, void*) {
  return nullptr;
}
herr_t image_free(void*, H5FD_file_image_op_t, void*) {
  return 0;
}
void* udata_copy(void* udata) {
  return udata;
}
herr_t udata_free(void*) {
  return 0;
}

// The in-memory driver looks for a file of the name it is given even when it has the image:
// a name that no file can have (a folder inside a device), so that a file of the current
// folder is never read in place of the image.
#if defined(_WIN32)
constexpr const char* kNoSuchFile = "\\\\.\\NUL\\rerorev-capture.h5";
#else
constexpr const char* kNoSuchFile = "/dev/null/rerorev-capture.h5";
#endif

constexpr unsigned kReadOnly = 0x0000U;

// The file in `content`, opened read-only from memory; invalid when the library refuses it.
hid_t open_image(std::string_view content, Image* image) {
  image->data = content.data();
  image->size = content.size();
  const hid_t access = h5().Pcreate(h5().file_access);
  if (access < 0) return -1;
  H5FD_file_image_callbacks_t callbacks = {image_malloc, image_memcpy, image_realloc, image_free,
                                           udata_copy,   udata_free,   image};
  hid_t file = -1;
  if (h5().Pset_fapl_core(access, std::size_t{64} * 1024, 0) >= 0 &&
      h5().Pset_file_image_callbacks(access, &callbacks) >= 0 &&
      h5().Pset_file_image(access, const_cast<char*>(content.data()), content.size()) >= 0) {
    // Read-only: H5F_ACC_RDONLY without the version check and open its macro adds, which
    // would call the library by link.
    file = h5().Fopen(kNoSuchFile, kReadOnly, access);
  }
  h5().Pclose(access);
  return file;
}

// One identifier of the library's, closed with its kind's function.
class Id {
 public:
  Id() = default;
  Id(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  Id(const Id&) = delete;
  Id& operator=(const Id&) = delete;
  Id(Id&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
  Id& operator=(Id&& other) noexcept {
    std::swap(id_, other.id_);
    std::swap(close_, other.close_);
    return *this;
  }
  ~Id() {
    if (id_ >= 0 && close_ != nullptr) close_(id_);
  }
  hid_t get() const noexcept { return id_; }
  bool valid() const noexcept { return id_ >= 0; }

 private:
  hid_t id_ = -1;
  herr_t (*close_)(hid_t) = nullptr;
};

// What the library finds in the file: every waveform's column and how its samples become
// values; the time base they share (s).
struct Layout {
  struct Channel {
    std::string name;     // the group's
    std::string y_units;  // as the file gives it
    bool levels = false;  // integer levels: YOrg + level * YInc
    double y_increment = 1;
    double y_origin = 0;
  };
  std::vector<Channel> channels;
  std::uint64_t samples = 0;
  double increment = 0;
  double x0 = 0;
};

// A waveform group's attributes, as the layout names them.
struct Attributes {
  std::int64_t points = 0;
  double x_increment = 0;
  double x_origin = 0;
  double y_increment = 1;
  double y_origin = 0;
  std::string x_units;
  std::string y_units;
};

class Reader {
 public:
  Reader(const std::string& path, std::string* error) : path_(path), error_(error) {}

  bool fail(const std::string& what) const {
    *error_ = path_ + ": " + what;
    return false;
  }

  // A numeric attribute of `group`, converted by the library to the type asked for.
  bool number(hid_t group, const std::string& where, const char* name, hid_t type, void* out,
              bool required = true) const {
    if (h5().Aexists(group, name) <= 0) {
      return !required || fail(where + ": its attribute " + name + " is missing");
    }
    const Id attribute(h5().Aopen(group, name, H5P_DEFAULT), h5().Aclose);
    const Id space(attribute.valid() ? h5().Aget_space(attribute.get()) : -1, h5().Sclose);
    if (!space.valid() || h5().Sget_simple_extent_npoints(space.get()) != 1 ||
        h5().Aread(attribute.get(), type, out) < 0) {
      return fail(where + ": its attribute " + name + " is not a number");
    }
    return true;
  }

  // A text attribute (fixed or variable length); empty when absent.
  bool text(hid_t group, const std::string& where, const char* name, std::string* out) const {
    out->clear();
    if (h5().Aexists(group, name) <= 0) return true;
    const Id attribute(h5().Aopen(group, name, H5P_DEFAULT), h5().Aclose);
    const Id stored(attribute.valid() ? h5().Aget_type(attribute.get()) : -1, h5().Tclose);
    if (!stored.valid() || h5().Tget_class(stored.get()) != H5T_STRING) {
      return fail(where + ": its attribute " + name + " is not text");
    }
    if (h5().Tis_variable_str(stored.get()) > 0) {
      const Id type(h5().Tcopy(h5().c_string), h5().Tclose);
      h5().Tset_size(type.get(), H5T_VARIABLE);
      char* value = nullptr;
      if (h5().Aread(attribute.get(), type.get(), &value) < 0 || value == nullptr) {
        return fail(where + ": its attribute " + name + " cannot be read");
      }
      out->assign(value);
      h5().free_memory(value);
      return true;
    }
    const std::size_t size = h5().Tget_size(stored.get());
    if (size == 0 || size > 4096) return fail(where + ": its attribute " + name + " is not text");
    std::string value(size, '\0');
    const Id type(h5().Tcopy(h5().c_string), h5().Tclose);
    h5().Tset_size(type.get(), size);
    if (h5().Aread(attribute.get(), type.get(), value.data()) < 0) {
      return fail(where + ": its attribute " + name + " cannot be read");
    }
    out->assign(value.data(), std::strlen(value.data()));  // up to its NUL padding
    return true;
  }

  bool attributes(hid_t group, const std::string& where, Attributes* out) const {
    long long points = 0;
    if (!number(group, where, "NumPoints", h5().native_llong, &points) ||
        !number(group, where, "XInc", h5().native_double, &out->x_increment) ||
        !number(group, where, "XOrg", h5().native_double, &out->x_origin) ||
        !number(group, where, "YInc", h5().native_double, &out->y_increment, false) ||
        !number(group, where, "YOrg", h5().native_double, &out->y_origin, false) ||
        !text(group, where, "XUnits", &out->x_units) ||
        !text(group, where, "YUnits", &out->y_units)) {
      return false;
    }
    out->points = points;
    if (points <= 0)
      return fail(where + ": NumPoints " + std::to_string(points) + " is not a count");
    if (!(out->x_increment > 0) || !std::isfinite(out->x_increment)) {
      return fail(where + ": XInc " + number_text(out->x_increment) + " is not a positive time");
    }
    if (!std::isfinite(out->x_origin)) return fail(where + ": XOrg is not a time");
    if (!std::isfinite(out->y_increment) || !std::isfinite(out->y_origin)) {
      return fail(where + ": YInc or YOrg is not a number");
    }
    return true;
  }

  // The group's data set: "<group>Data", else its only data set.
  bool data_set(hid_t group, const std::string& name, const std::string& where, Id* out) const {
    const std::string wanted = name + "Data";
    if (h5().Lexists(group, wanted.c_str(), H5P_DEFAULT) > 0) {
      *out = Id(h5().Dopen2(group, wanted.c_str(), H5P_DEFAULT), h5().Dclose);
    }
    if (!out->valid()) return fail(where + ": it holds no data set '" + shown_text(wanted) + "'");
    return true;
  }

  // The samples' shape and kind: one dimension of NumPoints numbers.
  bool check_samples(const Id& data, const std::string& where, const Attributes& a,
                     bool* levels) const {
    const Id space(h5().Dget_space(data.get()), h5().Sclose);
    hsize_t dims[2] = {0, 0};
    if (!space.valid() || h5().Sget_simple_extent_ndims(space.get()) != 1 ||
        h5().Sget_simple_extent_dims(space.get(), dims, nullptr) != 1) {
      return fail(where + ": its data set is not one row of samples");
    }
    if (dims[0] != static_cast<hsize_t>(a.points)) {
      return fail(where + ": NumPoints " + std::to_string(a.points) + ", but its data set holds " +
                  std::to_string(dims[0]) + " samples");
    }
    const Id type(h5().Dget_type(data.get()), h5().Tclose);
    const H5T_class_t kind = type.valid() ? h5().Tget_class(type.get()) : H5T_NO_CLASS;
    if (kind != H5T_FLOAT && kind != H5T_INTEGER) {
      return fail(where + ": its data set holds no numbers");
    }
    *levels = kind == H5T_INTEGER;
    return stored_in_file(data, where, a, h5().Tget_size(type.get()));
  }

  // Samples the file stores: a data set of more samples than its bytes hold (a damaged
  // size, or one never written, read as its fill value) would yield doubles out of
  // nothing, as many as its size says. Compressed samples may take a thousandth of
  // their size.
  bool stored_in_file(const Id& data, const std::string& where, const Attributes& a,
                      std::size_t width) const {
    const Id plist(h5().Dget_create_plist(data.get()), h5().Pclose);
    const int filters = plist.valid() ? h5().Pget_nfilters(plist.get()) : -1;
    const hsize_t stored = h5().Dget_storage_size(data.get());
    const long double needed = static_cast<long double>(a.points) *
                               static_cast<long double>(width) / (filters == 0 ? 1.0L : 1024.0L);
    if (filters < 0 || static_cast<long double>(stored) < needed) {
      return fail(where + ": its data set stores " + std::to_string(stored) +
                  " bytes, too few for its " + std::to_string(a.points) + " samples");
    }
    return true;
  }

 private:
  const std::string& path_;
  std::string* error_;
};

// The names of the links in `group`, in the order they were made where the file tracks
// it, else by name.
std::vector<std::string> member_names(hid_t group) {
  std::vector<std::string> names;
  H5G_info_t info;
  if (h5().Gget_info(group, &info) < 0) return names;
  for (const H5_index_t index : {H5_INDEX_CRT_ORDER, H5_INDEX_NAME}) {
    names.clear();
    for (hsize_t i = 0; i < info.nlinks; ++i) {
      const ssize_t size =
          h5().Lget_name_by_idx(group, ".", index, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
      if (size < 0) break;
      std::string name(static_cast<std::size_t>(size) + 1, '\0');
      h5().Lget_name_by_idx(group, ".", index, H5_ITER_INC, i, name.data(), name.size(),
                            H5P_DEFAULT);
      name.resize(static_cast<std::size_t>(size));
      names.push_back(std::move(name));
    }
    if (names.size() == info.nlinks) break;
  }
  return names;
}

// A unit attribute ("Second", "Volt", "Ampere", "mV"): its dimension and power of ten,
// shown as the base unit the values are brought to.
SignalUnit unit_of(const std::string& text) {
  if (text.empty()) return SignalUnit{};
  std::optional<SignalUnit> unit = parse_unit(text);
  if (!unit) return SignalUnit{Dimension::kUnknown, 0, text};
  if (unit->dimension != Dimension::kUnknown && unit->dimension != Dimension::kIndex) {
    unit->text = std::string(base_unit_symbol(unit->dimension));
  }
  return *unit;
}

// One waveform group: its column.
bool read_waveform(const Reader& reader, hid_t waveforms, const std::string& name,
                   Attributes* attributes, Layout::Channel* channel) {
  const std::string where = "waveform '" + shown_text(name) + "'";
  const Id group(h5().Gopen2(waveforms, name.c_str(), H5P_DEFAULT), h5().Gclose);
  if (!group.valid()) return reader.fail(where + " is not a group");
  if (!reader.attributes(group.get(), where, attributes)) return false;
  Id data;
  if (!reader.data_set(group.get(), name, where, &data)) return false;
  if (!reader.check_samples(data, where, *attributes, &channel->levels)) return false;
  const SignalUnit x_unit = unit_of(attributes->x_units);
  if (!attributes->x_units.empty() && x_unit.dimension != Dimension::kTime) {
    return reader.fail(where + ": XUnits '" + shown_text(attributes->x_units) +
                       "' is not a time: not a time record");
  }
  attributes->x_increment = to_base_unit(attributes->x_increment, x_unit.exponent);
  attributes->x_origin = to_base_unit(attributes->x_origin, x_unit.exponent);
  channel->y_increment = attributes->y_increment;
  channel->y_origin = attributes->y_origin;
  channel->name = name;
  channel->y_units = attributes->y_units;
  return true;
}

bool read_layout(const Reader& reader, hid_t file, Layout* out) {
  if (h5().Lexists(file, "Waveforms", H5P_DEFAULT) <= 0) {
    // What the file holds instead, so that its layout can be told apart.
    const Id root(h5().Gopen2(file, "/", H5P_DEFAULT), h5().Gclose);
    std::string found;
    const std::vector<std::string> names =
        root.valid() ? member_names(root.get()) : std::vector<std::string>{};
    for (std::size_t k = 0; k < names.size() && k < 4; ++k) {
      found += (k == 0 ? "'" : ", '") + shown_text(names[k]) + "'";
    }
    if (names.size() > 4) found += ", ...";
    return reader.fail(
        "an HDF5 file without a /Waveforms group (its top level holds " +
        (found.empty() ? std::string("nothing") : found) +
        "): its layout is not one this reader knows (Keysight's /Waveforms/<channel> groups)");
  }
  const Id waveforms(h5().Gopen2(file, "Waveforms", H5P_DEFAULT), h5().Gclose);
  if (!waveforms.valid()) return reader.fail("/Waveforms is not a group");
  const std::vector<std::string> names = member_names(waveforms.get());
  if (names.empty()) return reader.fail("/Waveforms holds no waveform");
  Attributes first;
  for (std::size_t k = 0; k < names.size(); ++k) {
    Attributes attributes;
    Layout::Channel channel;
    if (!read_waveform(reader, waveforms.get(), names[k], &attributes, &channel)) return false;
    if (k == 0) {
      first = attributes;
    } else if (attributes.points != first.points || attributes.x_increment != first.x_increment ||
               std::fabs(attributes.x_origin - first.x_origin) > first.x_increment * 1e-6) {
      return reader.fail(
          "waveform '" + shown_text(names[k]) + "' has " + std::to_string(attributes.points) +
          " points every " + number_text(attributes.x_increment) + " s from " +
          number_text(attributes.x_origin) + " s, '" + shown_text(names[0]) + "' " +
          std::to_string(first.points) + " every " + number_text(first.x_increment) + " s from " +
          number_text(first.x_origin) + " s: the waveforms of one file must share their time base");
    }
    out->channels.push_back(std::move(channel));
  }
  out->samples = static_cast<std::uint64_t>(first.points);
  out->increment = first.x_increment;
  out->x0 = first.x_origin;
  return true;
}

// The library's work on the file in `content`, wherever it runs: its layout.
bool inspect(std::string_view content, const std::string& path, Layout* out, std::string* error) {
  if (!load_library(path, error)) return false;
  quiet_library();
  Image image{};  // outlives the file, which is closed first
  const Id file(content.empty() ? -1 : open_image(content, &image), h5().Fclose);
  const Reader reader(path, error);
  if (!file.valid()) {
    return reader.fail("the HDF5 library cannot open it as an HDF5 file (damaged or cut short?)");
  }
  return read_layout(reader, file.get(), out);
}

// Samples read and handed on at a time: 512 KiB of doubles.
constexpr std::uint64_t kChunk = std::uint64_t{1} << 16;

// The library's work: the `count` samples of waveform group `name` (column `channel`) as
// doubles, handed to `take` a chunk at a time; false with the error (empty when `take`
// refused a chunk).
bool read_samples(std::string_view content, const std::string& path, const std::string& name,
                  std::size_t channel, std::uint64_t count,
                  const std::function<bool(const double*, std::uint64_t)>& take,
                  std::string* error) {
  if (!load_library(path, error)) return false;
  quiet_library();
  Image image{};
  const Id file(open_image(content, &image), h5().Fclose);
  const Id waveforms(file.valid() ? h5().Gopen2(file.get(), "Waveforms", H5P_DEFAULT) : -1,
                     h5().Gclose);
  const Id group(waveforms.valid() ? h5().Gopen2(waveforms.get(), name.c_str(), H5P_DEFAULT) : -1,
                 h5().Gclose);
  const std::string data_name = name + "Data";
  const Id data(group.valid() ? h5().Dopen2(group.get(), data_name.c_str(), H5P_DEFAULT) : -1,
                h5().Dclose);
  const Id space(data.valid() ? h5().Dget_space(data.get()) : -1, h5().Sclose);
  const std::string failed = path + ": the HDF5 library cannot read the samples of channel " +
                             std::to_string(channel + 1) + " (damaged or cut short?)";
  hsize_t dims[1] = {0};
  if (!space.valid() || h5().Sget_simple_extent_ndims(space.get()) != 1 ||
      h5().Sget_simple_extent_dims(space.get(), dims, nullptr) != 1 || dims[0] != count) {
    *error = failed;
    return false;
  }
  std::vector<double> chunk(static_cast<std::size_t>(std::min(count, kChunk)));
  for (std::uint64_t at = 0; at < count;) {
    hsize_t start = at;
    hsize_t size = std::min(kChunk, count - at);
    const Id memory(h5().Screate_simple(1, &size, nullptr), h5().Sclose);
    if (!memory.valid() ||
        h5().Sselect_hyperslab(space.get(), H5S_SELECT_SET, &start, nullptr, &size, nullptr) < 0 ||
        h5().Dread(data.get(), h5().native_double, memory.get(), space.get(), H5P_DEFAULT,
                   chunk.data()) < 0) {
      *error = failed;
      return false;
    }
    if (!take(chunk.data(), size)) {
      error->clear();
      return false;
    }
    at += size;
  }
  return true;
}

// --- The library's work in a child process (isolated_call.h), its answer in frames: a tag,
// the payload's size (8 bytes), the payload.

constexpr char kLayoutTag = 'L';
constexpr char kSamplesTag = 'S';
constexpr char kErrorTag = 'E';
constexpr std::uint64_t kMaxLayoutBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t kMaxErrorBytes = std::uint64_t{64} << 10;
// A child silent this long while its answer is awaited has hung (the library loops on
// some damaged files). Its work between two answers is at most one chunk of samples, or
// the walk of the file's groups: milliseconds, even on a busy machine.
constexpr std::chrono::milliseconds kStallLimit{4000};
// What the library may allocate in the child: its caches and a chunk of the data set
// (a damaged file can ask it for any size).
constexpr std::size_t kMemoryBudget = std::size_t{2} << 30;

std::string frame_header(char tag, std::uint64_t size) {
  std::string header(1 + sizeof size, tag);
  std::memcpy(header.data() + 1, &size, sizeof size);
  return header;
}

bool send_frame(int fd, char tag, std::string_view payload) {
  return IsolatedCall::send(fd, frame_header(tag, payload.size())) &&
         IsolatedCall::send(fd, payload);
}

bool receive_header(IsolatedCall* call, char* tag, std::uint64_t* size, std::string* failure) {
  char header[1 + sizeof *size];
  if (!call->receive(header, sizeof header, failure)) return false;
  *tag = header[0];
  std::memcpy(size, header + 1, sizeof *size);
  return true;
}

// An error frame's message, which names the file itself.
bool receive_error(IsolatedCall* call, std::uint64_t size, std::string* message,
                   std::string* failure) {
  if (size > kMaxErrorBytes) {
    *failure = "sent an error of " + std::to_string(size) + " bytes about this file";
    return false;
  }
  message->assign(static_cast<std::size_t>(size), '\0');
  return call->receive(message->data(), message->size(), failure);
}

class Encoder {
 public:
  void number(std::uint64_t value) { append(&value, sizeof value); }
  void number(double value) { append(&value, sizeof value); }
  void text(const std::string& value) {
    number(static_cast<std::uint64_t>(value.size()));
    bytes_ += value;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  void append(const void* value, std::size_t size) {
    bytes_.append(static_cast<const char*>(value), size);
  }
  std::string bytes_;
};

// Reads what Encoder wrote; once anything is missing every read fails.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : rest_(bytes) {}
  bool number(std::uint64_t* value) { return take(value, sizeof *value); }
  bool number(double* value) { return take(value, sizeof *value); }
  bool text(std::string* value) {
    std::uint64_t size = 0;
    if (!number(&size) || size > rest_.size()) return false;
    value->assign(rest_.substr(0, static_cast<std::size_t>(size)));
    rest_.remove_prefix(static_cast<std::size_t>(size));
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  bool take(void* value, std::size_t size) {
    if (rest_.size() < size) return false;
    std::memcpy(value, rest_.data(), size);
    rest_.remove_prefix(size);
    return true;
  }
  std::string_view rest_;
};

std::string encode(const Layout& layout) {
  Encoder out;
  out.number(layout.samples);
  out.number(layout.increment);
  out.number(layout.x0);
  out.number(static_cast<std::uint64_t>(layout.channels.size()));
  for (const Layout::Channel& channel : layout.channels) {
    out.text(channel.name);
    out.text(channel.y_units);
    out.number(std::uint64_t{channel.levels ? 1U : 0U});
    out.number(channel.y_increment);
    out.number(channel.y_origin);
  }
  return out.bytes();
}

bool decode(std::string_view bytes, Layout* layout) {
  Decoder in(bytes);
  std::uint64_t channels = 0;
  if (!in.number(&layout->samples) || !in.number(&layout->increment) || !in.number(&layout->x0) ||
      !in.number(&channels) || channels > bytes.size()) {
    return false;
  }
  layout->channels.resize(static_cast<std::size_t>(channels));
  for (Layout::Channel& channel : layout->channels) {
    std::uint64_t levels = 0;
    if (!in.text(&channel.name) || !in.text(&channel.y_units) || !in.number(&levels) ||
        levels > 1 || !in.number(&channel.y_increment) || !in.number(&channel.y_origin)) {
      return false;
    }
    channel.levels = levels == 1;
  }
  return in.done();
}

// What the reader's side needs of any layout, wherever it was read: a column at least,
// a count whose doubles fit in memory's sizes, a finite positive increment and finite
// numbers.
bool plausible(const Layout& layout) {
  if (layout.channels.empty() || layout.samples == 0 ||
      layout.samples > std::numeric_limits<std::size_t>::max() / sizeof(double) ||
      !(layout.increment > 0) || !std::isfinite(layout.increment) || !std::isfinite(layout.x0)) {
    return false;
  }
  for (const Layout::Channel& channel : layout.channels) {
    if (!std::isfinite(channel.y_increment) || !std::isfinite(channel.y_origin)) return false;
  }
  return true;
}

std::string library_failed(const std::string& path, const std::string& failure) {
  return path + ": the HDF5 library " + failure;
}

bool inspect_apart(std::string_view content, const std::string& path, Layout* out,
                   std::string* error) {
  IsolatedCall call(kStallLimit, kMemoryBudget);
  std::string failure;
  const auto work = [&](int fd) {
    Layout layout;
    std::string message;
    if (inspect(content, path, &layout, &message)) {
      send_frame(fd, kLayoutTag, encode(layout));
    } else {
      send_frame(fd, kErrorTag, message.substr(0, kMaxErrorBytes));
    }
  };
  char tag = 0;
  std::uint64_t size = 0;
  if (!call.start(work, &failure) || !receive_header(&call, &tag, &size, &failure)) {
    *error = library_failed(path, failure);
    return false;
  }
  if (tag == kErrorTag) {
    if (!receive_error(&call, size, error, &failure)) *error = library_failed(path, failure);
    return false;
  }
  std::string payload;
  if (tag != kLayoutTag || size > kMaxLayoutBytes) {
    failure = "sent a malformed answer about this file";
  } else {
    payload.resize(static_cast<std::size_t>(size));
    if (call.receive(payload.data(), payload.size(), &failure) && call.finish(&failure)) {
      if (decode(payload, out)) return true;
      failure = "sent a malformed answer about this file";
    }
  }
  *error = library_failed(path, failure);
  return false;
}

// The samples straight into `values`, the child's chunks received in place.
bool read_samples_apart(std::string_view content, const std::string& path, const std::string& name,
                        std::size_t channel, std::uint64_t count, double* values,
                        std::string* error) {
  IsolatedCall call(kStallLimit, kMemoryBudget);
  std::string failure;
  const auto work = [&](int fd) {
    std::string message;
    const auto take = [fd](const double* chunk, std::uint64_t n) {
      return send_frame(fd, kSamplesTag,
                        std::string_view(reinterpret_cast<const char*>(chunk), n * sizeof *chunk));
    };
    if (!read_samples(content, path, name, channel, count, take, &message) && !message.empty()) {
      send_frame(fd, kErrorTag, message.substr(0, kMaxErrorBytes));
    }
  };
  if (!call.start(work, &failure)) {
    *error = library_failed(path, failure);
    return false;
  }
  for (std::uint64_t done = 0; done < count;) {
    char tag = 0;
    std::uint64_t size = 0;
    if (!receive_header(&call, &tag, &size, &failure)) break;
    if (tag == kErrorTag) {
      if (!receive_error(&call, size, error, &failure)) break;
      return false;
    }
    if (tag != kSamplesTag || size == 0 || size % sizeof(double) != 0 ||
        size / sizeof(double) > count - done) {
      failure = "sent malformed samples of this file";
      break;
    }
    if (!call.receive(values + done, static_cast<std::size_t>(size), &failure)) break;
    done += size / sizeof(double);
    if (done == count && call.finish(&failure)) return true;
  }
  *error = library_failed(path, failure);
  return false;
}

// Where no child process can be had, the library's work is done here, one call at a time.
bool inspect_here(std::string_view content, const std::string& path, Layout* out,
                  std::string* error) {
  const std::lock_guard<std::recursive_mutex> hold(library_lock());
  return inspect(content, path, out, error);
}

bool read_samples_here(std::string_view content, const std::string& path, const std::string& name,
                       std::size_t channel, std::uint64_t count, double* values,
                       std::string* error) {
  const std::lock_guard<std::recursive_mutex> hold(library_lock());
  std::uint64_t done = 0;
  const auto take = [&](const double* chunk, std::uint64_t n) {
    std::memcpy(values + done, chunk, n * sizeof *chunk);
    done += n;
    return true;
  };
  return read_samples(content, path, name, channel, count, take, error);
}

// The capture of a layout: its columns, units, time base, and the decode that reads
// and scales the samples.
void describe(std::string_view content, const std::string& path, const Layout& layout,
              Capture* out) {
  out->family = "HDF5";
  std::vector<int> exponents;
  for (const Layout::Channel& channel : layout.channels) {
    CaptureChannel column;
    column.name = channel.name;
    column.unit = unit_of(channel.y_units);
    exponents.push_back(column.unit.exponent);
    column.unit.exponent = 0;  // the decode brings the values to the base unit
    column.segments.push_back(SampleRun{});
    out->channels.push_back(std::move(column));
  }
  out->samples = layout.samples;
  out->increment = layout.increment;
  out->segment_x0 = {layout.x0};
  auto shared = std::make_shared<const Layout>(layout);
  out->decode = [content, path, shared, exponents](std::size_t channel, std::size_t, double* values,
                                                   std::string* failure) {
    const Layout::Channel& waveform = shared->channels[channel];
    const std::uint64_t count = shared->samples;
    const bool read =
        isolated_calls_available()
            ? read_samples_apart(content, path, waveform.name, channel, count, values, failure)
            : read_samples_here(content, path, waveform.name, channel, count, values, failure);
    if (!read) return false;
    if (waveform.levels) {
      for (std::uint64_t i = 0; i < count; ++i) {
        values[i] = values[i] * waveform.y_increment + waveform.y_origin;
      }
    }
    if (exponents[channel] != 0) {
      for (std::uint64_t i = 0; i < count; ++i) {
        values[i] = to_base_unit(values[i], exponents[channel]);
      }
    }
    return true;
  };
}

}  // namespace

bool hdf5_available() noexcept {
  return true;
}

bool open_hdf5_capture(std::string_view content, const std::string& path, Capture* out,
                       std::string* error) {
  Layout layout;
  const bool read = isolated_calls_available() ? inspect_apart(content, path, &layout, error)
                                               : inspect_here(content, path, &layout, error);
  if (!read) return false;
  if (!plausible(layout)) {
    *error = library_failed(path, "gave an implausible layout for this file");
    return false;
  }
  describe(content, path, layout, out);
  return true;
}

#endif

}  // namespace rerorev
