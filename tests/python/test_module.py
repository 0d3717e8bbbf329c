# The module against the program: the same figures (equal doubles) on the shipped example,
# arrays against files, the messages, the warnings and several threads at once.
import concurrent.futures
import json
import re
import subprocess
import tracemalloc
import warnings

import numpy
import pytest

import rerorev
from conftest import BINARY, binary_json

# Keyword arguments and the command line that means the same.
SAME_RUN = [
    ({}, ["--rule", "trapezoid"]),
    ({"rule": "legacy"}, ["--rule", "legacy"]),
    ({"start": 1e-4, "end": "0.15ms"}, ["--rule", "trapezoid", "--from", "1e-4", "--to", "0.15ms"]),
    ({"breakdown": True, "on_level": 20, "off_level": "80%", "rds_on": {"low": 0.1}},
     ["--rule", "trapezoid", "--breakdown", "--on-level", "20", "--off-level", "80%",
      "--rds-on=low=0.1"]),
    ({"breakdown": True, "coss": 150e-12},
     ["--rule", "trapezoid", "--breakdown", "--coss", "150p"]),
    ({"breakdown": True, "coss": {"low": "150pF", "high": 1e-10}},
     ["--rule", "trapezoid", "--breakdown", "--coss", "low=150p,high=100p"]),
    ({"columns": {"vm": "V(sw)", "vdhi": 5, "id1": "id(m_low)", "id2": 4}, "deskew": 2e-9},
     ["--rule", "trapezoid", "--columns", "vm='V(sw)',vdhi=5,id1='id(m_low)',id2=4",
      "--deskew", "2n"]),
]


@pytest.mark.parametrize("keywords,args", SAME_RUN)
def test_analyse_gives_the_programs_json(example, keywords, args):
    table = str(example / "wave_llc.txt")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        got = rerorev.analyse(table, control=example / "input.txt", **keywords)
    # The table first: --rds-on would take a table after it as its value.
    assert got == binary_json(table, "-c", str(example / "input.txt"), *args)


def test_a_control_file_names_the_table(example):
    got = rerorev.analyse(None, control=str(example / "input.txt"), rule="legacy")
    assert got == binary_json("--rule", "legacy", "-c", str(example / "input.txt"))
    assert got[0]["from"] == 1e-4


def example_arrays(example):
    """The example's seven quantities as the control file maps them."""
    d = rerorev.read(example / "wave_llc.txt")
    return [d["time"], d["V(sw)"], d["V(drain_hi)"], d["Id(M_low)"], d["Id(M_high)"],
            d["V(out)"], d["I(Rload)"]]


@pytest.mark.parametrize("keywords", [
    {"start": 1e-4},
    {"start": 1e-4, "rule": "legacy"},
    {"start": 1e-4, "end": 1.5e-4, "breakdown": True, "vce_sat": 0.5},
    {"start": 1e-4, "deskew": -3e-9, "breakdown": True},
    {"start": 1e-4, "breakdown": True, "coss": "150p"},
])
def test_arrays_give_the_files_figures(example, keywords):
    table = str(example / "wave_llc.txt")
    arrays = example_arrays(example)
    from_file = rerorev.analyse(table, control=example / "input.txt", **keywords)[0]
    # The arrays are numbered in their order; every other key is the file's.
    from_file["columns"] = dict(zip(["time", "vm", "vdhi", "id1", "id2", "vload", "iload"],
                                    range(1, 8)))
    assert rerorev.analyse_arrays(*arrays, name=table, **keywords) == from_file
    # Lists are converted, with the same figures.
    as_lists = [a.tolist() for a in arrays]
    assert rerorev.analyse_arrays(*as_lists, name=table, **keywords) == from_file
    # The arrays were read, not written (the deskew shifts copies).
    assert all(numpy.array_equal(a, b) for a, b in zip(arrays, example_arrays(example)))


def test_the_bus_current_gives_the_programs_budget(example):
    # The high side's current stands in for the bus's (the example holds none): arrays and
    # the file give the same input power, efficiency and budget, as the program does. It
    # gives less than the load takes, which the mapping check calls out.
    table = str(example / "wave_llc.txt")
    arrays = example_arrays(example)
    with pytest.warns(rerorev.AnalysisWarning, match="is below the load power"):
        from_file = rerorev.analyse(table, control=example / "input.txt", columns={"ibus": 4})[0]
    assert from_file == binary_json(table, "-c", str(example / "input.txt"), "--columns", "ibus=4")[0]
    with pytest.warns(rerorev.AnalysisWarning, match="is below the load power"):
        from_arrays = rerorev.analyse_arrays(*arrays, start=1e-4, name=table, ibus=arrays[4])
    for key in ("input_power_w", "efficiency_percent", "budget", "ripple", "node_frequency_hz"):
        assert from_arrays[key] == from_file[key], key
    without = rerorev.analyse_arrays(*arrays, start=1e-4, name=table)
    assert without["input_power_w"] is None and without["efficiency_percent"] is None
    with pytest.raises(rerorev.Error, match="ibus holds 3 values and time 20000"):
        rerorev.analyse_arrays(*arrays, ibus=[1.0, 2.0, 3.0])


