# The header-only libraries from Debian's packages: CLI11 (libcli11-dev) for the command
# line and nlohmann-json (nlohmann-json3-dev) for JSON, both the analysis mode's, and
# fast_float (libfast-float-dev) for the conversion of decimal text, everyone's. A cross
# build takes the same headers from the build machine, through a folder that holds only
# them, so that no other native header reaches the target's compiler.
function(rero_link_header_libraries target)
  find_path(RERO_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_path(RERO_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  rero_link_header_library(${target} ${RERO_CLI11_DIR} CLI)
  rero_link_header_library(${target} ${RERO_JSON_DIR} nlohmann)
endfunction()

function(rero_link_fast_float target)
  find_path(RERO_FAST_FLOAT_DIR fast_float/fast_float.h PATHS /usr/include
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  rero_link_header_library(${target} ${RERO_FAST_FLOAT_DIR} fast_float)
endfunction()

# `folder` (its headers) under `include_dir`, visible to `target` and whatever links it.
function(rero_link_header_library target include_dir folder)
  get_target_property(kind ${target} TYPE)
  set(scope PUBLIC)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(dir ${CMAKE_BINARY_DIR}/header-libraries)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${include_dir}/${folder} ${dir}/${folder} SYMBOLIC)
    target_include_directories(${target} SYSTEM ${scope} ${dir})
  elseif(NOT include_dir STREQUAL "/usr/include")
    target_include_directories(${target} SYSTEM ${scope} ${include_dir})
  endif()
endfunction()
