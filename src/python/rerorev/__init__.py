"""The switch losses of a half-bridge LLC resonant converter from waveforms.

The figures are those of the program's analysis mode (`rerorev --format json`): each
result is a dict with the keys and values of one JSON object. Files are read in every
format the program reads (its free-format tables, delimited text, ngspice and LTspice raw
files, oscilloscopes' binary captures); arrays are read where they are.

  analyse(path, ...)          the figures of a file: a list of dicts, one per step
  analyse_arrays(time, ...)   the figures of the waveforms' arrays: one dict
  analyse_many(tables, ...)   a sweep: many tables on a pool of threads, a failed table
                              as a result with its "error"
  frame(results)              the results as a pandas.DataFrame with the CSV output's
                              columns and dtypes (pandas needed)
  read(path, ...)             a file's traces: a dict of name to numpy array
  list_columns(path, ...)     a file's trace names
  rerorev.dask.analyse_bag    each table on a Dask worker, into a Dask DataFrame

Every option of the analysis mode that shapes the figures is a keyword: `--from 1e-4` is
start=1e-4, `--columns vload=none` is columns={"vload": None}, `--rds-on low=0.1` is
rds_on={"low": 0.1}. Failures raise rerorev.Error (a ValueError) with the program's
message; figures that are plausible but suspect give a rerorev.AnalysisWarning. The core
runs without the GIL, so several threads can analyse at once.
"""

from rerorev._rerorev import (AnalysisWarning, Error, analyse, analyse_arrays, analyse_many,
                              list_columns, read)
from rerorev.frames import frame

__all__ = ["AnalysisWarning", "Error", "analyse", "analyse_arrays", "analyse_many", "frame",
           "list_columns", "read"]

# The package is their home: messages, pickles and help() name them rerorev.Error and
# rerorev.AnalysisWarning.
Error.__module__ = "rerorev"
AnalysisWarning.__module__ = "rerorev"