def test_contiguous_float64_arrays_are_not_copied():
    # numpy's allocations are traced; a copy of one column shows as its size.
    n = 200_000
    t = numpy.arange(n, dtype=numpy.float64) * 1e-8
    v = numpy.sin(t * 1e6) + 2
    strided = numpy.repeat(v, 2)[::2]  # the same values, not contiguous
    cases = [(v, False), (strided, True)]
    for column, copied in cases:
        tracemalloc.start()
        rerorev.analyse_arrays(t, column, v, v, v, v, v)
        peak = tracemalloc.get_traced_memory()[1]
        tracemalloc.stop()
        assert (peak >= 8 * n) == copied, (peak, copied)


def write(tmp_path, name, text):
    path = tmp_path / name
    path.write_text(text)
    return str(path)


ROWS = "".join(f"{k}e-6 1 2 3 4 5 6\n" for k in range(4))


def test_errors_carry_the_programs_messages(tmp_path):
    bad = write(tmp_path, "bad.txt", "t a b c d e f\n" + ROWS + "4e-6 1 2 n/a 4 5 6\n")
    good = write(tmp_path, "good.txt", "t a b c d e f\n" + ROWS)
    cases = [
        (lambda: rerorev.analyse(str(tmp_path / "none.txt")),
         f"{tmp_path}/none.txt: No such file or directory"),
        (lambda: rerorev.analyse(bad), f"{bad}:6: value 4 'n/a' is not a number"),
        (lambda: rerorev.analyse(good, start="x"), "--from: 'x' is not a time"),
        (lambda: rerorev.analyse(good, rule="exact"), "--rule: 'exact' is not legacy or trapezoid"),
        (lambda: rerorev.analyse_arrays([0, 1], [1, 2], [1, 2], [1], [1, 2], [1, 2], [1, 2]),
         "arrays: id1 holds 1 values and time 2: every column needs one per row"),
        (lambda: rerorev.analyse_arrays(numpy.zeros((2, 2)), *[[1, 2]] * 6),
         "arrays: time has 2 dimensions: one value per row is needed"),
        (lambda: rerorev.analyse_arrays(["a", "b"], *[[1, 2]] * 6),
         "arrays: time is not an array of numbers (its dtype is <U1)"),
        (lambda: rerorev.read(write(tmp_path, "x.csv", "a;b\n1;2\n"), step=2),
         f"{tmp_path}/x.csv: no step 2 (the file is not a stepped run)"),
    ]
    for call, message in cases:
        with pytest.raises(rerorev.Error) as raised:
            call()
        assert isinstance(raised.value, ValueError)
        assert str(raised.value) == message


def test_errors_match_the_programs_error_key(tmp_path):
    good = write(tmp_path, "good.txt", "t a b c d e f\n" + ROWS)
    for keywords, args in [({"columns": {"vm": "nothing"}}, ["--columns", "vm=nothing"]),
                           ({"start": 1}, ["--from", "1"])]:
        run = subprocess.run([BINARY, "--format", "json", *args, good], capture_output=True,
                             text=True, check=False)
        assert run.returncode == 1
        expected = json.loads(run.stdout)[0]["error"]
        with pytest.raises(rerorev.Error, match="^" + re.escape(expected) + "$"):
            rerorev.analyse(good, **keywords)


def test_warnings_are_the_modules_own(tmp_path):
    # The switch node at the bus (2 V) throughout, so that the columns look like a half
    # bridge's and the time order is the only warning.
    backwards = write(tmp_path, "back.txt",
                      "t a b c d e f\n0 2 2 3 4 5 6\n2e-6 2 2 3 4 5 6\n1e-6 2 2 3 4 5 6\n"
                      "3e-6 2 2 3 4 5 6\n")
    with pytest.warns(rerorev.AnalysisWarning) as caught:
        got = rerorev.analyse(backwards, start=2e-6)
    expected = f"{backwards}: the time does not increase at row 3 (1e-06 after 2e-06)"
    assert [str(w.message) for w in caught] == [expected]
    assert got[0]["warnings"] == [expected]
    assert issubclass(rerorev.AnalysisWarning, UserWarning)
    # The warnings filter makes them errors, as --strict does.
    with warnings.catch_warnings():
        warnings.simplefilter("error", rerorev.AnalysisWarning)
        with pytest.raises(rerorev.AnalysisWarning):
            rerorev.analyse_arrays([0, 2e-6, 1e-6, 3e-6], *[[1, 2, 3, 4]] * 6, start=2e-6)


