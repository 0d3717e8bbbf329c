// Built only with the HDF5 headers (RERO_HAVE_HDF5).
#if RERO_HAVE_HDF5

#include "formats/hdf5_library.h"

#include <dlfcn.h>

#include <cstring>

#ifndef RERO_HDF5_SONAME
#define RERO_HDF5_SONAME "libhdf5_serial.so.103"
#endif

namespace rerorev {

namespace {

// One symbol's address into `slot` (a function pointer or a pointer to data); false with
// the loader's reason when the library has no such symbol.
template <typename Slot>
bool find_symbol(void* handle, const char* symbol, Slot* slot, std::string* why) {
  dlerror();
  void* address = dlsym(handle, symbol);
  if (address == nullptr) {
    const char* reason = dlerror();
    *why = reason != nullptr ? reason : std::string(symbol) + ": no such symbol";
    return false;
  }
  static_assert(sizeof *slot == sizeof address);
  std::memcpy(slot, &address, sizeof address);  // the loader's address as the slot's type
  return true;
}

// A predefined identifier: the library's global that holds it, read after opening. Where
// the process also links the library (the tests' file writer), the program holds the
// global's copy that the library writes, and the library's own symbol is stale: the
// process's scope is asked first.
bool find_id(void* handle, const char* symbol, hid_t* id, std::string* why) {
  const hid_t* global = nullptr;
  if (dlsym(RTLD_DEFAULT, symbol) == nullptr) {
    if (!find_symbol(handle, symbol, &global, why)) return false;
  } else if (!find_symbol(RTLD_DEFAULT, symbol, &global, why)) {
    return false;
  }
  *id = *global;
  return true;
}

}  // namespace

const char* hdf5_library_name() noexcept {
  return RERO_HDF5_SONAME;
}

const Hdf5Library* load_hdf5_library_from(const char* name, Hdf5Library* table, std::string* why) {
  // Local: the library's symbols never stand in for anyone else's.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    *why = reason != nullptr ? reason : "no reason given";
    return nullptr;
  }
#define RERO_HDF5_FIND(name) \
  if (!find_symbol(handle, "H5" #name, &table->name, why)) return nullptr;
  RERO_HDF5_FUNCTIONS(RERO_HDF5_FIND)
#undef RERO_HDF5_FIND
  if (table->open() < 0) {
    *why = "it failed to initialise";
    return nullptr;
  }
  if (!find_id(handle, "H5T_NATIVE_DOUBLE_g", &table->native_double, why) ||
      !find_id(handle, "H5T_NATIVE_LLONG_g", &table->native_llong, why) ||
      !find_id(handle, "H5T_C_S1_g", &table->c_string, why) ||
      !find_id(handle, "H5P_CLS_FILE_ACCESS_ID_g", &table->file_access, why)) {
    return nullptr;
  }
  return table;
}

const Hdf5Library* load_hdf5_library(std::string* why) {
  struct Loaded {
    Hdf5Library table;
    bool ok = false;
    std::string why;
  };
  static const Loaded loaded = [] {
    Loaded out;
    out.ok = load_hdf5_library_from(hdf5_library_name(), &out.table, &out.why) != nullptr;
    return out;
  }();
  if (!loaded.ok) {
    if (why != nullptr) *why = loaded.why;
    return nullptr;
  }
  return &loaded.table;
}

}  // namespace rerorev

#endif
