# Oscilloscopes' binary captures through the module: the same reader as the program's, so
# the same traces, values and messages.
import os
import pathlib
import struct
import subprocess

import numpy
import pytest

import rerorev
from conftest import BINARY, SOURCE


def isf(codes):
    """A Tektronix .isf file: the abbreviated preamble, then 16-bit big-endian codes."""
    preamble = (":WFMP:BYT_N 2;BIT_N 16;ENC BIN;BN_F RI;BYT_O MSB;NR_P %d;"
                'WFI "Ch2, DC coupling";PT_F Y;XIN 1.0E-9;PT_O 0;XZE -2.0E-9;XUN "s";'
                'YMU 0.5;YZE 1.0;YOF 2;YUN "A";' % len(codes))
    samples = struct.pack(">%dh" % len(codes), *codes)
    length = str(len(samples))
    return (preamble + ":CURVE #%d%s" % (len(length), length)).encode() + samples + b"\n"


def test_a_capture_reads_as_the_program_lists_it(tmp_path):
    path = tmp_path / "tek0002.isf"
    path.write_bytes(isf([2, 4, -2]))
    got = rerorev.read(path)
    assert {k: v.tolist() for k, v in got.items()} == {
        "time": [-2e-9, -1e-9, 0.0], "Ch2": [1.0, 2.0, -1.0]}
    assert rerorev.list_columns(path) == ["time", "Ch2"]
    listing = subprocess.run([BINARY, "--list-columns", str(path)], capture_output=True,
                             text=True, check=True).stdout
    assert listing.splitlines()[1:] == ["  1\ttime\ts", "  2\tCh2\tA"]


def test_unknown_binary_data_is_the_programs_error(tmp_path):
    path = tmp_path / "scope.bin"
    path.write_bytes(b"ZZ" + bytes(range(40)))
    with pytest.raises(rerorev.Error, match=r"scope.bin: not a table: binary data at byte 2$"):
        rerorev.read(path)
    with pytest.raises(rerorev.Error, match=r"scope.bin: not a table: binary data at byte 2$"):
        rerorev.list_columns(path)


def scope_data():
    if "RERO_SCOPE_DATA" in os.environ:
        return pathlib.Path(os.environ["RERO_SCOPE_DATA"])
    for up in ("../shared/data/scope", "../../shared/data/scope"):
        if (SOURCE / up).is_dir():
            return SOURCE / up
    return None


@pytest.mark.external
def test_real_captures_read_as_their_own_csv():
    folder = scope_data()
    if folder is None:
        pytest.skip("no shared scope data here")
    got = rerorev.read(folder / "analog_waveform.wfm")
    assert rerorev.list_columns(folder / "analog_waveform.wfm") == list(got)
    lines = (folder / "analog_waveform.csv").read_text().splitlines()
    rows = [line.split(",") for line in lines[lines.index("TIME,REF7") + 1:]]
    assert ["%.8e" % v for v in got["analog_waveform"]] == [r[1] for r in rows]
    assert numpy.allclose(got["time"], [float(r[0]) for r in rows], rtol=1e-8, atol=0)
    trc = rerorev.read(folder / "lecroy_2.trc")
    assert list(trc) == ["time", "C2"] and len(trc["C2"]) == 100002
