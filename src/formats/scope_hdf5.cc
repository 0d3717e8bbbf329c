#include "formats/scope_hdf5.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/scope_fields.h"
#include "formats/shown_text.h"

#if RERO_HAVE_HDF5
#include <hdf5.h>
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

// Every call into the library holds this lock.
std::recursive_mutex& library_lock() {
  static std::recursive_mutex lock;
  return lock;
}

// The library prints its own error stack unless told not to: the messages here say it.
void quiet_library() {
  static const bool quiet = [] {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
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

// The file in `content`, opened read-only from memory; invalid when the library refuses it.
hid_t open_image(std::string_view content, Image* image) {
  image->data = content.data();
  image->size = content.size();
  const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
  if (access < 0) return -1;
  H5FD_file_image_callbacks_t callbacks = {image_malloc, image_memcpy, image_realloc, image_free,
                                           udata_copy,   udata_free,   image};
  hid_t file = -1;
  if (H5Pset_fapl_core(access, std::size_t{64} * 1024, 0) >= 0 &&
      H5Pset_file_image_callbacks(access, &callbacks) >= 0 &&
      H5Pset_file_image(access, const_cast<char*>(content.data()), content.size()) >= 0) {
    file = H5Fopen(kNoSuchFile, H5F_ACC_RDONLY, access);
  }
  H5Pclose(access);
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

// The open file and the data set of each waveform, kept for the capture's decode.
struct OpenFile {
  Image image{};  // the callbacks' data, for as long as the file is open
  Id file;
  struct Waveform {
    Id data;
    bool levels = false;  // integer levels: YOrg + level * YInc
    double y_increment = 1;
    double y_origin = 0;
    int exponent = 0;  // of the y unit: the value times 10^exponent is in V or A
  };
  std::vector<Waveform> waveforms;

  ~OpenFile() {
    const std::lock_guard<std::recursive_mutex> hold(library_lock());
    waveforms.clear();
    file = Id();
  }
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
    if (H5Aexists(group, name) <= 0) {
      return !required || fail(where + ": its attribute " + name + " is missing");
    }
    const Id attribute(H5Aopen(group, name, H5P_DEFAULT), H5Aclose);
    const Id space(attribute.valid() ? H5Aget_space(attribute.get()) : -1, H5Sclose);
    if (!space.valid() || H5Sget_simple_extent_npoints(space.get()) != 1 ||
        H5Aread(attribute.get(), type, out) < 0) {
      return fail(where + ": its attribute " + name + " is not a number");
    }
    return true;
  }

  // A text attribute (fixed or variable length); empty when absent.
  bool text(hid_t group, const std::string& where, const char* name, std::string* out) const {
    out->clear();
    if (H5Aexists(group, name) <= 0) return true;
    const Id attribute(H5Aopen(group, name, H5P_DEFAULT), H5Aclose);
    const Id stored(attribute.valid() ? H5Aget_type(attribute.get()) : -1, H5Tclose);
    if (!stored.valid() || H5Tget_class(stored.get()) != H5T_STRING) {
      return fail(where + ": its attribute " + name + " is not text");
    }
    if (H5Tis_variable_str(stored.get()) > 0) {
      const Id type(H5Tcopy(H5T_C_S1), H5Tclose);
      H5Tset_size(type.get(), H5T_VARIABLE);
      char* value = nullptr;
      if (H5Aread(attribute.get(), type.get(), &value) < 0 || value == nullptr) {
        return fail(where + ": its attribute " + name + " cannot be read");
      }
      out->assign(value);
      H5free_memory(value);
      return true;
    }
    const std::size_t size = H5Tget_size(stored.get());
    if (size == 0 || size > 4096) return fail(where + ": its attribute " + name + " is not text");
    std::string value(size, '\0');
    const Id type(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(type.get(), size);
    if (H5Aread(attribute.get(), type.get(), value.data()) < 0) {
      return fail(where + ": its attribute " + name + " cannot be read");
    }
    out->assign(value.data(), std::strlen(value.data()));  // up to its NUL padding
    return true;
  }

  bool attributes(hid_t group, const std::string& where, Attributes* out) const {
    long long points = 0;
    if (!number(group, where, "NumPoints", H5T_NATIVE_LLONG, &points) ||
        !number(group, where, "XInc", H5T_NATIVE_DOUBLE, &out->x_increment) ||
        !number(group, where, "XOrg", H5T_NATIVE_DOUBLE, &out->x_origin) ||
        !number(group, where, "YInc", H5T_NATIVE_DOUBLE, &out->y_increment, false) ||
        !number(group, where, "YOrg", H5T_NATIVE_DOUBLE, &out->y_origin, false) ||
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
    if (H5Lexists(group, wanted.c_str(), H5P_DEFAULT) > 0) {
      *out = Id(H5Dopen2(group, wanted.c_str(), H5P_DEFAULT), H5Dclose);
    }
    if (!out->valid()) return fail(where + ": it holds no data set '" + shown_text(wanted) + "'");
    return true;
  }

  // The samples' shape and kind: one dimension of NumPoints numbers.
  bool check_samples(const Id& data, const std::string& where, const Attributes& a,
                     bool* levels) const {
    const Id space(H5Dget_space(data.get()), H5Sclose);
    hsize_t dims[2] = {0, 0};
    if (!space.valid() || H5Sget_simple_extent_ndims(space.get()) != 1 ||
        H5Sget_simple_extent_dims(space.get(), dims, nullptr) != 1) {
      return fail(where + ": its data set is not one row of samples");
    }
    if (dims[0] != static_cast<hsize_t>(a.points)) {
      return fail(where + ": NumPoints " + std::to_string(a.points) + ", but its data set holds " +
                  std::to_string(dims[0]) + " samples");
    }
    const Id type(H5Dget_type(data.get()), H5Tclose);
    const H5T_class_t kind = type.valid() ? H5Tget_class(type.get()) : H5T_NO_CLASS;
    if (kind != H5T_FLOAT && kind != H5T_INTEGER) {
      return fail(where + ": its data set holds no numbers");
    }
    *levels = kind == H5T_INTEGER;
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
  if (H5Gget_info(group, &info) < 0) return names;
  for (const H5_index_t index : {H5_INDEX_CRT_ORDER, H5_INDEX_NAME}) {
    names.clear();
    for (hsize_t i = 0; i < info.nlinks; ++i) {
      const ssize_t size =
          H5Lget_name_by_idx(group, ".", index, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
      if (size < 0) break;
      std::string name(static_cast<std::size_t>(size) + 1, '\0');
      H5Lget_name_by_idx(group, ".", index, H5_ITER_INC, i, name.data(), name.size(), H5P_DEFAULT);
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

// One waveform group: its column, and its data set kept open for the decode.
bool read_waveform(const Reader& reader, hid_t waveforms, const std::string& name,
                   Attributes* attributes, CaptureChannel* channel, OpenFile::Waveform* open) {
  const std::string where = "waveform '" + shown_text(name) + "'";
  const Id group(H5Gopen2(waveforms, name.c_str(), H5P_DEFAULT), H5Gclose);
  if (!group.valid()) return reader.fail(where + " is not a group");
  if (!reader.attributes(group.get(), where, attributes)) return false;
  if (!reader.data_set(group.get(), name, where, &open->data)) return false;
  if (!reader.check_samples(open->data, where, *attributes, &open->levels)) return false;
  const SignalUnit x_unit = unit_of(attributes->x_units);
  if (!attributes->x_units.empty() && x_unit.dimension != Dimension::kTime) {
    return reader.fail(where + ": XUnits '" + shown_text(attributes->x_units) +
                       "' is not a time: not a time record");
  }
  attributes->x_increment = to_base_unit(attributes->x_increment, x_unit.exponent);
  attributes->x_origin = to_base_unit(attributes->x_origin, x_unit.exponent);
  open->y_increment = attributes->y_increment;
  open->y_origin = attributes->y_origin;
  channel->name = name;
  channel->unit = unit_of(attributes->y_units);
  open->exponent = channel->unit.exponent;
  channel->unit.exponent = 0;  // the decode brings the values to the base unit
  channel->segments.push_back(SampleRun{});
  return true;
}

bool read_layout(const Reader& reader, hid_t file, Capture* out, OpenFile* open) {
  if (H5Lexists(file, "Waveforms", H5P_DEFAULT) <= 0) {
    // What the file holds instead, so that its layout can be told apart.
    const Id root(H5Gopen2(file, "/", H5P_DEFAULT), H5Gclose);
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
  const Id waveforms(H5Gopen2(file, "Waveforms", H5P_DEFAULT), H5Gclose);
  if (!waveforms.valid()) return reader.fail("/Waveforms is not a group");
  const std::vector<std::string> names = member_names(waveforms.get());
  if (names.empty()) return reader.fail("/Waveforms holds no waveform");
  Attributes first;
  for (std::size_t k = 0; k < names.size(); ++k) {
    Attributes attributes;
    CaptureChannel channel;
    OpenFile::Waveform waveform;
    if (!read_waveform(reader, waveforms.get(), names[k], &attributes, &channel, &waveform)) {
      return false;
    }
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
    open->waveforms.push_back(std::move(waveform));
  }
  out->samples = static_cast<std::uint64_t>(first.points);
  out->increment = first.x_increment;
  out->segment_x0 = {first.x_origin};
  return true;
}

}  // namespace

bool hdf5_available() noexcept {
  return true;
}

bool open_hdf5_capture(std::string_view content, const std::string& path, Capture* out,
                       std::string* error) {
  const std::lock_guard<std::recursive_mutex> hold(library_lock());
  quiet_library();
  auto open = std::make_shared<OpenFile>();
  open->file = Id(content.empty() ? -1 : open_image(content, &open->image), H5Fclose);
  const Reader reader(path, error);
  if (!open->file.valid()) {
    return reader.fail("the HDF5 library cannot open it as an HDF5 file (damaged or cut short?)");
  }
  out->family = "HDF5";
  if (!read_layout(reader, open->file.get(), out, open.get())) {
    // The identifiers close under the lock held here.
    open->waveforms.clear();
    open->file = Id();
    return false;
  }
  const std::uint64_t count = out->samples;
  out->decode = [open, where = path, count](std::size_t channel, std::size_t, double* values,
                                            std::string* failure) {
    const std::lock_guard<std::recursive_mutex> hold(library_lock());
    const OpenFile::Waveform& waveform = open->waveforms[channel];
    if (H5Dread(waveform.data.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) <
        0) {
      *failure = where + ": the HDF5 library cannot read the samples of channel " +
                 std::to_string(channel + 1) + " (damaged or cut short?)";
      return false;
    }
    if (waveform.levels) {
      for (std::uint64_t i = 0; i < count; ++i) {
        values[i] = values[i] * waveform.y_increment + waveform.y_origin;
      }
    }
    if (waveform.exponent != 0) {
      for (std::uint64_t i = 0; i < count; ++i) {
        values[i] = to_base_unit(values[i], waveform.exponent);
      }
    }
    return true;
  };
  return true;
}

#endif

}  // namespace rerorev
