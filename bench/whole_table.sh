# Sourced by bench/run.sh (which defines root, build, work, rerorev and floor, and sources
# bench/measure.sh): the whole table of the program's targets, measured in one run, as
# the Markdown of its section in whole_table_md.
#
# A table of BENCH_LARGE_ROWS rows (tab-separated, and the same numbers comma-separated)
# on one core (taskset -c 0) and on BENCH_CORES pinned cores (taskset -c 0-N), against
# DuckDB and Polars on as many threads computing the same rule, `cat` and the floor; a
# sweep of BENCH_SWEEP_TABLES tables of BENCH_SWEEP_ROWS rows, and its processor time
# beyond the same rows' parsing. Whole processes in pairs alternating which goes first
# (bench/pair_time.cc), ratios the medians of the pairwise ratios.

large_rows="${BENCH_LARGE_ROWS:-10000000}"
large_runs="${BENCH_LARGE_RUNS:-5}"
peer_runs="${BENCH_PEER_RUNS:-3}"
sweep_tables="${BENCH_SWEEP_TABLES:-2000}"
sweep_rows="${BENCH_SWEEP_ROWS:-4000}"
cores="${BENCH_CORES:-8}"
[ "$(nproc)" -ge "$cores" ] || { echo "FAIL: the whole table needs $cores processors, has $(nproc)" >&2; exit 1; }
pair="$build/bench/rero_pair_time"
node=/usr/bin/node
one_core=(/usr/bin/taskset -c 0)
on_cores=(/usr/bin/taskset -c "0-$((cores - 1))")
large="$work/large"
mkdir -p "$large"
cd "$large"
printf '\n' >reply.txt
echo "== the whole table: $large_rows rows, a sweep of $sweep_tables x $sweep_rows rows"
"$build/bench/rero_gen_table" "$large_rows" tab >tab.txt
"$build/bench/rero_gen_table" "$large_rows" comma >comma.txt
tab_bytes=$(stat -c %s tab.txt)
comma_bytes=$(stat -c %s comma.txt)
whole_load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# Every figure the same bits on any thread count, with either rule and with the breakdown.
# (The breakdown warns of the generated table's start-up transient: not kept.)
for options in "" "--rule legacy" "--breakdown"; do
  # shellcheck disable=SC2086
  "$rerorev" $options --threads 1 --format csv tab.txt >threads_1.csv 2>/dev/null
  for n in 2 3 "$cores"; do
    # shellcheck disable=SC2086
    "$rerorev" $options --threads "$n" --format csv tab.txt >"threads_$n.csv" 2>/dev/null
    require_same_bytes "rerorev ${options:-(default rule)} on 1 and $n threads" threads_1.csv "threads_$n.csv"
  done
done
# The peers' figures (their rule) within 1e-9 of rerorev's.
"$rerorev" "${peer_rule[@]}" --format csv tab.txt >legacy.csv
figures_of legacy.csv >figures.rerorev
"$node" "$root/bench/peers/loss_duckdb.mjs" tab.txt >figures.duckdb
"$node" "$root/bench/peers/loss_polars.mjs" tab.txt >figures.polars
require_agreement DuckDB figures.rerorev figures.duckdb
require_agreement Polars figures.rerorev figures.polars

# "median_a median_b ratio min_a min_b" of A against B.
pairs() {  # runs -- A... -- B...
  "$pair" "$1" 1 reply.txt "${@:2}"
}
rero=("$rerorev" "${peer_rule[@]}")
read -r r1_ms r8_ms speedup8 _ _ < <(pairs "$large_runs" -- \
  "${on_cores[@]}" "${rero[@]}" --threads 1 tab.txt -- "${on_cores[@]}" "${rero[@]}" --threads "$cores" tab.txt)
read -r rall1_ms rall_ms speedup_all _ _ < <(pairs "$large_runs" -- \
  "${rero[@]}" --threads 1 tab.txt -- "${rero[@]}" tab.txt)
read -r b1_ms b8_ms speedup_breakdown _ _ < <(pairs "$large_runs" -- \
  "${on_cores[@]}" "$rerorev" --breakdown --threads 1 tab.txt -- \
  "${on_cores[@]}" "$rerorev" --breakdown --threads "$cores" tab.txt)
read -r duck8_ms _ duck8_ratio _ _ < <(pairs "$peer_runs" -- \
  /usr/bin/env DUCKDB_THREADS="$cores" "${on_cores[@]}" "$node" "$root/bench/peers/loss_duckdb.mjs" tab.txt -- \
  "${on_cores[@]}" "${rero[@]}" --threads "$cores" tab.txt)
