# The module under hostile input: bytes that are not UTF-8, names that hold a NUL or more
# than a key, masked and resized arrays, FIFOs that keep a read waiting, and a stepped
# run's values from its log.
import math
import os
import signal
import subprocess
import sys
import threading
import warnings

import numpy
import pytest

import rerorev
from conftest import binary_json

ROWS = "".join(f"{k}e-6 1 2 3 4 5 6\n" for k in range(4))


def write(tmp_path, name, data):
    path = tmp_path / name
    path.write_bytes(data if isinstance(data, bytes) else data.encode())
    return str(path)


def stepped_raw(steps):
    """An LTspice raw file of `steps` steps of a switching half bridge (its ASCII values,
    UTF-16 as LTspice writes them)."""
    names = ["time", "V(sw)", "V(bus)", "I(Vlo)", "I(Vhi)", "V(out)", "I(Rload)"]
    kinds = ["time", "voltage", "voltage", "device_current", "device_current", "voltage",
             "device_current"]
    points = []
    for step in range(steps):
        for k in range(400):
            phase = (k % 100) / 100
            i = (2 + step) * math.sin(2 * math.pi * phase)
            points.append([k * 1e-8, 0.2 if phase < 0.5 else 399.8, 400.0,
                           i if phase < 0.5 else 0.0, 0.0 if phase < 0.5 else -i, 48.0, 8.0])
    head = ("Title: * bridge\nDate: Thu Jan  1 00:00:00 2026\nPlotname: Transient Analysis\n"
            "Flags: real forward stepped\n"
            f"No. Variables: {len(names)}\nNo. Points: {len(points)}\n"
            "Offset:   0.0000000000000000e+000\n"
            "Command: Linear Technology Corporation LTspice\nVariables:\n")
    head += "".join(f"\t{k}\t{n}\t{t}\n" for k, (n, t) in enumerate(zip(names, kinds)))
    values = "".join(str(p) + "".join(f"\t{v:.15e}\n" for v in point) + "\n"
                     for p, point in enumerate(points))
    return (head + "Values:\n" + values).encode("utf-16-le")


def raises(kind, message):
    return (kind, message)


# Each case: what the call does, and the exception and message (a regular expression) it
# raises, or None when it gives its figures.
def cases(tmp_path):
    text = write(tmp_path, "t.txt", "t a b c d e f\n" + ROWS)
    bad_value = write(tmp_path, "v.txt", b"t a b c d e f\n" + ROWS.encode() + b"4e-6 1 \xff 3 4 5 6\n")
    both = numpy.ma.masked_array([0.0, 1e-6, 2e-6], mask=[False, True, True])
    plain = [[0.0, 1e-6, 2e-6]] * 6
    return [
        ("a value that is not UTF-8", lambda: rerorev.analyse(bad_value),
         raises(rerorev.Error, r"v\.txt:6: value 3 '\\xff' is not a number$")),
        ("random bytes", lambda: rerorev.analyse("/dev/urandom"),
         raises(rerorev.Error, r"^/dev/urandom:.+")),
        ("a NUL in the path", lambda: rerorev.analyse(text + "\0evil"),
         raises(rerorev.Error, r"^path: the name holds a NUL character$")),
        ("a NUL in the control file's name", lambda: rerorev.analyse(None, control="c\0x"),
         raises(rerorev.Error, r"^control: the name holds a NUL character$")),
        ("a key that holds more of the list", lambda: rerorev.analyse(text, columns={"vm=3,id1": 2}),
         raises(rerorev.Error, r"^columns: 'vm=3,id1' is not a quantity")),
        ("a name with both quotes", lambda: rerorev.analyse(text, columns={"vm": "a'b\"c"}),
         raises(rerorev.Error, r"^columns: the name .* holds both quotes")),
        ("a step of a text table", lambda: rerorev.read(text, step=7),
         raises(rerorev.Error, r"t\.txt: no step 7 \(the file is not a stepped run\)$")),
        ("a step given as a str", lambda: rerorev.read(text, step="1"),
         raises(TypeError, r"^step: an int expected, not str$")),
        ("step 0", lambda: rerorev.read(text, step=0),
         raises(rerorev.Error, r"t\.txt: no step 0 \(steps count from 1\)$")),
        ("a step past any integer type", lambda: rerorev.read(text, step=10**30),
         raises(rerorev.Error, r"t\.txt: no step 1000000000000000000000000000000$")),
        ("masked values", lambda: rerorev.analyse_arrays(both, *plain),
         raises(rerorev.Error, r"^arrays: time has 2 masked values \(the first at row 2\)")),
        ("a masked array without a masked value",
         lambda: rerorev.analyse_arrays(numpy.ma.masked_array([0.0, 1e-6, 2e-6]), *plain),
         None),
    ]


