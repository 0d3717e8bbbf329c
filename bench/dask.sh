#!/usr/bin/env bash
# The Python package's sweep on Dask against its threads: 2 000 tables of 10 000 rows
# through analyse_many on 8 threads and rerorev.dask on 1, 2, 4 and 8 worker processes, on
# 8 cores (taskset). Written to bench/DASK.md. Never part of the tests.
#
#   bench/dask.sh    # BENCH_RUNS=5 runs per figure, BENCH_TABLES=2000, BENCH_ROWS=10000
#
# The tables are hard links to one generated table (the figures are the same for each; the
# work, a table opened and read, is not), in build-bench/dask-runs/, deleted at the end.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
work="$build/dask-runs"
results="$root/bench/DASK.md"
tables="${BENCH_TABLES:-2000}"
rows="${BENCH_ROWS:-10000}"
cores=8

"$root/scripts/install-deps.sh" util-linux python3-dev pybind11-dev python3-numpy \
  python3-pandas python3-dask python3-distributed
[ "$(nproc)" -ge "$cores" ] || { echo "dask.sh: needs $cores processors, has $(nproc)" >&2; exit 1; }
cmake -S "$root" -B "$build" -G Ninja -DRERO_BENCH=ON -DRERO_TESTS=OFF -DRERO_PYTHON=ON \
  -DPYTHON_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build" -j 4 --target rerorev rerorev_python rero_gen_table >/dev/null

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$build/bench/rero_gen_table" "$rows" tab >"$work/point_00001.txt"
for i in $(seq 2 "$tables"); do ln "$work/point_00001.txt" "$(printf '%s/point_%05d.txt' "$work" "$i")"; done
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
table=$(PYTHONPATH="$build/python" taskset -c "0-$((cores - 1))" /usr/bin/python3 \
  "$root/bench/dask_sweep.py" "$work" "$build/rerorev")
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
table_kib=$(( $(stat -c %s "$work/point_00001.txt") / 1024 ))

{
  cat <<END
# A sweep on Dask against threads

Written by \`bench/dask.sh\` on $(date +%F). Machine: $(nproc) processors,
$(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//'), the runs on $cores of them (\`taskset\`);
Python $(/usr/bin/python3 -c 'import sys; print(sys.version.split()[0])'), Dask $(/usr/bin/python3 -c 'import dask; print(dask.__version__)'), pandas $(/usr/bin/python3 -c 'import pandas; print(pandas.__version__)'). Load average (1, 5, 15 min)
$load_before before, $load_after after: the machine is shared.

The sweep: $tables tables of $rows rows ($table_kib KiB each, \`bench/gen_table.cc\`).
\`rerorev.analyse_many(paths, threads=8)\` runs them on the package's pool of threads in
the Python process; \`rerorev.dask.analyse_bag(paths).compute()\` in about 100 tasks of 20
tables on a \`distributed.LocalCluster\` of one-thread worker processes, the results
gathered into one pandas DataFrame. Seconds are the medians of whole sweeps.

$table
END
} >"$results"
cat "$results"
