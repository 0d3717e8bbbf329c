# The Python package `rerorev` (-DRERO_PYTHON=ON): the compiled core `rerorev._rerorev`,
# built with Debian's pybind11, and the package's Python files beside it (the DataFrames,
# the Dask helper). Both land in BUILD/python/rerorev, where `PYTHONPATH=BUILD/python
# python3 -c "import rerorev"` finds them, and are installed into lib/python3/dist-packages,
# Debian's folder for python3's modules.
#
# pybind11 looks for the interpreter on PATH, which may be another Python than the one the
# module is for (a version manager's shim); Debian's /usr/bin/python3 is taken unless
# PYTHON_EXECUTABLE names one.
if(NOT PYTHON_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(PYTHON_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
endif()
find_package(pybind11 CONFIG REQUIRED)
pybind11_add_module(rerorev_python MODULE ${RERO_python_SOURCES})
set_target_properties(rerorev_python PROPERTIES OUTPUT_NAME _rerorev
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python/rerorev)
file(GLOB rero_package_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/python/rerorev/*.py)
foreach(f IN LISTS rero_package_files)
  get_filename_component(name ${f} NAME)
  configure_file(${f} ${CMAKE_BINARY_DIR}/python/rerorev/${name} COPYONLY)
endforeach()
target_link_libraries(rerorev_python PRIVATE rerorev_core)
add_dependencies(rerorev_python rero_layering)
if(NOT WIN32)
  set(rero_module_dir lib/python3/dist-packages/rerorev)
  install(TARGETS rerorev_python LIBRARY DESTINATION ${rero_module_dir})
  install(FILES ${rero_package_files} DESTINATION ${rero_module_dir})
  # Stripped when installed: unlike the program, the module prints no call chain, so it
  # needs no symbols of its own (the build folder's copy keeps them for debugging).
  install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${rero_module_dir}/$<TARGET_FILE_NAME:rerorev_python>\"
    COMMAND_ERROR_IS_FATAL ANY)")
  # The module is built for this python3's ABI; numpy is needed for arrays and read(),
  # pandas for frame(), Dask for rerorev.dask.
  execute_process(COMMAND ${PYTHON_EXECUTABLE} -c
                  "import sys; print('%d.%d' % sys.version_info[:2], '%d.%d' % (sys.version_info[0], sys.version_info[1] + 1))"
                  OUTPUT_VARIABLE rero_python_versions OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(rero_python_versions)
  list(GET rero_python_versions 0 rero_python_this)
  list(GET rero_python_versions 1 rero_python_next)
  set(RERO_PYTHON_DEPENDS "python3 (>= ${rero_python_this}~), python3 (<< ${rero_python_next})")
  set(RERO_PYTHON_RECOMMENDS "python3-numpy")
  set(RERO_PYTHON_SUGGESTS "python3-pandas, python3-dask, python3-distributed")
endif()
