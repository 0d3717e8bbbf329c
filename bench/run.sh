#!/usr/bin/env bash
# The load benchmark: builds rerorev and the reference floor in build-bench/, generates
# the tables, measures whole runs of both and writes bench/RESULTS.md: the console run
# against the floor at the sizes it reads, then the whole table of the program's targets
# measured in the same run (a 10 000 000-row table on one and 8 pinned cores against
# DuckDB, Polars, `cat` and the floor, and a sweep of 2 000 tables: bench/whole_table.sh),
# each target with PASS or FAIL, and the load average. A figure out of agreement (another
# output on another thread count, a peer's figure beyond 1e-9) ends the script with FAIL
# before anything is written; a target not met is written as FAIL and makes the exit
# status 1.
#
#   bench/run.sh            # BENCH_RUNS=31 paired runs per table by default
#   BENCH_LARGE_ROWS=10000000 BENCH_LARGE_RUNS=5 BENCH_PEER_RUNS=3
#   BENCH_SWEEP_TABLES=2000 BENCH_SWEEP_ROWS=4000 BENCH_CORES=8   # the whole table's sizes
#
# Time: paired whole-process runs alternated with the floor (warm-up pairs first), the
# closing pause answered by a line on standard input; medians and the median of the
# pairwise ratios. Memory: peak resident set from /usr/bin/time -v. Instructions: the
# whole process under valgrind's callgrind, divided by the table's values (rows x 7).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
work="$build/runs"
results="$root/bench/RESULTS.md"
runs="${BENCH_RUNS:-31}"
warmup="${BENCH_WARMUP:-3}"

"$root/scripts/install-deps.sh" time valgrind util-linux
"$root/bench/peers/install-node-peers.sh"
# shellcheck source=bench/agreement.sh
source "$root/bench/agreement.sh"
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"

cmake -S "$root" -B "$build" -G Ninja -DRERO_BENCH=ON -DRERO_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target rerorev rero_floor rero_gen_table rero_pair_time >/dev/null
rerorev="$build/rerorev"
floor="$build/bench/rero_floor"

rm -rf "$work"
mkdir -p "$work"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
printf '\n' >"$work/reply.txt"

# One working directory per table: the table and a control file naming it.
prepare() {  # name rows style
  local dir="$work/$1"
  mkdir -p "$dir"
  "$build/bench/rero_gen_table" "$2" "$3" >"$dir/table.txt"
  printf 'table.txt\n2.0e-5\n2\n3\n4\n5\n6\n7\n' >"$dir/input.txt"
  (cd "$dir" && "$rerorev" <"$work/reply.txt" >run.out 2>run.err) || {
    echo "rerorev failed on $1" >&2
    cat "$dir/run.err" >&2
    exit 1
  }
  grep -q "Percent switching loss" "$dir/run.out"
}

peak_kib() {  # dir program...
  local dir="$1"
  shift
  local best=0
  for _ in 1 2 3; do
    local kib
    kib=$(cd "$dir" && /usr/bin/time -v "$@" <"$work/reply.txt" 2>&1 >/dev/null |
      awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
    [ "$kib" -gt "$best" ] && best=$kib
  done
  echo "$best"
}

instructions() {  # dir program...
  local dir="$1"
  shift
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
    <"$work/reply.txt" 2>&1 >/dev/null | awk '/Collected :/ {print $NF}')
}

tables=("tab-10000 10000 tab" "tab-30000 30000 tab" "tab-89999 89999 tab"
  "comma-89999 89999 comma" "blank-D-89999 89999 blank")
rows_md=""
for entry in "${tables[@]}"; do
  read -r name rows style <<<"$entry"
  echo "== $name"
  prepare "$name" "$rows" "$style"
  dir="$work/$name"
  bytes=$(stat -c %s "$dir/table.txt")
  read -r rero_ms floor_ms ratio rero_min floor_min < <(cd "$dir" &&
    "$build/bench/rero_pair_time" "$runs" "$warmup" "$work/reply.txt" -- "$rerorev" -- \
      "$floor" table.txt)
  rero_kib=$(peak_kib "$dir" "$rerorev")
  floor_kib=$(peak_kib "$dir" "$floor" table.txt)
  rero_ir=$(instructions "$dir" "$rerorev")
  floor_ir=$(instructions "$dir" "$floor" table.txt)
  values=$((rows * 7))
  line=$(awk -v n="$name" -v r="$rows" -v b="$bytes" -v rm="$rero_ms" -v fm="$floor_ms" \
    -v q="$ratio" -v rmin="$rero_min" -v fmin="$floor_min" -v rk="$rero_kib" \
    -v fk="$floor_kib" -v ri="$rero_ir" -v fi="$floor_ir" -v v="$values" 'BEGIN {
      printf "| %s | %d | %.1f | %.1f | %.1f | %.3f | %.1f / %.1f | %.0f | %.0f | %.2f | %.2f |",
        n, r, b / 1048576, rm, fm, q, rmin, fmin, ri / v, fi / v, rk / 1024, fk / 1024 }')
  echo "$line"
  rows_md+="$line"$'\n'
  case "$name" in
    tab-89999)
      tab_ratio=$ratio
      tab_ir=$(awk -v i="$rero_ir" -v v="$values" 'BEGIN { printf "%.0f", i / v }')
      tab_mib=$(awk -v k="$rero_kib" 'BEGIN { printf "%.2f", k / 1024 }')
      ;;
    comma-89999) comma_ratio=$ratio ;;
    blank-D-89999) blank_ratio=$ratio ;;
  esac
  worst_ratio=$(awk -v a="${worst_ratio:-0}" -v b="$ratio" 'BEGIN { print (b > a) ? b : a }')
