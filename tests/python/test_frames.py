# rerorev.frame against the program's CSV read back by pandas: one switch measured, no
# load, a failed table; and the module without pandas.
import io
import os
import subprocess
import sys
import warnings

import pytest

import rerorev
from conftest import BINARY

pandas = pytest.importorskip("pandas")


def csv_frame(*args):
    run = subprocess.run([BINARY, "--format", "csv", *args], capture_output=True, text=True,
                         check=False)
    return pandas.read_csv(io.StringIO(run.stdout), float_precision="round_trip")


@pytest.mark.parametrize("keywords,args", [
    # The high side not measured: one breakdown row, for the low side.
    ({"breakdown": True, "columns": {"id2": None}}, ["--breakdown", "--columns", "id2=none"]),
    # No load: its figures are NaN, the switching loss too.
    ({"columns": {"vload": None, "iload": None}}, ["--columns", "vload=none,iload=none"]),
    ({"rule": "legacy", "start": "0.1ms"}, ["--rule", "legacy", "--from", "0.1ms"]),
])
def test_frame_is_the_csv_read_back(example, keywords, args):
    table = str(example / "wave_llc.txt")
    control = str(example / "input.txt")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        results = rerorev.analyse(table, control=control, **keywords)
        got = rerorev.frame(results)
        # A failed table after it: its row holds the error, its figures NaN.
        with_failed = rerorev.frame(results + rerorev.analyse_many(["none.txt"]),
                                    breakdown="breakdown" in keywords)
    pandas.testing.assert_frame_equal(got, csv_frame(table, "-c", control, *args),
                                      check_exact=True)
    pandas.testing.assert_frame_equal(
        with_failed, csv_frame(table, "none.txt", "-c", control, *args), check_exact=True)
    assert rerorev.frame(results[0]).equals(got)


def test_the_module_imports_without_pandas(example):
    script = (
        "import sys; sys.modules['pandas'] = None\n"
        "import rerorev\n"
        f"r = rerorev.analyse({str(example / 'wave_llc.txt')!r}, control={str(example / 'input.txt')!r})\n"
        "try:\n"
        "    rerorev.frame(r)\n"
        "except ImportError as e:\n"
        "    print(e)\n")
    run = subprocess.run([sys.executable, "-W", "ignore", "-c", script], capture_output=True,
                         text=True, env=os.environ, check=False)
    assert run.returncode == 0, run.stderr
    assert run.stdout.startswith("rerorev.frame needs pandas (Debian's python3-pandas")
