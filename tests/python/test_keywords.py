# The keywords against the command line: every option of the analysis mode has a keyword
# (or is one the module has no use for), each keyword gives what its option gives, and the
# arrays take what a table's columns take, with errors that name the argument.
import inspect
import re
import json
import subprocess
import warnings

import numpy
import pytest

import rerorev
from conftest import BINARY, binary_json
from rerorev import _rerorev

# The options the functions have no keyword for, and why.
COMMAND_LINE_ONLY = {
    "--help": "help(rerorev)",
    "--version": "the package's version",
    "--format": "results are dicts, or DataFrames with rerorev.frame()",
    "--no-header": "results are dicts, or DataFrames with rerorev.frame()",
    "--list-columns": "the function list_columns()",
    "--plot": "a picture file: plot read()'s arrays",
    "--report": "a page file",
    "--plot-dir": "picture files",
    "--plot-from": "picture files",
    "--plot-to": "picture files",
    "--sweep-report": "a page file: rerorev.frame() of analyse_many()",
    "--sweep-x": "the axis of --sweep-report's page",
}


def test_every_option_has_a_keyword_or_a_reason():
    # The options' table: the parser and --help are made from it, and each row names the
    # keyword that stands for its option.
    rows = _rerorev._options()
    keywords = {name: option for name, option, _ in _rerorev._keywords()}
    for row in rows:
        if row["keyword"] is None:
            assert row["option"] in COMMAND_LINE_ONLY, f"{row['option']}: no keyword, no reason"
        else:
            assert row["option"] not in COMMAND_LINE_ONLY, row["option"]
            assert keywords.get(row["keyword"]) == row["option"], (
                f"{row['option']}: the keyword {row['keyword']!r} is not the module's")
    assert set(COMMAND_LINE_ONLY) <= {row["option"] for row in rows}
    assert {o for o in keywords.values() if o} == {r["option"] for r in rows if r["keyword"]}
    # help() shows each keyword with its option, and the signature names it.
    for name, option, functions in _rerorev._keywords():
        for function in functions:
            f = getattr(rerorev, function)
            assert name in inspect.signature(f).parameters, (function, name)
            assert re.search(rf"^{name}\b", f.__doc__, re.M), (function, name)
            if option:
                assert f"({option})" in f.__doc__, (function, option)


def write(tmp_path, name, text):
    path = tmp_path / name
    path.write_text(text)
    return str(path)


def gate_table(example, tmp_path):
    """The example's seven columns and two gates switching with the node, written with
    every digit so that the file and the arrays hold the same doubles."""
    d = rerorev.read(example / "wave_llc.txt")
    arrays = [d["time"], d["V(sw)"], d["V(drain_hi)"], d["Id(M_low)"], d["Id(M_high)"],
              d["V(out)"], d["I(Rload)"]]
    vgs1 = numpy.where(arrays[1] < 150, 12.0, 0.0)
    vgs2 = numpy.where(arrays[1] > 250, 12.0, 0.0)
    arrays += [vgs1, vgs2]
    path = tmp_path / "gates.txt"
    numpy.savetxt(path, numpy.column_stack(arrays), fmt="%.17g",
                  header="t vm vdhi id1 id2 vload iload g1 g2", comments="")
    return str(path), arrays


# Keywords, the command line that means the same, and the columns the arrays leave out.
SAME_RUN = [
    ({"bus": 400, "columns": {"vdhi": None}}, ["--bus", "400", "--columns", "vdhi=none"],
     ["vdhi"]),
    ({"columns": {"vload": "none", "iload": None}}, ["--columns", "vload=none,iload=none"],
     ["vload", "iload"]),
    ({"invert": ["id2"], "scale": {"id1": 2, "vm": 0.5}, "offset": {"id2": -0.05}},
     ["--invert", "id2", "--scale", "id1=2,vm=0.5", "--offset", "id2=-0.05"], []),
    ({"time_unit": "ms", "start": 0.1, "end": "0.15"},
     ["--time-unit", "ms", "--from", "0.1", "--to", "0.15"], []),
    ({"breakdown": True, "edges": True, "columns": {"vgs1": 8, "vgs2": 9},
      "gate_level": "6V"},
     ["--breakdown", "--edges", "{tmp}/edges.csv", "--columns", "vgs1=8,vgs2=9",
      "--gate-level", "6V"], []),
    ({"strict": True, "breakdown": True, "on_level": 5}, ["--strict", "--breakdown",
                                                          "--on-level", "5"], []),
]


