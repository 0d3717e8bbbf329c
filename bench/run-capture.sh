#!/usr/bin/env bash
# The capture benchmark: builds rero_bench_capture in build-bench/ and runs it on a
# Rohde & Schwarz export of BENCH_SAMPLES 16-bit codes (default 100000000: 200 MB of
# samples) and, for the memory target, a float export of BENCH_BIG_SAMPLES samples (default
# 268435456: 1 GiB of samples), both written once into build-bench/capture-work/ and kept.
#
#   bench/run-capture.sh         # BENCH_RUNS=7 runs of each reading by default
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
"$root/scripts/install-deps.sh"
samples="${BENCH_SAMPLES:-100000000}"
runs="${BENCH_RUNS:-7}"
big="${BENCH_BIG_SAMPLES:-268435456}"

cmake -S "$root" -B "$build" -G Ninja -DRERO_BENCH=ON -DRERO_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target rero_bench_capture >/dev/null
"$build/bench/rero_bench_capture" "$build/capture-work" "$samples" "$runs" "$big"
