# The program's folders, from the bottom up, each with the folders it may include. Each is
# one library, `rero_<folder>`, linked to the libraries it names; the layering check
# (cmake/check_layering.cmake) fails the build when a source includes a folder that is
# not named here. The folders keep foo.h / foo.cc / foo_test.cc side by side; platform
# layers end in _posix.cc or _win.cc and only the one for the target platform is built.
set(RERO_LAYERS
  "util:"
  "diagnostics:"
  "platform:diagnostics"
  "textio:diagnostics,platform,util"
  "model:util"
  "formats:diagnostics,model,platform,textio,util"
  "breakdown:model,util"
  "pictures:model,util"
  "table_analysis:breakdown,diagnostics,formats,model,platform,textio,util"
  "console_run:diagnostics,platform,textio,util"
  "analysis_mode:breakdown,diagnostics,formats,model,pictures,platform,table_analysis,textio,util"
  # The Python module (built with -DRERO_PYTHON=ON): a third shell on the same core.
  "python:analysis_mode,diagnostics,formats,model,platform,table_analysis,util"
)
set(RERO_SUBSYSTEMS "")
foreach(layer IN LISTS RERO_LAYERS)
  string(REPLACE ":" ";" parts "${layer}")
  list(GET parts 0 dir)
  list(APPEND RERO_SUBSYSTEMS ${dir})
endforeach()

set(RERO_TEST_SOURCES "")
# Tests that run an external program (a simulator, a browser): their own executable,
# labelled "external", so that a test script can run them once.
set(RERO_EXTERNAL_TEST_SOURCES "")
# The program's sources that are not tests, for the layering check.
set(RERO_LAYERED_SOURCES "")
foreach(dir IN LISTS RERO_SUBSYSTEMS)
  set(RERO_${dir}_SOURCES "")
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cc
       ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
  foreach(f IN LISTS files)
    get_filename_component(name ${f} NAME)
    if(name MATCHES "_test\\.(cc|h)$" OR name STREQUAL "test_file.h")
      if(NOT name MATCHES "\\.cc$")
      elseif(WIN32 AND name MATCHES "_posix_test\\.cc$")
      elseif(NOT WIN32 AND name MATCHES "_win_test\\.cc$")
      elseif(name MATCHES "_external_test\\.cc$")
        list(APPEND RERO_EXTERNAL_TEST_SOURCES ${f})
      else()
        list(APPEND RERO_TEST_SOURCES ${f})
      endif()
      continue()
    endif()
    list(APPEND RERO_LAYERED_SOURCES ${f})
    if(NOT name MATCHES "\\.cc$")
    elseif(WIN32 AND name MATCHES "_posix\\.cc$")
    elseif(NOT WIN32 AND name MATCHES "_win\\.cc$")
    else()
      list(APPEND RERO_${dir}_SOURCES ${f})
    endif()
  endforeach()
endforeach()
