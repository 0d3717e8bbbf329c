"""A sweep of 2 000 tables through the Python package: analyse_many on 8 threads against
rerorev.dask.analyse_bag on a distributed.LocalCluster of 1, 2, 4 and 8 worker processes
(one thread each), and the program's own sweep on 8 threads. Run by bench/dask.sh, which
builds the package and the tables; writes the Markdown of bench/DASK.md to standard output.

    python3 bench/dask_sweep.py SWEEP_FOLDER RERO_BINARY

Each figure is the median of BENCH_RUNS runs (default 5) of the whole sweep, the tables in
the page cache; a cluster's start is timed apart from its sweeps.
"""

import os
import statistics
import subprocess
import sys
import time
import warnings

import dask.distributed
import pandas

import rerorev
import rerorev.dask

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
THREADS = 8


def median_s(call):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    folder, binary = sys.argv[1], sys.argv[2]
    paths = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".txt"))
    warnings.simplefilter("ignore", rerorev.AnalysisWarning)
    rows = []
    want = rerorev.analyse_many(paths, threads=THREADS, as_frame=True)
    threads_s = median_s(lambda: rerorev.analyse_many(paths, threads=THREADS))
    program_s = median_s(lambda: subprocess.run(
        [binary, "--threads", str(THREADS), "--format", "csv", *paths], check=True,
        stdout=subprocess.DEVNULL))
    equal = True
    for workers in (1, 2, 4, 8):
        start = time.perf_counter()
        with dask.distributed.LocalCluster(n_workers=workers, threads_per_worker=1,
                                           processes=True, dashboard_address=None) as cluster, \
                dask.distributed.Client(cluster):
            started_s = time.perf_counter() - start
            got = rerorev.dask.analyse_bag(paths).compute().reset_index(drop=True)
            equal = equal and got.equals(want.astype(got.dtypes))
            sweep_s = median_s(lambda: rerorev.dask.analyse_bag(paths).compute())
        rows.append((workers, started_s, sweep_s))
    n = len(paths)
    print(f"| run | seconds | tables per second | against analyse_many |")
    print(f"|---|---|---|---|")
    print(f"| analyse_many, {THREADS} threads | {threads_s:.3f} | {n / threads_s:.0f} | 1.00 |")
    print(f"| the program, --threads {THREADS} | {program_s:.3f} | {n / program_s:.0f} | "
          f"{program_s / threads_s:.2f} |")
    for workers, started_s, sweep_s in rows:
        print(f"| analyse_bag, {workers} worker process{'es' if workers > 1 else ''} "
              f"(start {started_s:.2f} s apart) | {sweep_s:.3f} | {n / sweep_s:.0f} | "
              f"{sweep_s / threads_s:.2f} |")
    one, eight = rows[0][2], rows[-1][2]
    print()
    print("| target | figure | |")
    print("|---|---|---|")
    print(f"| the Dask frame equals analyse_many's (values; the meta's dtypes) | "
          f"{'equal' if equal else 'different'} | {'PASS' if equal else 'FAIL'} |")
    print(f"| 8 workers at least 4 x faster than 1 | {one / eight:.2f} x | "
          f"{'PASS' if one / eight >= 4 else 'FAIL'} |")
    print(f"| on one machine, analyse_many on 8 threads no slower than 8 workers | "
          f"{eight / threads_s:.2f} x | {'PASS' if threads_s <= eight else 'FAIL'} |")


if __name__ == "__main__":  # the worker processes import this module afresh
    main()
