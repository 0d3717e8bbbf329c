#!/usr/bin/env bash
# The analysis mode on a 10 000 000-row table (about 1.5 GB): on every core against one
# thread, on two cores against one thread, against the tools a user would reach for
# (numpy's loadtxt, pandas' read_csv, awk, DuckDB, Polars, each with the same sums:
# bench/peers/), and its peak memory per row; written to bench/PARALLEL.md. Never part of
# the tests. Its targets: at least 12 x one thread on 15 processors, never slower on two
# cores, ahead of every peer. The 8-core targets (at least 7 x one thread, 6 x with
# --breakdown) and the rest of the program's are bench/whole_table.sh's (bench/run.sh,
# bench/RESULTS.md), measured there in one run.
#
#   bench/parallel.sh    # BENCH_RUNS=11 paired runs of rerorev, BENCH_PEER_RUNS=3 per peer
#
# The table lies in build-bench/parallel-runs/ and is deleted at the end (BENCH_KEEP=1
# keeps it). Times are whole processes in pairs alternating which program goes first
# (bench/pair_time.cc); other work on the machine slows both programs of a pair alike,
# which the pairwise ratio allows for, and the load average is recorded beside them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
work="$build/parallel-runs"
results="$root/bench/PARALLEL.md"
runs="${BENCH_RUNS:-11}"
peer_runs="${BENCH_PEER_RUNS:-3}"
rows="${BENCH_ROWS:-10000000}"

"$root/scripts/install-deps.sh" time python3-numpy python3-pandas mawk util-linux
"$root/bench/peers/install-node-peers.sh"

cmake -S "$root" -B "$build" -G Ninja -DRERO_BENCH=ON -DRERO_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target rerorev rero_gen_table rero_pair_time >/dev/null
rerorev="$build/rerorev"
# shellcheck source=bench/agreement.sh
source "$root/bench/agreement.sh"
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
pair="$build/bench/rero_pair_time"
python=/usr/bin/python3  # Debian's, which the packages serve
mawk=/usr/bin/mawk
taskset=/usr/bin/taskset
node=/usr/bin/node

rm -rf "$work"
mkdir -p "$work"
cleanup() { [ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT
cd "$work"
printf '\n' >reply.txt
"$build/bench/rero_gen_table" "$rows" tab >table.txt
"$build/bench/rero_gen_table" 89999 tab >console.txt
printf 'console.txt\n2.0e-5\n2\n3\n4\n5\n6\n7\n' >input.txt
table_mib=$(awk -v b="$(stat -c %s table.txt)" 'BEGIN { printf "%.0f", b / 1048576 }')
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

peers=(numpy pandas awk duckdb polars)
peer_command() {  # name
  case "$1" in
    numpy) echo "$python $root/bench/peers/loss_numpy.py table.txt" ;;
    pandas) echo "$python $root/bench/peers/loss_pandas.py table.txt" ;;
    awk) echo "$mawk -F \\t -f $root/bench/peers/loss.awk table.txt" ;;
    duckdb) echo "$node $root/bench/peers/loss_duckdb.mjs table.txt" ;;
    polars) echo "$node $root/bench/peers/loss_polars.mjs table.txt" ;;
  esac
}
peer_label() {
  case "$1" in
    numpy) echo "numpy $($python -c 'import numpy; print(numpy.__version__)') \`loadtxt\`" ;;
    pandas) echo "pandas $($python -c 'import pandas; print(pandas.__version__)') \`read_csv\` (C parser)" ;;
    awk) echo "mawk $(dpkg-query -W -f='${Version}' mawk)" ;;
    duckdb) echo "DuckDB $(cd "$root/bench/peers/node" && "$node" -p 'require("@duckdb/node-api/package.json").version') \`read_csv\`, \`lead()\`" ;;
    polars) echo "Polars $(cd "$root/bench/peers/node" && "$node" -p 'require("nodejs-polars/package.json").version') \`scanCSV\`" ;;
  esac
}

# The same figures: rerorev's (which also warms the page cache), then each peer's within
# 1e-9 of them (their sums run in another order); any other ends the script.
"$rerorev" "${peer_rule[@]}" --format csv table.txt >rerorev.csv
figures_of rerorev.csv >figures.rerorev
for p in "${peers[@]}"; do
  # shellcheck disable=SC2046
  $(peer_command "$p") >"figures.$p"
  require_agreement "$p" figures.rerorev "figures.$p"
done

# rerorev A against B: "median_a median_b ratio min_a min_b"
pair_runs() {  # runs -- A... -- B...
  local n="$1"
  shift
  "$pair" "$n" 1 reply.txt "$@"
}
read -r one_ms all_ms threads_ratio _ _ < <(pair_runs "$runs" -- "$rerorev" "${peer_rule[@]}" --threads 1 table.txt \
  -- "$rerorev" "${peer_rule[@]}" table.txt)
read -r two_one_ms two_ms two_ratio _ _ < <(pair_runs "$runs" -- \
  "$taskset" -c 0,1 "$rerorev" "${peer_rule[@]}" --threads 1 table.txt -- "$taskset" -c 0,1 "$rerorev" "${peer_rule[@]}" table.txt)
declare -A peer_ms peer_ratio rero_ms
for p in "${peers[@]}"; do
  # shellcheck disable=SC2046
  read -r peer_ms[$p] rero_ms[$p] peer_ratio[$p] _ _ < <("$pair" "$peer_runs" 0 reply.txt -- \
    $(peer_command "$p") -- "$rerorev" "${peer_rule[@]}" table.txt)
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