read -r duck1_ms _ duck1_ratio _ _ < <(pairs "$peer_runs" -- \
  /usr/bin/env DUCKDB_THREADS=1 "${one_core[@]}" "$node" "$root/bench/peers/loss_duckdb.mjs" tab.txt -- \
  "${one_core[@]}" "${rero[@]}" --threads 1 tab.txt)
read -r polars8_ms _ polars8_ratio _ _ < <(pairs "$peer_runs" -- \
  /usr/bin/env POLARS_MAX_THREADS="$cores" "${on_cores[@]}" "$node" "$root/bench/peers/loss_polars.mjs" tab.txt -- \
  "${on_cores[@]}" "${rero[@]}" --threads "$cores" tab.txt)
read -r polars1_ms _ polars1_ratio _ _ < <(pairs "$peer_runs" -- \
  /usr/bin/env POLARS_MAX_THREADS=1 "${one_core[@]}" "$node" "$root/bench/peers/loss_polars.mjs" tab.txt -- \
  "${one_core[@]}" "${rero[@]}" --threads 1 tab.txt)
read -r cat_ms _ cat_ratio _ _ < <(pairs "$large_runs" -- \
  "${one_core[@]}" /bin/cat tab.txt -- "${one_core[@]}" "${rero[@]}" --threads 1 tab.txt)
read -r tab_floor_ms tab_one_ms tab_floor_ratio _ _ < <(pairs "$large_runs" -- \
  "${one_core[@]}" "$floor" tab.txt -- "${one_core[@]}" "${rero[@]}" --threads 1 tab.txt)
read -r comma_floor_ms comma_one_ms comma_floor_ratio _ _ < <(pairs "$large_runs" -- \
  "${one_core[@]}" "$floor" comma.txt -- "${one_core[@]}" "${rero[@]}" --threads 1 comma.txt)
rm -f comma.txt

# The sweep: one table, linked under every name (the work is each table's; the page cache
# holds one copy), named in a sweep file.
"$build/bench/rero_gen_table" "$sweep_rows" tab >point.txt
printf 'table,vin\n' >sweep.csv
for i in $(seq 1 "$sweep_tables"); do
  ln -f point.txt "point_$i.txt"
  echo "point_$i.txt,$((300 + i))" >>sweep.csv
done
"${on_cores[@]}" "$rerorev" --threads 1 --format csv --sweep sweep.csv >sweep_1.csv
"${on_cores[@]}" "$rerorev" --threads "$cores" --format csv --sweep sweep.csv >sweep_n.csv
require_same_bytes "the sweep on 1 and $cores threads" sweep_1.csv sweep_n.csv
read -r s1_ms s8_ms sweep_speedup _ _ < <(pairs "$large_runs" -- \
  "${on_cores[@]}" "$rerorev" --threads 1 --format csv --sweep sweep.csv -- \
  "${on_cores[@]}" "$rerorev" --threads "$cores" --format csv --sweep sweep.csv)
# Processor time (user and system, the least of three runs): the sweep's on its cores,
# against the large table's on one thread scaled to the sweep's rows; the difference is
# what each table costs beyond its parsing.
sweep_cpu=$(cpu_s 3 "${on_cores[@]}" "$rerorev" --threads "$cores" --format csv --sweep sweep.csv)
large_cpu=$(cpu_s 3 "${one_core[@]}" "$rerorev" --threads 1 --format csv tab.txt)
per_table_ms=$(awk -v s="$sweep_cpu" -v l="$large_cpu" -v n="$sweep_tables" -v r="$sweep_rows" \
  -v L="$large_rows" 'BEGIN { printf "%.3f", (s - l * n * r / L) / n * 1000 }')
rm -f point_*.txt tab.txt
whole_load_after=$(cut -d' ' -f1-3 /proc/loadavg)
cd "$work"

gb_s() { awk -v b="$1" -v ms="$2" 'BEGIN { printf "%.2f", b / (ms / 1000) / 1e9 }'; }
ratio() { awk -v r="$1" 'BEGIN { printf "%.2f", r }'; }
tab_gb_s=$(gb_s "$tab_bytes" "$tab_one_ms")
comma_gb_s=$(gb_s "$comma_bytes" "$comma_one_ms")
all_target="(none)"  # a line of its own, dropped below on a machine of fewer processors
if [ "$(nproc)" -ge 15 ]; then
  all_target="| $(nproc) processors: rerorev at least 12 x one thread | $(ratio "$speedup_all") x | $(verdict_at_least "$speedup_all" 12) |"
fi
all_row="| rerorev, one thread (A) against one per processor (B, $(nproc) threads) | $rall1_ms | $rall_ms | $(ratio "$speedup_all") |"