def test_a_safe_operating_area_warns_as_the_program_does(tmp_path, example):
    soa = write(tmp_path, "soa.csv", "V,A\n1,10\n100,0.5\n600,0.2\n")
    table = str(example / "wave_llc.txt")
    with pytest.warns(rerorev.AnalysisWarning) as caught:
        got = rerorev.analyse(table, control=example / "input.txt", soa=tmp_path / "soa.csv")
    assert got == binary_json(table, "-c", str(example / "input.txt"), "--soa", soa)
    assert [str(w.message) for w in caught] == got[0]["warnings"]
    assert "low side: 30 rows lie outside the safe operating area" in got[0]["warnings"][0]
    with pytest.raises(rerorev.Error, match="no.csv: No such file or directory"):
        rerorev.analyse(table, soa=tmp_path / "no.csv")


def test_an_output_capacitance_curve_as_the_program_reads_it(tmp_path, example):
    write(tmp_path, "coss.csv", "V,pF\n1,1500\n100,150\n400,60\n")
    table = str(example / "wave_llc.txt")
    got = rerorev.analyse(table, control=example / "input.txt", breakdown=True,
                          coss=tmp_path / "coss.csv")
    assert got == binary_json(table, "-c", str(example / "input.txt"), "--breakdown", "--coss",
                              str(tmp_path / "coss.csv"))
    low = got[0]["breakdown"]["low_side"]
    assert low["channel"] and low["terminal_turn_on_j"] != low["turn_on_j"]
    write(tmp_path, "bad.csv", "V,pF\n1,1500\n100,-150\n")
    with pytest.raises(rerorev.Error, match=r"bad.csv:3: the capacitance '-150' is not above 0"):
        rerorev.analyse(table, breakdown=True, coss=tmp_path / "bad.csv")
    with pytest.raises(rerorev.Error, match="the high side has no capacitance"):
        rerorev.analyse(table, breakdown=True, coss={"low": "150p"})


def test_a_device_gives_the_programs_junction_temperature(tmp_path, example):
    device = example / "example_switch.json"
    zth = write(tmp_path, "z.csv", "R_K_per_W,tau_s\n0.03,8e-6\n0.12,1.2e-4\n0.3,1.5e-3\n0.4,1.2e-2\n")
    table = str(example / "wave_llc.txt")
    control = str(example / "input.txt")
    runs = [
        ({"device": device, "case_temp": 80}, ["--device", str(device), "--case-temp", "80"]),
        ({"device": {"high": str(device)}, "zth": zth, "heatsink_temp": 60, "rth_cs": 0.5},
         ["--device", f"high={device}", "--zth", zth, "--heatsink-temp", "60", "--rth-cs", "0.5"]),
    ]
    for keywords, args in runs:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", rerorev.AnalysisWarning)
            got = rerorev.analyse(table, control=control, breakdown=True, **keywords)
        assert got == binary_json(table, "-c", control, "--breakdown", *args)
    high = got[0]["breakdown"]["high_side"]
    assert high["case_temp_c"] > 60
    assert high["junction_temp_c"]["mean"] == pytest.approx(high["junction_temp_from_mean_loss_c"])
    with pytest.raises(rerorev.Error, match="--case-temp and --heatsink-temp need --breakdown"):
        rerorev.analyse(table, control=control, device=device, case_temp=80)
    with pytest.raises(TypeError, match="device: the keys are 'low' and 'high'"):
        rerorev.analyse(table, control=control, device={"middle": device})


def test_read_and_list_columns(tmp_path, example):
    csv = write(tmp_path, "scope.csv", "time;ch1;;ch1\n0;1,5;2;3\n1;2,5;3;4\n")
    # A trace without a name is keyed by its number, a second one of a name with its number.
    got = rerorev.read(csv)
    assert {k: v.tolist() for k, v in got.items()} == {
        "time": [0, 1], "ch1": [1.5, 2.5], "3": [2, 3], "ch1 (4)": [3, 4]}
    assert all(v.dtype == numpy.float64 for v in got.values())
    assert rerorev.list_columns(csv) == ["time", "ch1", "", "ch1"]
    table = rerorev.read(example / "wave_llc.txt")
    assert list(table) == rerorev.list_columns(example / "wave_llc.txt")
    assert all(len(v) == 20000 for v in table.values())


def test_four_threads_at_once(example):
    table = str(example / "wave_llc.txt")
    arrays = example_arrays(example)
    keywords = {"start": 1e-4, "breakdown": True}
    alone_file = rerorev.analyse(table, control=example / "input.txt", **keywords)
    alone_arrays = rerorev.analyse_arrays(*arrays, **keywords)

    def work(k):
        if k % 2:
            return rerorev.analyse(table, control=example / "input.txt", threads=2, **keywords)
        return rerorev.analyse_arrays(*arrays, **keywords)

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        got = list(pool.map(work, range(16)))
    assert got == [alone_arrays if k % 2 == 0 else alone_file for k in range(16)]


def test_help_shows_every_function():
    for name in ("analyse", "analyse_arrays", "read", "list_columns"):
        doc = getattr(rerorev, name).__doc__
        assert "Raises rerorev.Error" in doc, name
