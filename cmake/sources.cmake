# Collects the program's sources from the subsystem folders. Each subsystem keeps
# foo.h / foo.cc / foo_test.cc side by side; platform layers end in _posix.cc or _win.cc
# and only the one for the target platform is built.
set(RERO_SUBSYSTEMS checks textio util formats analysis breakdown plot RERorev)
set(RERO_CORE_SOURCES "")
set(RERO_TEST_SOURCES "")
# Tests that run an external program (a simulator, a browser): their own executable,
# labelled "external", so that a test script can run them once.
set(RERO_EXTERNAL_TEST_SOURCES "")
foreach(dir IN LISTS RERO_SUBSYSTEMS)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cc)
  foreach(f IN LISTS files)
    get_filename_component(name ${f} NAME)
    if(WIN32 AND name MATCHES "_posix_test\\.cc$")
    elseif(NOT WIN32 AND name MATCHES "_win_test\\.cc$")
    elseif(name MATCHES "_external_test\\.cc$")
      list(APPEND RERO_EXTERNAL_TEST_SOURCES ${f})
    elseif(name MATCHES "_test\\.cc$")
      list(APPEND RERO_TEST_SOURCES ${f})
    elseif(name STREQUAL "main.cc")
    elseif(WIN32 AND name MATCHES "_posix\\.cc$")
    elseif(NOT WIN32 AND name MATCHES "_win\\.cc$")
    else()
      list(APPEND RERO_CORE_SOURCES ${f})
    endif()
  endforeach()
endforeach()
