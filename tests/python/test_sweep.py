# analyse_many against the program's sweep: the same results in the same order (a failed
# table a result), the DataFrame equal to the CSV output read back by pandas, the same
# figures on any number of threads, the progress callback and a sweep stopped by Python.
import io
import json
import math
import os
import signal
import subprocess
import threading
import warnings

import pytest

import rerorev
from conftest import BINARY

pandas = pytest.importorskip("pandas")


def bridge(rows, scale):
    """A switching half bridge: the low side's current scaled by `scale`."""
    lines = ["time vsw vdrain ilow ihigh vout iload"]
    for k in range(rows):
        phase = (k % 200) / 200
        i = scale * math.sin(2 * math.pi * phase)
        lines.append(" ".join(repr(v) for v in (
            k * 5e-8, 0.25 if phase < 0.5 else 399.5, 400.0, i if phase < 0.5 else 0.0,
            0.0 if phase < 0.5 else -0.5 * i, 48.0, 8.0)))
    return "\n".join(lines) + "\n"


@pytest.fixture(scope="module")
def sweep(tmp_path_factory):
    """Seven lines of a sweep file: six tables, one of them short enough for a warning,
    and a missing one; a number and a text parameter."""
    folder = tmp_path_factory.mktemp("sweep")
    lines = ["table,vin,corner"]
    for k in range(6):
        (folder / f"p{k}.txt").write_text(bridge(400 + 100 * k, 1.0 + k))
        lines.append(f"p{k}.txt,{380 + 10 * k},{'slow' if k % 2 else 'fast'}")
    lines.insert(4, "missing.txt,420,fast")
    (folder / "sweep.csv").write_text("\n".join(lines) + "\n")
    return folder / "sweep.csv"


def program(*args):
    run = subprocess.run([BINARY, *args], capture_output=True, text=True, check=False)
    assert run.returncode in (0, 1), run.stderr
    return run


@pytest.mark.parametrize("keywords,args", [
    ({}, []),
    ({"breakdown": True, "rds_on": 0.1}, ["--breakdown", "--rds-on", "0.1"]),
])
def test_a_sweep_gives_the_programs_results_and_csv(sweep, keywords, args):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        got = rerorev.analyse_many(sweep=sweep, **keywords)
        as_frame = rerorev.analyse_many(sweep=sweep, as_frame=True, **keywords)
    assert got == json.loads(program("--format", "json", "--sweep", str(sweep), *args).stdout)
    assert [r["table"].rsplit("/", 1)[-1] for r in got] == [
        "p0.txt", "p1.txt", "p2.txt", "missing.txt", "p3.txt", "p4.txt", "p5.txt"]
    assert got[3]["error"].endswith("missing.txt: No such file or directory")
    assert got[3]["parameters"] == {"vin": 420, "corner": "fast"}
    csv = program("--format", "csv", "--sweep", str(sweep), *args).stdout
    read_back = pandas.read_csv(io.StringIO(csv), float_precision="round_trip")
    pandas.testing.assert_frame_equal(rerorev.frame(got), read_back, check_exact=True)
    pandas.testing.assert_frame_equal(as_frame, read_back, check_exact=True)
    assert read_back["vin"].dtype == "int64" and read_back["low_side_loss_w"].dtype == "float64"


def test_tables_and_threads_give_the_same_results(sweep):
    tables = [sweep.parent / f"p{k}.txt" for k in range(6)] + [str(sweep.parent / "none.txt")]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        one = rerorev.analyse_many(tables, threads=1, breakdown=True)
        many = rerorev.analyse_many(iter(tables), threads=5, breakdown=True)
        alone = [rerorev.analyse(t, breakdown=True)[0] for t in tables[:6]]
    assert one == many
    assert one[:6] == alone
    assert "error" in one[6] and "rows" not in one[6]
    assert rerorev.analyse_many([]) == []


def test_warnings_and_strict(sweep):
    short = sweep.parent / "short.txt"
    short.write_text(bridge(300, 1.0) + "1e-3 1 2 3 4 5\n")  # a short last row
    with pytest.warns(rerorev.AnalysisWarning) as caught:
        [result] = rerorev.analyse_many([short])
    assert [str(w.message) for w in caught] == result["warnings"] and result["warnings"]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        [failed] = rerorev.analyse_many([short], strict=True)
    n = len(result["warnings"])
    assert failed["error"] == f"{short}: {n} warning{'s' if n > 1 else ''} with --strict"
    # A warnings filter that makes them errors stops the sweep with the warning.
    with warnings.catch_warnings():
        warnings.simplefilter("error", rerorev.AnalysisWarning)
        with pytest.raises(rerorev.AnalysisWarning):
            rerorev.analyse_many([short] * 20, threads=4)


def test_progress_is_called_in_order_and_may_stop_the_sweep(sweep):
    tables = [sweep.parent / f"p{k}.txt" for k in range(6)] * 4
    seen = []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        got = rerorev.analyse_many(tables, threads=3,
                                   progress=lambda *a: seen.append(a))
    assert len(got) == 24
    assert seen[-1][:2] == (24, 24)
    assert [d for d, _, _ in seen] == sorted(d for d, _, _ in seen)
    # The table at hand when it was called: calls close together are one.
    assert {t for _, _, t in seen} <= {str(t) for t in tables}

    class Enough(Exception):
        pass

    def stop(done, total, table):
        if done >= 5:
            raise Enough(table)

    with pytest.raises(Enough):
        rerorev.analyse_many(tables, threads=3, progress=stop)
    with pytest.raises(TypeError, match="progress: a callable expected"):
        rerorev.analyse_many(tables, progress=3)


def test_whole_sweep_failures_raise(sweep, tmp_path):
    bad = tmp_path / "bad.csv"
    bad.write_text("name,vin\na.txt,1\n")
    cases = [
        ({"sweep": tmp_path / "none.csv"}, "none.csv: No such file or directory"),
        ({"sweep": bad}, "bad.csv"),
        ({"sweep": sweep, "soa": tmp_path / "no_soa.csv"}, "no_soa.csv: No such file"),
        ({"sweep": sweep, "start": "x"}, "--from: 'x' is not a time"),
    ]
    for keywords, message in cases:
        with pytest.raises(rerorev.Error, match=message):
            rerorev.analyse_many(**keywords)
    with pytest.raises(TypeError, match="a list of tables expected"):
        rerorev.analyse_many(str(sweep))


def test_ctrl_c_stops_the_sweep_between_tables(example):
    # The signal comes while the caller's thread waits in the pool with the GIL released,
    # long before the 2 000 tables are done (some seconds on two threads).
    tables = [example / "wave_llc.txt"] * 2000
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt), warnings.catch_warnings():
            warnings.simplefilter("ignore", rerorev.AnalysisWarning)
            rerorev.analyse_many(tables, threads=2)
    finally:
        timer.cancel()