@pytest.mark.parametrize("index", range(12))
def test_hostile_calls(tmp_path, index):
    what, call, expected = cases(tmp_path)[index]
    if expected is None:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", rerorev.AnalysisWarning)
            call()
        return
    kind, message = expected
    with pytest.raises(kind, match=message) as raised:
        call()
    assert str(raised.value), what


def test_a_heading_in_the_windows_code_page_keeps_its_names(tmp_path):
    csv = write(tmp_path, "w.csv", b"Time (\xb5s),CH1 (mA)\n0,1\n2,3\n")
    got = rerorev.read(csv)
    assert list(got) == ["Time (\u00b5s)", "CH1 (mA)"]
    assert rerorev.list_columns(csv) == list(got)


def test_a_stepped_run_gives_its_logs_values(tmp_path):
    raw = write(tmp_path, "st.raw", stepped_raw(2))
    write(tmp_path, "st.log", ".step vin = 380 rload=10\n.step vin=420 rload=10\n"
                              ".step vin=460 rload=10\n")
    with pytest.warns(rerorev.AnalysisWarning, match="lists 3 steps, the run 2"):
        got = rerorev.analyse(raw)
    assert got == binary_json(raw)
    assert [r["parameters"] for r in got] == [{"vin": 380, "rload": 10}, {"vin": 420, "rload": 10}]


def interrupt_soon():
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


def test_control_c_stops_a_read_from_a_fifo_without_a_writer(tmp_path):
    fifo = tmp_path / "nobody.txt"
    os.mkfifo(fifo)
    timer = interrupt_soon()
    with pytest.raises(KeyboardInterrupt):
        rerorev.read(fifo)
    timer.join()


def test_control_c_stops_a_read_from_a_slow_fifo(tmp_path):
    fifo = tmp_path / "slow.txt"
    os.mkfifo(fifo)
    release = threading.Event()

    def writer():
        with open(fifo, "w") as out:
            out.write("t a b c d e f\n" + ROWS)
            out.flush()
            release.wait()

    thread = threading.Thread(target=writer)
    thread.start()
    timer = interrupt_soon()
    try:
        with pytest.raises(KeyboardInterrupt):
            rerorev.analyse(fifo)
    finally:
        release.set()
        thread.join()
        timer.join()


def test_an_array_cannot_be_resized_while_it_is_analysed(tmp_path):
    # The analysis reads the safe operating area from a FIFO: while it waits there, without
    # the GIL, the arrays are in its hands.
    soa = tmp_path / "soa.csv"
    os.mkfifo(soa)
    t = numpy.arange(1000, dtype=numpy.float64) * 1e-8
    v = numpy.full(1000, 2.0)
    expected = rerorev.analyse_arrays(t.copy(), *[v.copy()] * 6)
    got = {}
    thread = threading.Thread(
        target=lambda: got.update(r=rerorev.analyse_arrays(t, *[v] * 6, soa=soa)))
    thread.start()
    with open(soa, "w") as out:  # opens once the analysis has opened it for reading
        with pytest.raises(ValueError):
            t.resize(10, refcheck=False)
        out.write("V,A\n1,10\n600,10\n")
    thread.join()
    assert got["r"]["low_side_loss_w"] == expected["low_side_loss_w"]
    t.resize(10, refcheck=False)  # the analysis over, the array is the caller's again


SHORTENED = r'''
import faulthandler, os, sys, threading, time
import rerorev
n = 4_000_000
head = ("Title: x\nDate: x\nPlotname: Transient Analysis\nFlags: real\n"
        f"No. Variables: 2\nNo. Points: {n}\nVariables:\n\t0\ttime\ttime\n"
        "\t1\tv(a)\tvoltage\nBinary:\n")
with open("big.raw", "wb") as f:
    f.write(head.encode())
    f.truncate(len(head) + n * 16)  # a hole: the points read as zeros
rerorev.list_columns("big.raw")  # a first mapping
faulthandler.enable()  # the interpreter's fault handler over the guard
cut = threading.Thread(target=lambda: (time.sleep(float(sys.argv[1])),
                                       os.truncate("big.raw", 4096)))
cut.start()
try:
    rerorev.read("big.raw")
    print("read whole")
except rerorev.Error as e:
    print(e)
cut.join()
'''


@pytest.mark.parametrize("delay", [0.02, 0.05, 0.1])
def test_a_raw_file_shortened_during_a_read_is_an_error_not_a_crash(tmp_path, delay):
    # In a process of its own: a bus error would end it, not the tests.
    run = subprocess.run([sys.executable, "-c", SHORTENED, str(delay)], cwd=tmp_path,
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    assert run.stdout in ("read whole\n", "big.raw: the file changed while it was read\n")