whole_table_md=$(cat <<END
## The whole table

Measured in the same run: load average (1, 5, 15 min) $whole_load_before before these
runs, $whole_load_after after. The table: $large_rows rows of seven values from
\`bench/gen_table.cc\`, tab-separated ($(awk -v b="$tab_bytes" 'BEGIN { printf "%.2f", b / 1e9 }') GB) and comma-separated
($(awk -v b="$comma_bytes" 'BEGIN { printf "%.2f", b / 1e9 }') GB), in the page cache; rerorev and the peers compute the same rule
(\`--rule legacy\`, the peers' \`bench/peers/\`), and their figures agree to within 1e-9.
One core is \`taskset -c 0\`, $cores cores \`taskset -c 0-$((cores - 1))\`, the peers on as
many threads (\`DUCKDB_THREADS\`, \`POLARS_MAX_THREADS\`). Medians of $large_runs pairs
($peer_runs for the peers) after one warm-up pair; a ratio is the median of the pairwise
ratios, A's time over B's. Every figure was the same bytes on 1, 2, 3 and $cores threads,
with either rule and with \`--breakdown\`.

| comparison | A ms | B ms | A / B |
|---|---|---|---|
| rerorev on $cores cores: one thread (A) against $cores (B) | $r1_ms | $r8_ms | $(ratio "$speedup8") |
$all_row
| rerorev \`--breakdown\` on $cores cores: one thread (A) against $cores (B) | $b1_ms | $b8_ms | $(ratio "$speedup_breakdown") |
| DuckDB on $cores threads (A) against rerorev on $cores (B) | $duck8_ms | $r8_ms | $(ratio "$duck8_ratio") |
| DuckDB on one thread (A) against rerorev on one (B) | $duck1_ms | $tab_one_ms | $(ratio "$duck1_ratio") |
| Polars on $cores threads (A) against rerorev on $cores (B) | $polars8_ms | $r8_ms | $(ratio "$polars8_ratio") |
| Polars on one thread (A) against rerorev on one (B) | $polars1_ms | $tab_one_ms | $(ratio "$polars1_ratio") |
| \`cat\` (A) against rerorev on one core (B) | $cat_ms | $tab_one_ms | $(ratio "$cat_ratio") |
| the floor (A) against rerorev on one core (B), tab | $tab_floor_ms | $tab_one_ms | $(ratio "$tab_floor_ratio") |
| the floor (A) against rerorev on one core (B), comma | $comma_floor_ms | $comma_one_ms | $(ratio "$comma_floor_ratio") |
| a sweep of $sweep_tables tables of $sweep_rows rows on $cores cores: one thread (A) against $cores (B) | $s1_ms | $s8_ms | $(ratio "$sweep_speedup") |

Processor time (user and system, the least of three runs): the sweep on $cores threads
$sweep_cpu s, the large table on one thread $large_cpu s; each table of the sweep costs
$per_table_ms ms beyond the parsing of its rows.

| target | figure | |
|---|---|---|
| $cores cores: rerorev at least 7 x one thread | $(ratio "$speedup8") x | $(verdict_at_least "$speedup8" 7) |
$all_target
| $cores cores with \`--breakdown\`: at least 6 x one thread | $(ratio "$speedup_breakdown") x | $(verdict_at_least "$speedup_breakdown" 6) |
| one core, tab: at least 1.0 GB/s | $tab_gb_s GB/s | $(verdict_at_least "$tab_gb_s" 1.0) |
| one core, comma: at least 1.0 GB/s | $comma_gb_s GB/s | $(verdict_at_least "$comma_gb_s" 1.0) |
| one core, tab: at least 1.6 x the floor | $(ratio "$tab_floor_ratio") x | $(verdict_at_least "$tab_floor_ratio" 1.6) |
| one core, comma: at least 1.6 x the floor | $(ratio "$comma_floor_ratio") x | $(verdict_at_least "$comma_floor_ratio" 1.6) |
| the sweep on $cores cores: at least 7 x one thread | $(ratio "$sweep_speedup") x | $(verdict_at_least "$sweep_speedup" 7) |
| the sweep: at most 0.1 ms of processor time per table beyond its parsing | $per_table_ms ms | $(verdict_at_most "$per_table_ms" 0.1) |
| rerorev ahead of every peer on one and on $cores threads | $(ratio "$(printf '%s\n' "$duck8_ratio" "$duck1_ratio" "$polars8_ratio" "$polars1_ratio" | sort -g | head -n 1)") x | $(verdict_at_least "$(printf '%s\n' "$duck8_ratio" "$duck1_ratio" "$polars8_ratio" "$polars1_ratio" | sort -g | head -n 1)" 1) |
END
)
whole_table_md=$(printf '%s\n' "$whole_table_md" | grep -v '^(none)$')
