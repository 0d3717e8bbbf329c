#!/usr/bin/env bash
# The raw-file benchmark: builds rero_bench_raw in build-bench/ and runs it on a 7-trace
# binary raw file of BENCH_POINTS points (default 10000000: a 534 MiB raw file and a
# 1.5 GiB text table, written once into build-bench/raw-work/ and kept for later runs).
#
#   bench/run-raw.sh            # BENCH_RUNS=7 runs of each reading by default
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
"$root/scripts/install-deps.sh"
points="${BENCH_POINTS:-10000000}"
runs="${BENCH_RUNS:-7}"

cmake -S "$root" -B "$build" -G Ninja -DRERO_BENCH=ON -DRERO_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target rero_bench_raw >/dev/null
"$build/bench/rero_bench_raw" "$build/raw-work" "$points" "$runs"
