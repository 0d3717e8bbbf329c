#!/usr/bin/env bash
# A sweep of many small tables in one call: 2 000 tables of 4 000 rows (about 0.6 MiB each),
# on 8 cores (taskset) against one thread, on every core, against DuckDB and Polars doing
# the same sums (bench/peers/), and the peak memory of the sweep against one table; the
# tables per second one machine does. Written to bench/SWEEP.md. Never part of the tests.
# Its target: at least 7 x one thread on 8 cores. The processor time each table costs
# beyond its parsing (at most 0.1 ms) is bench/whole_table.sh's (bench/run.sh), which
# measures it against the large table's in the same run.
#
#   bench/sweep.sh    # BENCH_RUNS=7 paired runs of rerorev, BENCH_PEER_RUNS=3 per peer
#
# The tables lie in build-bench/sweep-runs/ and are deleted at the end (BENCH_KEEP=1 keeps
# them). Each table is its own file, generated once and copied (the figures are the same
# for each; the work is not). Times are whole processes in pairs (bench/pair_time.cc).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
work="$build/sweep-runs"
results="$root/bench/SWEEP.md"
runs="${BENCH_RUNS:-7}"
peer_runs="${BENCH_PEER_RUNS:-3}"
tables="${BENCH_TABLES:-2000}"
rows="${BENCH_ROWS:-4000}"
cores="${BENCH_CORES:-8}"

