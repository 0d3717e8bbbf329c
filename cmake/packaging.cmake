# Installation and packages.
#   cmake --install BUILD [--prefix DIR]   the program in bin, its brief doc, the
#                                           examples, the licence (as copyright) and the
#                                           changelog under share/doc/rerorev, the manual
#                                           page in share/man/man1
#   cpack --config BUILD/CPackConfig.cmake  a Debian package on Linux; a zip on Windows
#                                           (cross build), flat: rerorev.exe,
#                                           README_RERorev.txt, LICENSE.txt and examples\
#                                           side by side
if(WIN32)
  set(RERO_DOC_DIR .)
  set(RERO_EXAMPLES_DIR examples)
else()
  set(RERO_DOC_DIR share/doc/rerorev)
  set(RERO_EXAMPLES_DIR share/doc/rerorev/examples)
endif()

if(WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  # Debian's layout: the licence is the package's copyright file; the manual page and the
  # changelog are compressed without a name or a time stamp, so every build gives the same
  # bytes.
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${RERO_DOC_DIR} RENAME copyright)
  set(rero_gzipped "")
  foreach(doc rerorev.1 changelog)
    set(out ${CMAKE_BINARY_DIR}/doc/${doc}.gz)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/doc/${doc} ${CMAKE_BINARY_DIR}/doc/${doc}
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/doc/${doc}
      DEPENDS ${CMAKE_SOURCE_DIR}/doc/${doc}
      COMMENT "Compressing doc/${doc}"
      VERBATIM)
    list(APPEND rero_gzipped ${out})
  endforeach()
  add_custom_target(rero_compressed_docs ALL DEPENDS ${rero_gzipped})
  install(FILES ${CMAKE_BINARY_DIR}/doc/rerorev.1.gz DESTINATION share/man/man1)
  install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${RERO_DOC_DIR})
  # The one lintian finding the package keeps on purpose, with its reason.
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/deb/lintian-overrides
          DESTINATION share/lintian/overrides RENAME rerorev)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/README_RERorev.txt)
  install(FILES ${CMAKE_SOURCE_DIR}/README_RERorev.txt DESTINATION ${RERO_DOC_DIR})
endif()
# The control file and the waveform table to try the program on; the generator that
# wrote the table stays in the sources.
if(EXISTS ${CMAKE_SOURCE_DIR}/examples)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${RERO_EXAMPLES_DIR}
          PATTERN "*.cc" EXCLUDE)
endif()

set(CPACK_PACKAGE_NAME rerorev)
set(CPACK_PACKAGE_VENDOR "rerorev")
set(CPACK_PACKAGE_CONTACT "rerorev maintainers <maintainers@rerorev.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Switch losses of a half-bridge LLC resonant converter from a waveform table")
# Debian wants the long description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "rerorev reads a control file, input.txt, that names a table of
simulated or measured waveforms, integrates the power of the low-side switch,
the high-side switch and the load over an analysis window and prints the
average switch losses, the average load power and the switching loss as a
percentage of the load energy.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_OUTPUT_FILE_PREFIX packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME rerorev-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # The Windows call chain reads no symbols, so the zip holds the program without them.
  set(CPACK_STRIP_FILES ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  find_program(RERO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(RERO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
  # With the Python module (cmake/python.cmake): the python3 it is built for.
  if(RERO_PYTHON_DEPENDS)
    if(CPACK_DEBIAN_PACKAGE_DEPENDS)
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ")
    endif()
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS "${RERO_PYTHON_DEPENDS}")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${RERO_PYTHON_RECOMMENDS}")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${RERO_PYTHON_SUGGESTS}")
  endif()
  # The HDF5 library, loaded only to read an HDF5 capture: recommended, not required. Every
  # other input and the console run work without it, and a file it would read says that it
  # cannot be loaded; apt installs recommendations by default, so an ordinary install
  # reads HDF5 captures, while a minimal one is spared the library and the network and
  # security libraries it pulls in.
  if(RERO_HDF5_PACKAGE)
    if(CPACK_DEBIAN_PACKAGE_RECOMMENDS)
      string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", ")
    endif()
    string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS "${RERO_HDF5_PACKAGE}")
  endif()
  # Not stripped: the call chain after a diagnostic names routines and lines from the
  # program's own symbols and line tables.
  set(CPACK_STRIP_FILES OFF)
endif()

include(CPack)
