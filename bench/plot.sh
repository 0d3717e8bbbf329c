#!/usr/bin/env bash
# The plot writer on a 10 000 000-row table generated in memory: the time render_plot takes
# for the default span and the whole table, with and without the loss phases of every
# cycle, and the SVG's size, written to bench/PLOT.md. Never part of the tests.
#
#   bench/plot.sh           # BENCH_ROWS=10000000, BENCH_RUNS=7 by default
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
results="$root/bench/PLOT.md"
rows="${BENCH_ROWS:-10000000}"
runs="${BENCH_RUNS:-7}"

"$root/scripts/install-deps.sh" time

cmake -S "$root" -B "$build" -G Ninja -DRERO_BENCH=ON -DRERO_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target rero_plot_bench >/dev/null

table=$("$build/bench/rero_plot_bench" "$rows" "$runs")
peak=$(/usr/bin/time -v "$build/bench/rero_plot_bench" "$rows" 1 2>&1 >/dev/null |
  awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); printf "%.0f", $2 / 1024}')
cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
compiler_version=$(c++ --version | head -1)
build_type=$(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build/CMakeCache.txt")

cat >"$results" <<MD
# Plot benchmark results

Written by \`bench/plot.sh\` on $(date -u +%Y-%m-%d). Machine: $(nproc) processors, ${cpu};
${compiler_version}; build type ${build_type}; $(uname -sr).

\`bench/plot_bench.cc\` builds a table of a 100 kHz LLC half bridge in memory (10 ns rows,
seven quantities with noise) and times \`render_plot\` over it, ${runs} runs per case: the
default span (the last two switching cycles of a window over the second half) and the
whole table, each without phases and with four phases per switch and cycle. The strip
always covers the whole table. Times are for drawing alone (the table is in memory).

${table}

Peak resident memory of the whole benchmark process (the table's seven columns at 8 bytes
per value, then the plot): ${peak} MiB.

## Targets

| target | figure |
|---|---|
| SVG under 1 MB for a 10 000 000-row table | $(echo "$table" | awk -F'|' 'NR > 2 {gsub(/ /, "", $7); if ($7 > m) m = $7} END {printf "%.0f kB at most", m / 1000}') |
| written in under 1 s | $(echo "$table" | awk -F'|' 'NR > 2 {gsub(/ /, "", $6); if ($6 > m) m = $6} END {printf "%.0f ms at the slowest", m}') |
MD
cat "$results"
