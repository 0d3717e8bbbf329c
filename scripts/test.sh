#!/usr/bin/env bash
# Builds and runs every test: the build for users (GCC, warnings as errors), a warning
# check with clang, and the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the fuzzers and the Windows suite where their scripts
# are present. The tests that need an external program (ngspice; CTest label `external`)
# run once, in the GCC stage. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

scripts/install-deps.sh clang-format ngspice

step() { printf '\n=== %s\n' "$*"; }

step "formatting"
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror

step "GCC build and tests"
cmake -S . -B build -G Ninja -DRERO_WERROR=ON -DRERO_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

step "clang build (warnings as errors) and tests"
cmake -S . -B build-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DRERO_WERROR=ON \
  -DRERO_TESTS=ON >/dev/null
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang -j "$jobs" --output-on-failure -LE external

step "call chain without the stack-trace library"
cmake -S . -B build-nobt -G Ninja -DRERO_USE_BACKTRACE=OFF -DRERO_WERROR=ON -DRERO_TESTS=ON >/dev/null
cmake --build build-nobt -j "$jobs"
ctest --test-dir build-nobt -j "$jobs" --output-on-failure -LE external

step "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DRERO_SANITIZE=ON -DRERO_WERROR=ON -DRERO_TESTS=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure -LE external

for extra in fuzz/run.sh scripts/test-windows.sh scripts/test-package.sh; do
  if [ -x "$root/$extra" ]; then
    step "$extra"
    "$root/$extra"
  fi
done

step "all test stages passed"
