// Test and benchmark support: HDF5 captures written with the HDF5 library itself, in the
// layout Keysight documents (scope_hdf5.h): /FileType, /Frame, and /Waveforms with one group
// a waveform, its attributes and its "<name>Data" data set. The file is made in memory
// (the library's core driver, nothing on disk) and returned as its bytes.
#ifndef RERO_FORMATS_SCOPE_HDF5_BUILDER_H_
#define RERO_FORMATS_SCOPE_HDF5_BUILDER_H_

#if RERO_HAVE_HDF5

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rerorev::hdf5_builder {

struct Waveform {
  std::string name = "Channel 1";
  std::vector<float> volts;          // float samples, in the y unit
  std::vector<std::int16_t> levels;  // or integer levels (when volts is empty)
  long long points = -1;             // NumPoints; -1: the samples written
  double x_increment = 1e-9;
  double x_origin = -1e-6;
  double y_increment = 1;
  double y_origin = 0;
  std::string x_units = "Second";
  std::string y_units = "Volt";
  bool variable_strings = false;  // the unit attributes as variable-length strings
  std::vector<std::string> omit;  // attributes left out
  hsize_t unwritten = 0;          // else: a data set of this many samples, never written
};

namespace detail {

inline bool omitted(const Waveform& w, const char* name) {
  for (const std::string& o : w.omit) {
    if (o == name) return true;
  }
  return false;
}

inline void number(hid_t at, const char* name, hid_t type, const void* value) {
  const hid_t space = H5Screate(H5S_SCALAR);
  const hid_t attribute = H5Acreate2(at, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
  H5Awrite(attribute, type, value);
  H5Aclose(attribute);
  H5Sclose(space);
}

inline void text(hid_t at, const char* name, const std::string& value, bool variable) {
  const hid_t type = H5Tcopy(H5T_C_S1);
  H5Tset_size(type, variable ? H5T_VARIABLE : value.size() + 1);
  const hid_t space = H5Screate(H5S_SCALAR);
  const hid_t attribute = H5Acreate2(at, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
  const char* pointer = value.c_str();
  H5Awrite(attribute, type, variable ? static_cast<const void*>(&pointer) : pointer);
  H5Aclose(attribute);
  H5Sclose(space);
  H5Tclose(type);
}

inline void waveform(hid_t parent, const Waveform& w, hid_t create) {
  const hid_t group = H5Gcreate2(parent, w.name.c_str(), H5P_DEFAULT, create, H5P_DEFAULT);
  const bool floats = !w.volts.empty();
  const hsize_t count = w.unwritten != 0 ? w.unwritten : floats ? w.volts.size() : w.levels.size();
  const long long points = w.points >= 0 ? w.points : static_cast<long long>(count);
  const int points32 = static_cast<int>(points);
  if (!omitted(w, "NumPoints")) number(group, "NumPoints", H5T_STD_I32LE, &points32);
  if (!omitted(w, "XInc")) number(group, "XInc", H5T_IEEE_F64LE, &w.x_increment);
  if (!omitted(w, "XOrg")) number(group, "XOrg", H5T_IEEE_F64LE, &w.x_origin);
  if (!omitted(w, "YInc")) number(group, "YInc", H5T_IEEE_F64LE, &w.y_increment);
  if (!omitted(w, "YOrg")) number(group, "YOrg", H5T_IEEE_F64LE, &w.y_origin);
  if (!omitted(w, "XUnits")) text(group, "XUnits", w.x_units, w.variable_strings);
  if (!omitted(w, "YUnits")) text(group, "YUnits", w.y_units, w.variable_strings);
  const hid_t space = H5Screate_simple(1, &count, nullptr);
  const hid_t stored = floats ? H5T_IEEE_F32LE : H5T_STD_I16LE;
  const std::string data_name = w.name + "Data";
  const hid_t data =
      H5Dcreate2(group, data_name.c_str(), stored, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  if (count > 0 && w.unwritten == 0) {
    H5Dwrite(data, floats ? H5T_NATIVE_FLOAT : H5T_NATIVE_INT16, H5S_ALL, H5S_ALL, H5P_DEFAULT,
             floats ? static_cast<const void*>(w.volts.data())
                    : static_cast<const void*>(w.levels.data()));
  }
  H5Dclose(data);
  H5Sclose(space);
  H5Gclose(group);
}

}  // namespace detail

// The file's bytes; `group_name` holds the waveforms (another name: a layout not read).
inline std::string build(const std::vector<Waveform>& waveforms,
                         const char* group_name = "Waveforms") {
  static int files = 0;
  // A name no file can have: the in-memory driver looks for it on disk all the same.
  const std::string name = "/dev/null/capture-" + std::to_string(files++) + ".h5";
  const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
  H5Pset_fapl_core(access, 64 * 1024, 0);  // in memory, never written to disk
  const hid_t file = H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
  const hid_t create = H5Pcreate(H5P_GROUP_CREATE);
  H5Pset_link_creation_order(create, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
  const hid_t type_group = H5Gcreate2(file, "FileType", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  detail::text(type_group, "KeysightH5FileType", "Keysight Waveform", false);
  H5Gclose(type_group);
  const hid_t group = H5Gcreate2(file, group_name, H5P_DEFAULT, create, H5P_DEFAULT);
  const int count = static_cast<int>(waveforms.size());
  detail::number(group, "NumWaveforms", H5T_STD_I32LE, &count);
  for (const Waveform& w : waveforms) detail::waveform(group, w, create);
  H5Gclose(group);
  H5Pclose(create);
  H5Fflush(file, H5F_SCOPE_GLOBAL);
  const ssize_t size = H5Fget_file_image(file, nullptr, 0);
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) H5Fget_file_image(file, bytes.data(), bytes.size());
  H5Fclose(file);
  H5Pclose(access);
  return bytes;
}

}  // namespace rerorev::hdf5_builder

#endif  // RERO_HAVE_HDF5

#endif  // RERO_FORMATS_SCOPE_HDF5_BUILDER_H_