peak_kib() {  # program...
  local best=0
  for _ in 1 2 3; do
    local kib
    kib=$(/usr/bin/time -v "$@" <reply.txt 2>&1 >/dev/null |
      awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
    [ "$kib" -gt "$best" ] && best=$kib
  done
  echo "$best"
}
all_kib=$(peak_kib "$rerorev" "${peer_rule[@]}" table.txt)
one_kib=$(peak_kib "$rerorev" "${peer_rule[@]}" --threads 1 table.txt)
console_kib=$(peak_kib "$rerorev")
declare -A peer_kib
for p in numpy pandas duckdb polars; do
  # shellcheck disable=SC2046
  peer_kib[$p]=$(peak_kib $(peer_command "$p"))
done
per_row() { awk -v k="$1" -v r="$rows" 'BEGIN { printf "%.1f", k * 1024 / r }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
speedup=$(awk -v r="$threads_ratio" 'BEGIN { printf "%.2f", r }')
two_speedup=$(awk -v r="$two_ratio" 'BEGIN { printf "%.2f", r }')
# The fastest peer (the least time) and the least ratio of any peer to rerorev in its pairs.
fastest=""
nearest=""
for p in "${peers[@]}"; do
  if [ -z "$fastest" ] || awk -v a="${peer_ms[$p]}" -v b="${peer_ms[$fastest]}" 'BEGIN { exit !(a < b) }'; then
    fastest=$p
  fi
  if [ -z "$nearest" ] || awk -v a="${peer_ratio[$p]}" -v b="${peer_ratio[$nearest]}" 'BEGIN { exit !(a < b) }'; then
    nearest=$p
  fi
done
fastest_s=$(awk -v m="${peer_ms[$fastest]}" 'BEGIN { printf "%.1f", m / 1000 }')

{
  cat <<END
# The analysis mode on a large table

Written by \`bench/parallel.sh\` on $(date +%F). Machine: $(nproc) processors,
$(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//'), $(free -g | awk '/Mem:/ {print $2}') GiB;
$(c++ --version | head -n 1); Linux $(uname -r). Load average (1, 5, 15 min) $load_before
before the runs, $load_after after: the machine is shared, and other work on it slows
both programs of a pair alike, which the pairwise ratio allows for.

The table: $rows rows of seven tab-separated values ($table_mib MiB) from \`bench/gen_table.cc\`;
rerorev reads it with its default columns and window (the whole table) and \`--rule legacy\`, the rule the peers compute.
Times are medians of whole-process runs paired with the other program, alternating which
goes first; ratios are the medians of the pairwise ratios. rerorev's own pairs: $runs
after one warm-up pair; the peers' pairs: $peer_runs, with the table already in the page
cache. Each peer does the same work: loads the table and computes the legacy rule's four
figures over it (\`bench/peers/\`), which agree with rerorev's to within 1e-9.

| comparison | A ms | B ms | A / B |
|---|---|---|---|
| one thread (A) against one per processor (B, $(nproc) threads) | $one_ms | $all_ms | $threads_ratio |
| on two cores (\`taskset -c 0,1\`): one thread (A) against the default (B, 2 threads) | $two_one_ms | $two_ms | $two_ratio |
END
  for p in "${peers[@]}"; do
    echo "| $(peer_label "$p") (A) against rerorev (B) | ${peer_ms[$p]} | ${rero_ms[$p]} | ${peer_ratio[$p]} |"
  done
  cat <<END

Peak resident memory (the largest of three runs under \`/usr/bin/time -v\`):

| run | peak MiB | bytes per row |
|---|---|---|
| rerorev, one thread per processor | $(mib "$all_kib") | $(per_row "$all_kib") |
| rerorev \`--threads 1\` | $(mib "$one_kib") | $(per_row "$one_kib") |
| numpy \`loadtxt\` | $(mib "${peer_kib[numpy]}") | $(per_row "${peer_kib[numpy]}") |
| pandas \`read_csv\` | $(mib "${peer_kib[pandas]}") | $(per_row "${peer_kib[pandas]}") |
| DuckDB | $(mib "${peer_kib[duckdb]}") | $(per_row "${peer_kib[duckdb]}") |
| Polars | $(mib "${peer_kib[polars]}") | $(per_row "${peer_kib[polars]}") |
| the console run on its largest table (89999 rows) | $(mib "$console_kib") | |

## Targets

| target | figure | |
|---|---|---|
| $(nproc) processors: at least 12 x one thread (the target on 15) | $speedup x | $(verdict_at_least "$speedup" 12) |
| two cores: never slower than one thread | $two_speedup x | $(verdict_at_least "$two_speedup" 1) |
| ahead of the fastest peer ($fastest, $fastest_s s) | ${peer_ratio[$fastest]} x | $(verdict_at_least "${peer_ratio[$fastest]}" 1) |
| ... and of every peer (the least ratio: $nearest) | ${peer_ratio[$nearest]} x | $(verdict_at_least "${peer_ratio[$nearest]}" 1) |
| at most about 60 bytes per row | $(per_row "$all_kib") | $(verdict_at_most "$(per_row "$all_kib")" 60) |
| the console run: at most 9 MiB on its largest table, as before | $(mib "$console_kib") MiB | $(verdict_at_most "$(mib "$console_kib")" 9) |
END
} >"$results"
cat "$results"
