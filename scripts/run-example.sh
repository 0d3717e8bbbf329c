#!/usr/bin/env bash
# Builds the calculator and runs it on the shipped example; press Enter to close it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target rerorev -j "$(nproc)"
cd examples
exec ../build/rerorev
