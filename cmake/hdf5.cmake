# HDF5 captures (.h5) are read through the HDF5 library (Debian's libhdf5-dev, its serial
# build). The library is
# optional: Debian has none for the MinGW cross build, and a user's build without it still
# recognises an HDF5 file and says that it reads none. RERO_HDF5=AUTO (the default) uses it
# when it is found, ON requires it (the test script: no silent loss), OFF leaves it out.
# The program and the Python module do not link the library: the capture reader loads it
# by its soname (RERO_HDF5_SONAME) in the child process that reads an HDF5 file, so no
# other run maps it or the libraries it pulls in. rero_hdf5_headers carries the headers,
# RERO_HAVE_HDF5 and the soname; rero_hdf5 adds the library itself, for the test writer of
# HDF5 files alone.
# The name the loader finds library `file` by: its SONAME, else its real file's name.
function(rero_hdf5_soname file out)
  get_filename_component(real ${file} REALPATH)
  get_filename_component(name ${real} NAME)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${real} OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \n]+)")
      set(name ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${out} ${name} PARENT_SCOPE)
  set(RERO_HDF5_REAL_FILE ${real} PARENT_SCOPE)
endfunction()

set(RERO_HDF5 AUTO CACHE STRING "Read HDF5 captures with the HDF5 library: AUTO, ON or OFF")
add_library(rero_hdf5_headers INTERFACE)
add_library(rero_hdf5 INTERFACE)
target_link_libraries(rero_hdf5 INTERFACE rero_hdf5_headers)
if(NOT RERO_HDF5 STREQUAL "OFF" AND NOT (CMAKE_CROSSCOMPILING AND RERO_HDF5 STREQUAL "AUTO"))
  find_path(RERO_HDF5_INCLUDE_DIR hdf5.h PATH_SUFFIXES hdf5/serial)
  find_library(RERO_HDF5_LIBRARY NAMES hdf5_serial hdf5 PATH_SUFFIXES hdf5/serial)
  if(RERO_HDF5_INCLUDE_DIR AND RERO_HDF5_LIBRARY)
    rero_hdf5_soname(${RERO_HDF5_LIBRARY} RERO_HDF5_SONAME)
    target_include_directories(rero_hdf5_headers SYSTEM INTERFACE ${RERO_HDF5_INCLUDE_DIR})
    target_compile_definitions(rero_hdf5_headers INTERFACE RERO_HAVE_HDF5=1
                                                           RERO_HDF5_SONAME="${RERO_HDF5_SONAME}")
    target_link_libraries(rero_hdf5_headers INTERFACE ${CMAKE_DL_LIBS})
    target_link_libraries(rero_hdf5 INTERFACE ${RERO_HDF5_LIBRARY})
    # The Debian package that holds the library: the program's package recommends it by
    # name (cmake/packaging.cmake), since the shared-library scan cannot see a library the
    # program loads itself.
    find_program(RERO_DPKG dpkg)
    set(owner "")
    if(RERO_DPKG)
      execute_process(COMMAND ${RERO_DPKG} -S ${RERO_HDF5_REAL_FILE} OUTPUT_VARIABLE owner
                      ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REGEX REPLACE "^([^:,]+).*" "\\1" owner "${owner}")
    endif()
    set(RERO_HDF5_PACKAGE "${owner}" CACHE INTERNAL "The Debian package of the HDF5 library")
    message(STATUS "HDF5 captures: read with ${RERO_HDF5_SONAME}, loaded when one is read")
  elseif(RERO_HDF5 STREQUAL "ON")
    message(FATAL_ERROR "RERO_HDF5=ON but the HDF5 library is not found: "
                        "scripts/install-deps.sh libhdf5-dev")
  else()
    message(STATUS "HDF5 library not found: HDF5 captures will be refused "
                   "(scripts/install-deps.sh libhdf5-dev)")
  endif()
endif()
