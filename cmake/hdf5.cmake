# HDF5 captures (.h5) are read through the HDF5 library (Debian's libhdf5-dev, its serial
# build). The library is
# optional: Debian has none for the MinGW cross build, and a user's build without it still
# recognises an HDF5 file and says that it reads none. RERO_HDF5=AUTO (the default) uses it
# when it is found, ON requires it (the test script: no silent loss), OFF leaves it out.
# rero_hdf5 carries its headers, libraries and RERO_HAVE_HDF5 to whatever links it.
set(RERO_HDF5 AUTO CACHE STRING "Read HDF5 captures with the HDF5 library: AUTO, ON or OFF")
add_library(rero_hdf5 INTERFACE)
if(NOT RERO_HDF5 STREQUAL "OFF" AND NOT (CMAKE_CROSSCOMPILING AND RERO_HDF5 STREQUAL "AUTO"))
  find_path(RERO_HDF5_INCLUDE_DIR hdf5.h PATH_SUFFIXES hdf5/serial)
  find_library(RERO_HDF5_LIBRARY NAMES hdf5_serial hdf5 PATH_SUFFIXES hdf5/serial)
  if(RERO_HDF5_INCLUDE_DIR AND RERO_HDF5_LIBRARY)
    target_include_directories(rero_hdf5 SYSTEM INTERFACE ${RERO_HDF5_INCLUDE_DIR})
    target_link_libraries(rero_hdf5 INTERFACE ${RERO_HDF5_LIBRARY})
    target_compile_definitions(rero_hdf5 INTERFACE RERO_HAVE_HDF5=1)
    message(STATUS "HDF5 captures: read with ${RERO_HDF5_LIBRARY}")
  elseif(RERO_HDF5 STREQUAL "ON")
    message(FATAL_ERROR "RERO_HDF5=ON but the HDF5 library is not found: "
                        "scripts/install-deps.sh libhdf5-dev")
  else()
    message(STATUS "HDF5 library not found: HDF5 captures will be refused "
                   "(scripts/install-deps.sh libhdf5-dev)")
  endif()
endif()