"$root/scripts/install-deps.sh" time util-linux
"$root/bench/peers/install-node-peers.sh"
[ "$(nproc)" -ge "$cores" ] || { echo "sweep.sh: needs $cores processors, has $(nproc)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DRERO_BENCH=ON -DRERO_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target rerorev rero_gen_table rero_pair_time >/dev/null
rerorev="$build/rerorev"
# shellcheck source=bench/agreement.sh
source "$root/bench/agreement.sh"
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
pair="$build/bench/rero_pair_time"
taskset=/usr/bin/taskset
node=/usr/bin/node
on_cores=("$taskset" -c "0-$((cores - 1))")

rm -rf "$work"
mkdir -p "$work"
cleanup() { [ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT
cd "$work"
printf '\n' >reply.txt
"$build/bench/rero_gen_table" "$rows" tab >point_0001.txt
printf 'table,vin\n' >sweep.csv
for i in $(seq 1 "$tables"); do
  name=$(printf 'point_%04d.txt' "$i")
  [ -e "$name" ] || cp point_0001.txt "$name"
  echo "$name,$((300 + i))" >>sweep.csv
done
ls point_*.txt >list.txt
table_mib=$(awk -v b="$(stat -c %s point_0001.txt)" 'BEGIN { printf "%.1f", b / 1048576 }')
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# The same output on every thread count, and the peers' figures within 1e-9 of rerorev's.
"$rerorev" "${peer_rule[@]}" --threads 1 --format csv --sweep sweep.csv >one.csv
"$rerorev" "${peer_rule[@]}" --format csv --sweep sweep.csv >all.csv
"${on_cores[@]}" "$rerorev" "${peer_rule[@]}" --format csv --sweep sweep.csv >cores.csv
require_same_bytes "one thread against every core" one.csv all.csv
require_same_bytes "one thread against $cores cores" one.csv cores.csv
figures_of one.csv >figures.rerorev
# shellcheck disable=SC2046
"$node" "$root/bench/peers/loss_duckdb.mjs" $(cat list.txt) >figures.duckdb
# shellcheck disable=SC2046
"$node" "$root/bench/peers/loss_polars.mjs" $(cat list.txt) >figures.polars
for p in duckdb polars; do
  require_agreement "$p" figures.rerorev "figures.$p"
done

pair_runs() { "$pair" "$1" 1 reply.txt "${@:2}"; }
read -r c_one_ms c_all_ms c_ratio _ _ < <(pair_runs "$runs" -- \
  "${on_cores[@]}" "$rerorev" "${peer_rule[@]}" --threads 1 --format csv --sweep sweep.csv -- \
  "${on_cores[@]}" "$rerorev" "${peer_rule[@]}" --format csv --sweep sweep.csv)
read -r one_ms all_ms all_ratio _ _ < <(pair_runs "$runs" -- \
  "$rerorev" "${peer_rule[@]}" --threads 1 --format csv --sweep sweep.csv -- "$rerorev" "${peer_rule[@]}" --format csv --sweep sweep.csv)
# shellcheck disable=SC2046
read -r duck_ms duck_rero_ms duck_ratio _ _ < <("$pair" "$peer_runs" 0 reply.txt -- \
  "$node" "$root/bench/peers/loss_duckdb.mjs" $(cat list.txt) -- \
  "$rerorev" "${peer_rule[@]}" --format csv --sweep sweep.csv)
# shellcheck disable=SC2046
read -r polars_ms polars_rero_ms polars_ratio _ _ < <("$pair" "$peer_runs" 0 reply.txt -- \
  "$node" "$root/bench/peers/loss_polars.mjs" $(cat list.txt) -- \
  "$rerorev" "${peer_rule[@]}" --format csv --sweep sweep.csv)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

peak_kib() {
  local best=0
  for _ in 1 2 3; do
    local kib
    kib=$(/usr/bin/time -v "$@" 2>&1 >/dev/null </dev/null |
      awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
    [ "$kib" -gt "$best" ] && best=$kib
  done
  echo "$best"
}
sweep_kib=$(peak_kib "${on_cores[@]}" "$rerorev" "${peer_rule[@]}" --format csv --sweep sweep.csv)
one_table_kib=$(peak_kib "$rerorev" "${peer_rule[@]}" --threads 1 --format csv point_0001.txt)
eight_tables_kib=$(peak_kib "${on_cores[@]}" "$rerorev" "${peer_rule[@]}" --format csv $(head -n "$cores" list.txt))
one_cpu=$(cpu_s 2 "${on_cores[@]}" "$rerorev" "${peer_rule[@]}" --threads 1 --format csv --sweep sweep.csv)
cores_cpu=$(cpu_s 2 "${on_cores[@]}" "$rerorev" "${peer_rule[@]}" --format csv --sweep sweep.csv)
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v r="$1" 'BEGIN { printf "%.2f", r }'; }
per_second() { awk -v n="$tables" -v ms="$1" 'BEGIN { printf "%.0f", n / (ms / 1000) }'; }

{
  cat <<END
# A sweep of many tables in one call

Written by \`bench/sweep.sh\` on $(date +%F). Machine: $(nproc) processors,
$(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//'), $(free -g | awk '/Mem:/ {print $2}') GiB;
$(c++ --version | head -n 1); Node $("$node" --version); Linux $(uname -r). Load average
(1, 5, 15 min) $load_before before the runs, $load_after after: the machine is shared, and
other work on it slows both programs of a pair alike, which the pairwise ratio allows for.

The sweep: $tables tables of $rows rows of seven tab-separated values ($table_mib MiB each)
from \`bench/gen_table.cc\`, named in a sweep file with one parameter
(\`rerorev --rule legacy --format csv --sweep sweep.csv\`, the rule the peers compute); the output is byte for byte the same on one
thread, on $cores cores and on every core. Times are medians of whole-process runs paired
with the other program, alternating which goes first; ratios are the medians of the
pairwise ratios ($runs pairs for rerorev's own, $peer_runs for the peers, the tables in the
page cache). Each peer reads every table and computes the legacy rule's four figures of
each (\`bench/peers/loss_duckdb.mjs\`: one \`read_csv\` over the files, \`lead()\` per
file; \`bench/peers/loss_polars.mjs\`: \`scanCSV\` per file, series arithmetic); their
figures agree with rerorev's to within 1e-9.

| comparison | A ms | B ms | A / B | tables per second (B) |
|---|---|---|---|---|
| on $cores cores (\`taskset\`): one thread (A) against $cores threads (B) | $c_one_ms | $c_all_ms | $c_ratio | $(per_second "$c_all_ms") |
| one thread (A) against one per processor (B, $(nproc)) | $one_ms | $all_ms | $all_ratio | $(per_second "$all_ms") |
| DuckDB $(cd "$root/bench/peers/node" && "$node" -p 'require("@duckdb/node-api/package.json").version') (A, every core) against rerorev (B) | $duck_ms | $duck_rero_ms | $duck_ratio | $(per_second "$duck_rero_ms") |
| Polars $(cd "$root/bench/peers/node" && "$node" -p 'require("nodejs-polars/package.json").version') (A, every core) against rerorev (B) | $polars_ms | $polars_rero_ms | $polars_ratio | $(per_second "$polars_rero_ms") |

Peak resident memory (the largest of three runs under \`/usr/bin/time -v\`): the whole
sweep on $cores cores $(mib "$sweep_kib") MiB, $cores tables on $cores cores $(mib "$eight_tables_kib") MiB,
one table on one thread $(mib "$one_table_kib") MiB: bounded by the tables in flight, not
by the sweep. Processor time (user and system, the least of three runs): $one_cpu s on one
thread, $cores_cpu s on $cores threads: the work does not grow with the threads, and the
pairs' ratio is bounded by the share of the $cores cores the machine's other work leaves.

## Target

| target | figure | |
|---|---|---|
| $tables tables of $rows rows on $cores cores: at least 7 x one thread | $(ratio "$c_ratio") x | $(verdict_at_least "$c_ratio" 7) |
END
} >"$results"
cat "$results"
