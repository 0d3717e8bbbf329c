#!/usr/bin/env bash
# Builds the calculator alone (no tests, so no test framework or second compiler) and runs
# it on the shipped example; press Enter to close it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --only cmake ninja-build g++ libcli11-dev nlohmann-json3-dev
# A user's build shows the warnings a newer compiler may add but does not stop at them.
cmake -S . -B build-example -G Ninja -DRERO_TESTS=OFF -DRERO_WERROR=OFF >/dev/null
cmake --build build-example --target rerorev -j "$(nproc)"
cd examples
exec ../build-example/rerorev