done

failed=0

# shellcheck source=bench/whole_table.sh
source "$root/bench/whole_table.sh"

cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
compiler=$(awk -F= '/^CMAKE_CXX_COMPILER:/ {print $2}' "$build/CMakeCache.txt")
compiler_version=$("$compiler" --version | head -1)
build_type=$(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build/CMakeCache.txt")

load_after=$(cut -d' ' -f1-3 /proc/loadavg)

cat >"$results" <<EOF
# Load benchmark results

Written by \`bench/run.sh\` on $(date -u +%Y-%m-%d). Machine: $(nproc) processors, ${cpu};
${compiler_version}; build type ${build_type}; $(uname -sr).
Load average (1, 5, 15 min) ${load_before} before the runs, ${load_after} after: other work
on the machine slows both programs of a pair alike, which the pairwise ratio allows for;
the instruction counts do not depend on it.

Each table is a heading line and rows of seven values (time, mid-point voltage, high-side
drain voltage, the two switch currents, load voltage, load current) of a 100 kHz LLC
half bridge on a 400 V bus, 10 ns apart; \`tab\` tables are tab-separated
(\`1.234567890123457e-04\`), \`comma\` tables comma-separated with the same numbers,
\`blank-D\` tables blank-separated with D exponents (\`1.234567890123457D-04\`). The floor
(\`bench/floor.cc\`) reads the same file in 128 KiB blocks and converts every value with
\`std::from_chars\` into seven arrays, with no checks. A run of either is a whole process:
start, load, (for rerorev) banner, analysis and report, then the closing pause answered by
a line on standard input, and exit.

| table | rows | MiB | rerorev ms | floor ms | ratio | min ms (rerorev / floor) | rerorev instr/value | floor instr/value | rerorev peak MiB | floor peak MiB |
|---|---|---|---|---|---|---|---|---|---|---|
${rows_md}
Times are medians of ${runs} pairs after ${warmup} warm-up pairs, each pair alternating
which program runs first; the ratio is the median of the pairwise ratios. Instructions are
the whole process under \`valgrind --tool=callgrind\`, divided by rows x 7. Peak memory is
the largest "Maximum resident set size" of three runs under \`/usr/bin/time -v\`.

## Targets

| target | figure | |
|---|---|---|
| tab-89999: whole-process time at most 0.9 x the floor's | ${tab_ratio} x | $(verdict_at_most "$tab_ratio" 0.9) |
| comma-89999: whole-process time at most 1.0 x the floor's | ${comma_ratio} x | $(verdict_at_most "$comma_ratio" 1.0) |
| blank-D-89999: whole-process time at most 1.0 x the floor's | ${blank_ratio} x | $(verdict_at_most "$blank_ratio" 1.0) |
| every table: at most 1.1 x the floor's | ${worst_ratio} x | $(verdict_at_most "$worst_ratio" 1.1) |
| tab-89999: at most 350 instructions per value | ${tab_ir} | $(verdict_at_most "$tab_ir" 350) |
| tab-89999: peak resident memory at most 9 MiB | ${tab_mib} MiB | $(verdict_at_most "$tab_mib" 9) |

The cost grows linearly with the rows: the instructions per value fall only slightly from
10 000 to 89999 rows, as the fixed start-up is spread over more values. rerorev converts
a line of plain numbers whole, each number from its digits and scale (at most 19 digits,
an e, E, d or D exponent; the export form of these tables read from fixed places): one
exact double operation where the digits and the scale allow it, else the Eisel-Lemire
product on fast_float's table of powers (16 digits above 2^53, scales beyond 10^22), and
only zeros, subnormals and values beyond the range through fast_float's or the standard
library's conversion, with \`std::from_chars\`'s bits (\`src/textio/short_decimal.h\`,
\`src/util/decimal_real.h\`). The floor's
converter stops at a D, and the floor converts such a value a second time from a copy
with an e: the \`blank-D\` floor is the dearer one.

${whole_table_md}

The analysis mode on a 10 000 000-row table (about 1.5 GB), on every core and on two
against one thread, against numpy, pandas and awk doing the same sums, and its memory
per row: [PARALLEL.md](PARALLEL.md), written by \`bench/parallel.sh\`.
EOF
cat "$results"
failed=$(grep -c '| FAIL |$' "$results" || true)
echo "Wrote $results: $failed targets FAIL"
[ "$failed" -eq 0 ]