@pytest.mark.parametrize("keywords,args,left_out", SAME_RUN)
def test_keywords_and_arrays_give_the_programs_json(example, tmp_path, keywords, args,
                                                    left_out):
    table, arrays = gate_table(example, tmp_path)
    keywords = dict(keywords, start=keywords.get("start", 1e-4))
    args = [a.format(tmp=tmp_path) for a in args]
    args = args if "--from" in args else args + ["--from", "1e-4"]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        run = subprocess.run([BINARY, "--format", "json", *args, table], capture_output=True,
                             text=True, check=False)
        expected = json.loads(run.stdout)
        if run.returncode != 0:  # a failed result: the same message raised
            with pytest.raises(rerorev.Error, match=re.escape(expected[0]["error"])):
                rerorev.analyse(table, **keywords)
            return
        assert rerorev.analyse(table, **keywords) == expected
        # The arrays: the gates as keywords, a column left out as None.
        columns = keywords.pop("columns", {})
        given = [None if k in left_out else a
                 for k, a in zip(["time", "vm", "vdhi", "id1", "id2", "vload", "iload"], arrays)]
        if "vgs1" in columns:
            keywords.update(vgs1=arrays[7], vgs2=arrays[8])
        got = rerorev.analyse_arrays(*given, name=table, **keywords)
    assert got == expected[0]


def test_a_table_of_several_files_joined(tmp_path):
    rows = [(k * 1e-6, 1 + k % 2, 2, 3, 4, 5, 6) for k in range(6)]
    first = write(tmp_path, "a.csv", "time,vm,vdhi,id1\n" +
                  "".join(f"{r[0]},{r[1]},{r[2]},{r[3]}\n" for r in rows))
    second = write(tmp_path, "b.csv", "time,id2,vload,iload\n" +
                   "".join(f"{r[0]},{r[4]},{r[5]},{r[6]}\n" for r in rows))
    columns = {"vm": "vm", "vdhi": "vdhi", "id1": "id1", "id2": "id2", "vload": "vload",
               "iload": "iload"}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        got = rerorev.analyse([first, second], join=True, columns=columns)
    assert got == binary_json("--join", "--columns",
                              "vm=vm,vdhi=vdhi,id1=id1,id2=id2,vload=vload,iload=iload",
                              first, second)
    with pytest.raises(rerorev.Error, match="join=True"):
        rerorev.analyse([first, second])


def test_array_errors_name_the_argument():
    t = numpy.arange(4) * 1e-6
    v = numpy.ones(4)
    cases = [
        ((t, v, v, v, v, v[:3], v), {}, "arrays: vload holds 3 values and time 4: every column "
         "needs one per row"),
        ((t, v, v, v, v > 0, v, v), {}, "arrays: id2 is not an array of numbers (its dtype is "
         "bool)"),
        ((t, v, v, v, v, v, v), {"vgs1": v, "vgs2": numpy.ones((4, 1)), "name": "run7",
                                 "breakdown": True},
         "run7: vgs2 has 2 dimensions: one value per row is needed"),
        ((t, v, v, v, v, v, v), {"vgs1": v}, "arrays: vgs1 and vgs2: give both gates or "
         "neither"),
        ((t, v, v, v, v, v, v), {"vgs1": v, "vgs2": v[:2], "breakdown": True},
         "arrays: vgs2 holds 2 values and time 4: every column needs one per row"),
        # The gates serve the breakdown alone.
        ((t, v, v, v, v, v, v), {"vgs1": v, "vgs2": v},
         "--columns: the gates (vgs1, vgs2) are read for --breakdown alone"),
        ((t, None, v, v, v, v, v), {}, "vm cannot be none"),
        ((t, v, v, v, v, v, v), {"bus": 400}, "--bus and --columns vdhi= both give the drain "
         "voltage"),
        ((t, v, v, v, v, v, v), {"edges": True}, "edges needs breakdown=True"),
    ]
    for arrays, keywords, message in cases:
        with pytest.raises(rerorev.Error, match=re.escape(message)):
            rerorev.analyse_arrays(*arrays, **keywords)


def test_keyword_mistakes_are_type_errors(example):
    table = example / "wave_llc.txt"
    cases = [
        (lambda: rerorev.analyse(table, satrt=1e-4),
         "analyse() got an unexpected keyword argument 'satrt': did you mean 'start'?"),
        (lambda: rerorev.analyse_arrays([0, 1], *[[1, 2]] * 6, input_format="text"),
         "analyse_arrays() got an unexpected keyword argument 'input_format'"),
        (lambda: rerorev.analyse(table, breakdown=1), "breakdown: True or False expected, not int"),
        (lambda: rerorev.analyse(table, scale=[2]), "scale: a dict expected, not list"),
        (lambda: rerorev.analyse(table, invert=3), "invert: a str or a list of keys expected"),
    ]
    for call, message in cases:
        with pytest.raises(TypeError, match="^" + re.escape(message)):
            call()
