"""Sweeps on Dask: each table analysed on a worker, the results as one Dask DataFrame.

    import dask.distributed
    import rerorev.dask

    if __name__ == "__main__":       # worker processes start by importing the main module
        client = dask.distributed.Client(n_workers=4, dashboard_address=None)
        frame = rerorev.dask.analyse_bag(paths, breakdown=True).compute()

On a cluster, `dask.distributed.Client("scheduler:8786")` instead: the workers must be
able to import rerorev and to open the tables under the same paths.

The DataFrame has the columns of rerorev.frame() (the CSV output's) with one dtype each
across all partitions, given to Dask as `meta` so that it never computes a sample to guess
them: float64 for every number (NaN where there is none), object for text and for
steady_state (True, False or NaN). rerorev.frame() of the same results has the same values;
its dtypes are those pandas.read_csv infers from the values at hand (int64 where every
value is a whole number, say).
"""

import dask.bag

from rerorev import _rerorev
from rerorev import frames

_TEXT = {"table", "rule", "switch", "steady_state", "error"}


def meta(*, breakdown=False):
    """The empty DataFrame whose columns and dtypes analyse_bag's frame has."""
    pandas = frames._pandas()
    names = _rerorev._csv_columns(bool(breakdown))
    return pandas.DataFrame({
        name: pandas.Series(dtype=object if name in _TEXT else "float64") for name in names})


def _rows(tables, options, breakdown):
    """One partition's tables analysed in this worker: the frame's rows, in order."""
    import rerorev
    options = dict(options)
    options.setdefault("threads", 1)  # the worker's threads run partitions beside it
    results = rerorev.analyse_many(list(tables), **options)
    columns, switch_columns, after = frames._column_groups(breakdown)
    rows = []
    for r in results:
        rows.extend(tuple(line) for line in frames._rows(r, [], columns, switch_columns, after))
    return rows


def analyse_bag(paths, *, npartitions=None, **options):
    """Each table of `paths` analysed on a Dask worker: a dask.dataframe.DataFrame.

    paths        the tables (str or path), as the workers open them
    npartitions  how many parts the tables are split into (default: Dask's, about 100);
                 each part is one task, its tables analysed one after the other
    options      analyse_many()'s keywords (not sweep or progress); threads defaults to 1
                 per task, since Dask runs tasks side by side

    A failed table is a row with its error, as in analyse_many(). Nothing runs until the
    frame is computed (.compute(), or .to_csv(), a groupby...), on the scheduler of the
    current dask.distributed.Client, or else Dask's default one.
    """
    for own in ("sweep", "progress", "as_frame"):
        if own in options:
            raise TypeError(f"analyse_bag() takes no {own!r}: give the tables as paths")
    tables = [str(p) if hasattr(p, "__fspath__") else p for p in paths]
    breakdown = bool(options.get("breakdown"))
    bag = dask.bag.from_sequence(tables, npartitions=npartitions or None)
    rows = bag.map_partitions(_rows, options, breakdown)
    return rows.to_dataframe(meta=meta(breakdown=breakdown))
