#pragma once

// The HDF5 library, loaded when an HDF5 capture is read rather than linked: a program
// that reads no HDF5 file never maps it (nor the network and security libraries it
// pulls in). Its types and constants come from its headers; its functions and the
// identifiers behind its predefined types come from one table, filled on the first load
// in the process. The capture reader loads it only in its child process, so the program
// itself never holds it.

#include <hdf5.h>

#include <string>

namespace rerorev {

// The library's functions the capture reader calls, without their H5 prefix.
#define RERO_HDF5_FUNCTIONS(CALL)  \
  CALL(open)                       \
  CALL(Eset_auto2)                 \
  CALL(Aclose)                     \
  CALL(Aexists)                    \
  CALL(Aget_space)                 \
  CALL(Aget_type)                  \
  CALL(Aopen)                      \
  CALL(Aread)                      \
  CALL(Dclose)                     \
  CALL(Dget_create_plist)          \
  CALL(Dget_space)                 \
  CALL(Dget_storage_size)          \
  CALL(Dget_type)                  \
  CALL(Dopen2)                     \
  CALL(Dread)                      \
  CALL(Fclose)                     \
  CALL(Fopen)                      \
  CALL(Gclose)                     \
  CALL(Gget_info)                  \
  CALL(Gopen2)                     \
  CALL(Lexists)                    \
  CALL(Lget_name_by_idx)           \
  CALL(Pclose)                     \
  CALL(Pcreate)                    \
  CALL(Pget_nfilters)              \
  CALL(Pset_fapl_core)             \
  CALL(Pset_file_image)            \
  CALL(Pset_file_image_callbacks)  \
  CALL(Sclose)                     \
  CALL(Screate_simple)             \
  CALL(Sget_simple_extent_dims)    \
  CALL(Sget_simple_extent_ndims)   \
  CALL(Sget_simple_extent_npoints) \
  CALL(Sselect_hyperslab)          \
  CALL(Tclose)                     \
  CALL(Tcopy)                      \
  CALL(Tget_class)                 \
  CALL(Tget_size)                  \
  CALL(Tis_variable_str)           \
  CALL(Tset_size)                  \
  CALL(free_memory)

struct Hdf5Library {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define RERO_HDF5_MEMBER(name) decltype(&::H5##name) name = nullptr;
  RERO_HDF5_FUNCTIONS(RERO_HDF5_MEMBER)
#undef RERO_HDF5_MEMBER
  // The predefined types and property list class the headers' macros name, valid once
  // the library is open.
  hid_t native_double = -1;  // H5T_NATIVE_DOUBLE
  hid_t native_llong = -1;   // H5T_NATIVE_LLONG
  hid_t c_string = -1;       // H5T_C_S1
  hid_t file_access = -1;    // H5P_FILE_ACCESS
};

// The file name the library is loaded by (its soname, fixed by the build).
const char* hdf5_library_name() noexcept;

// The library's table, loaded into this process on the first call and kept; nullptr when
// it cannot be loaded or lacks a function, with the loader's reason in `why`.
const Hdf5Library* load_hdf5_library(std::string* why);

// The same from the library of file `name`, loaded afresh on each call (for tests).
const Hdf5Library* load_hdf5_library_from(const char* name, Hdf5Library* table, std::string* why);

}  // namespace rerorev
