#!/usr/bin/env bash
# The analysis mode against the console run on the largest table the console run reads
# (89999 rows), and its growth to 1 000 000 rows: paired whole-process times, peak memory,
# written to bench/ANALYSIS.md. Never part of the tests.
#
#   bench/analysis.sh       # BENCH_RUNS=21 paired runs per table by default
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
work="$build/analysis-runs"
results="$root/bench/ANALYSIS.md"
runs="${BENCH_RUNS:-21}"

"$root/scripts/install-deps.sh" time

cmake -S "$root" -B "$build" -G Ninja -DRERO_BENCH=ON -DRERO_TESTS=OFF >/dev/null
cmake --build "$build" -j8 --target rerorev rero_gen_table rero_pair_time >/dev/null
rerorev="$build/rerorev"
pair="$build/bench/rero_pair_time"

rm -rf "$work"
mkdir -p "$work"
printf '\n' >"$work/reply.txt"
cd "$work"
"$build/bench/rero_gen_table" 89999 tab >table.txt
"$build/bench/rero_gen_table" 1000000 tab >million.txt
printf 'table.txt\n2.0e-5\n2\n3\n4\n5\n6\n7\n' >input.txt
cols=vm=2,vdhi=3,id1=4,id2=5,vload=6,iload=7

peak_mib() {
  /usr/bin/time -v "$@" <reply.txt 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); printf "%.2f", $2 / 1024}'
}

# console run vs analysis mode on the same table and window
read -r c_ms a_ms ratio _ _ < <("$pair" "$runs" 3 reply.txt -- "$rerorev" -- \
  "$rerorev" --from 2.0e-5 --columns "$cols" table.txt)
# growth: 89999 rows against 1 000 000 rows in the analysis mode
read -r small_ms big_ms growth _ _ < <("$pair" "$runs" 3 reply.txt -- \
  "$rerorev" --from 2.0e-5 --columns "$cols" table.txt -- \
  "$rerorev" --from 2.0e-5 --columns "$cols" million.txt)
# the loss breakdown's cost on 1 000 000 rows
read -r plain_ms bd_ms bd_ratio _ _ < <("$pair" "$runs" 3 reply.txt -- \
  "$rerorev" --from 2.0e-5 --columns "$cols" million.txt -- \
  "$rerorev" --from 2.0e-5 --columns "$cols" --breakdown million.txt)
c_peak=$(peak_mib "$rerorev")
a_peak=$(peak_mib "$rerorev" --from 2.0e-5 --columns "$cols" table.txt)
m_peak=$(peak_mib "$rerorev" --from 2.0e-5 --columns "$cols" million.txt)
per_row=$(awk -v a="$a_peak" -v m="$m_peak" 'BEGIN { printf "%.1f", (m - a) * 1048576 / (1000000 - 89999) }')

cat >"$results" <<END
# Analysis mode benchmark

Written by \`bench/analysis.sh\` on $(date +%F). Machine: $(nproc) processors,
$(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//');
$(c++ --version | head -n 1). Tables from \`bench/gen_table.cc\` (tab-separated, seven columns).
Times are medians of $runs paired whole-process runs (3 warm-up pairs), alternating which
program goes first; ratios are medians of the pairwise ratios.

| comparison | A ms | B ms | ratio A/B |
|---|---|---|---|
| console run (A) vs analysis mode (B), 89999 rows | $c_ms | $a_ms | $ratio |
| analysis mode, 89999 rows (A) vs 1 000 000 rows (B) | $small_ms | $big_ms | $growth |
| analysis mode (A) vs with --breakdown (B), 1 000 000 rows | $plain_ms | $bd_ms | $bd_ratio |

The analysis mode takes $(awk -v r="$ratio" 'BEGIN { printf "%.3f", 1 / r }') x the console run's time on the console run's largest
table (target: at most 1.2 x). From 89999 to 1 000 000 rows (11.1 x the rows) its time grows
$(awk -v g="$growth" 'BEGIN { printf "%.1f", 1 / g }') x: linear in the rows. The loss breakdown adds
$(awk -v r="$bd_ratio" 'BEGIN { printf "%.0f", (1 / r - 1) * 100 }') % to the time on 1 000 000 rows (target: at most 30 %).

Peak memory: console run $c_peak MiB; analysis mode $a_peak MiB on 89999 rows and
$m_peak MiB on 1 000 000 rows, that is $per_row bytes per added row (seven 8-byte columns
are 56).
END
cat "$results"
