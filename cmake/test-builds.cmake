# Initial cache for the test scripts' build folders (cmake -C): debug information as line
# tables only. Stack traces, sanitizer reports and the call chain keep their functions,
# files and lines, and the folders take about a third of the disk they take with full
# debug information, which matters on a machine with little disk beside six build folders.
# A user's or packager's build does not read this file.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_DEBUG "-g1" CACHE STRING "")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "")
set(CMAKE_C_FLAGS_DEBUG "-g1" CACHE STRING "")
