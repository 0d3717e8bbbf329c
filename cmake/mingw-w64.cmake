# Cross-builds the Windows console program with Debian's MinGW-w64 compilers:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix thread model is named explicitly: the win32 one has no std::mutex or
# std::thread in GCC 12, which the test framework needs. Everything is linked statically,
# so the program imports only system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RERO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RERO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RERO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RERO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RERO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and test discovery run the Windows programs through wine when it is there, quiet
# and with its debugger off, so that a crash counts as a failure (with the debugger, wine
# ends a crashed program with status 0). scripts/test-windows.sh also gives it a prefix of
# its own and a server that stays up for the whole run.
find_program(RERO_WINE wine)
if(RERO_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml,winedbg.exe,winemenubuilder.exe=d"
      ${RERO_WINE})
endif()
