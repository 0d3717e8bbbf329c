# The Python module `rerorev` (-DRERO_PYTHON=ON), built with Debian's pybind11 into
# BUILD/python, where `PYTHONPATH=BUILD/python python3 -c "import rerorev"` finds it, and
# installed into lib/python3/dist-packages, Debian's folder for python3's modules.
#
# pybind11 looks for the interpreter on PATH, which may be another Python than the one the
# module is for (a version manager's shim); Debian's /usr/bin/python3 is taken unless
# PYTHON_EXECUTABLE names one.
if(NOT PYTHON_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(PYTHON_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
endif()
find_package(pybind11 CONFIG REQUIRED)
pybind11_add_module(rerorev_python MODULE ${RERO_python_SOURCES})
set_target_properties(rerorev_python PROPERTIES OUTPUT_NAME rerorev
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)
target_link_libraries(rerorev_python PRIVATE rerorev_core)
add_dependencies(rerorev_python rero_layering)
if(NOT WIN32)
  install(TARGETS rerorev_python LIBRARY DESTINATION lib/python3/dist-packages)
endif()
