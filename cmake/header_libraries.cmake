# The analysis mode's header-only libraries from Debian's packages: CLI11 (libcli11-dev) for
# the command line and nlohmann-json (nlohmann-json3-dev) for JSON. A cross build takes the
# same headers from the build machine, through a folder that holds only them, so that no
# other native header reaches the target's compiler.
function(rero_link_header_libraries target)
  find_path(RERO_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_path(RERO_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  if(CMAKE_CROSSCOMPILING)
    set(dir ${CMAKE_BINARY_DIR}/header-libraries)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${RERO_CLI11_DIR}/CLI ${dir}/CLI SYMBOLIC)
    file(CREATE_LINK ${RERO_JSON_DIR}/nlohmann ${dir}/nlohmann SYMBOLIC)
    target_include_directories(${target} SYSTEM PUBLIC ${dir})
  elseif(NOT RERO_CLI11_DIR STREQUAL "/usr/include" OR NOT RERO_JSON_DIR STREQUAL "/usr/include")
    target_include_directories(${target} SYSTEM PUBLIC ${RERO_CLI11_DIR} ${RERO_JSON_DIR})
  endif()
endfunction()
