#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 and runs the whole suite through wine:
# the cross-built unit tests (and the crash probe) through ctest, then the native
# end-to-end tests against rerorev.exe, also through ctest. Tests labelled `external`
# (they need ngspice or Chromium) run in the GCC stage of scripts/test.sh only. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs="${RERO_JOBS:-$(nproc)}"
build="$root/build-win"

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64

# One prefix and one server for every wine command of the run. No display: wine runs
# headless. The debugger is off so that a crash ends with a failing status. Wine copies
# about 700 MB of its system files into a new prefix: it is made in memory (/dev/shm) for
# this run when that has 2 GB free, so that the suite needs no disk for it, else kept in
# the build folder for the next run.
prefix_in_memory=0
if [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(df -Pm /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -ge 2048 ] 2>/dev/null; then
  WINEPREFIX=$(mktemp -d /dev/shm/rerorev-wine.XXXXXX)
  prefix_in_memory=1
else
  WINEPREFIX="$build/wineprefix"
fi
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe,winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$build"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the wine prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# The server must not hold this script's output open: a pipe reading it would never end.
wineserver -p </dev/null >/dev/null 2>&1 || true  # already running for this prefix: keep it
stop_server() {
  wineserver -k 2>/dev/null || true
  if [ "$prefix_in_memory" -eq 1 ]; then
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
}
trap stop_server EXIT
wine cmd /c exit >/dev/null 2>&1

step() { printf '\n=== %s\n' "$*"; }

step "Windows cross build"
# The unit tests run through scripts/wine-run.sh: it starts again a run that wine ended
# before the program started.
emulator="env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=$WINEDEBUG;WINEDLLOVERRIDES=$WINEDLLOVERRIDES"
emulator+=";$root/scripts/wine-run.sh"
cmake -S . -B "$build" -G Ninja -C cmake/test-builds.cmake \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DRERO_WERROR=ON -DRERO_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
imports=$(x86_64-w64-mingw32-objdump -p "$build/rerorev.exe" | sed -n 's/^\tDLL Name: //p' | sort -u)
echo "rerorev.exe imports: $(echo $imports)"
for dll in $imports; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll) ;;
    *) echo "rerorev.exe needs a DLL that is not part of the system: $dll" >&2; exit 1 ;;
  esac
done

step "unit tests through wine"
ctest --test-dir "$build" -j "$jobs" --output-on-failure -LE external

step "end-to-end tests against rerorev.exe through wine"
# The native end-to-end tests: those of RERO_NATIVE_BUILD, a native test build folder
# (scripts/test.sh passes its GCC stage's), else of one configured here.
native="${RERO_NATIVE_BUILD:-$build/native}"
[ -f "$native/CMakeCache.txt" ] ||
  cmake -S . -B "$native" -G Ninja -C cmake/test-builds.cmake -DRERO_WERROR=ON -DRERO_TESTS=ON \
    >/dev/null
cmake --build "$native" -j "$jobs" --target e2e_tests
export RERO_BINARY="$build/rerorev.exe" RERO_RUNNER=wine
export RERO_EVENT_SENDER="wine $build/tests/raise_console_event.exe"
export RERO_FILE_HOLDER="wine $build/tests/hold_file.exe"
ctest --test-dir "$native" -j "$jobs" --output-on-failure -L e2e -LE external -E '^Events/'
# A console event is raised by the program's image name, which runs alongside others of the
# same name in a parallel run: these tests take their turn one at a time.
ctest --test-dir "$native" --output-on-failure -L e2e -LE external -R '^Events/'
unset RERO_BINARY RERO_RUNNER RERO_EVENT_SENDER RERO_FILE_HOLDER

step "a console window of its own holds a diagnostic until Enter"
# Under wine a program started in a terminal with no Windows shell around it is alone on
# its console, as a double-clicked one is on Windows; `cmd /c` puts a shell on the console
# beside it, as a command prompt does. The run has no input.txt, so it ends with message 24.
# The pseudo-terminal's output is drawn with cursor escapes: they are stripped before the
# call-chain header is looked for.
console_run() {
  local how=$1 dir
  dir=$(mktemp -d)
  cp "$build/rerorev.exe" "$dir/"
  mkfifo "$dir/keys"
  local command="wine rerorev.exe"
  [ "$how" = shared ] && command="wine cmd /c rerorev.exe"
  (cd "$dir" && exec timeout 90 script -qefc "$command" /dev/null <keys >out 2>&1) &
  local pid=$! status=0
  exec 3>"$dir/keys"
  local waited=0
  until sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$dir/out" 2>/dev/null | grep -q Routine; do
    [ "$waited" -lt 120 ] || { echo "no diagnostic from the $how console run" >&2; break; }
    sleep 0.5
    waited=$((waited + 1))
  done
  if [ "$how" = owned ]; then
    sleep 2
    if kill -0 "$pid" 2>/dev/null; then
      printf '\r' >&3
    else
      echo "the owned console run ended without Enter" >&2
      status=1
    fi
  fi
  local end=0
  wait "$pid" || end=$?
  exec 3>&-
  rm -rf "$dir"
  [ "$end" -eq 24 ] || { echo "the $how console run ended with status $end, not 24" >&2; status=1; }
  return "$status"
}
console_run owned
console_run shared
echo "owned: waited for Enter, then status 24; shared with cmd: ended at once, status 24"

step "Windows zip: unpacked, the example run through wine"
rm -rf "$build/packages"
(cd "$build" && cpack -G ZIP >/dev/null)
zip="$build/packages/rerorev-$(sed -n 's/^project(rerorev VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win64.zip"
[ -f "$zip" ] || { echo "no zip at $zip" >&2; exit 1; }
echo "$(basename "$zip"): $(stat -c %s "$zip") bytes"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; stop_server' EXIT
(cd "$scratch" && cmake -E tar xf "$zip")
top="$scratch/$(basename "$zip" .zip)"
for f in rerorev.exe README_RERorev.txt LICENSE.txt examples/input.txt examples/wave_llc.txt; do
  [ -f "$top/$f" ] || { echo "the zip lacks $f" >&2; exit 1; }
done
status=0
(cd "$top/examples" && printf '\r\n' | wine ../rerorev.exe >"$scratch/out" 2>"$scratch/err") || status=$?
cmp "$root/examples/expected_output.txt" "$scratch/out" && [ ! -s "$scratch/err" ] && [ "$status" -eq 0 ] || {
  cat "$scratch/err" >&2
  echo "the zipped program's run of the example differs (status $status)" >&2
  exit 1
}
echo "example output matches, status 0"

step "Windows suite passed"
echo "Windows program checks: 4 passed, 0 failed"  # DLLs, owned and shared consoles, the zip
