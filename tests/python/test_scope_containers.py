# The multi-waveform containers through the module: a Keysight .bin's channels and an R&S
# export read beside its samples file give the program's traces and values, and the
# program's message when the samples file is missing.
import struct
import subprocess

import pytest

import rerorev
from conftest import BINARY


def agilent_bin(channels, increment=5e-10, origin=-1e-9):
    """An "AG10" file: per channel a 140-byte waveform header and one float buffer."""
    body = b""
    for label, values in channels:
        header = struct.pack("<5if3d2i", 140, 1, 1, len(values), 1, increment * len(values),
                             origin, increment, origin, 2, 4 if label.startswith("I") else 1)
        header += bytes(56) + label.encode().ljust(16, b"\0") + struct.pack("<dI", 0.0, 0)
        data = struct.pack("<%df" % len(values), *values)
        body += header + struct.pack("<ihhi", 12, 1, 4, len(data)) + data
    return b"AG10" + struct.pack("<ii", 12 + len(body), len(channels)) + body


def test_a_bin_file_reads_every_channel_as_the_program_lists_it(tmp_path):
    path = tmp_path / "scope.bin"
    path.write_bytes(agilent_bin([("V1", [0.5, -1.25]), ("I2", [2.0, 4.0])]))
    got = rerorev.read(path)
    assert {k: v.tolist() for k, v in got.items()} == {
        "time": [-1e-9, -5e-10], "V1": [0.5, -1.25], "I2": [2.0, 4.0]}
    assert rerorev.list_columns(path) == ["time", "V1", "I2"]
    listing = subprocess.run([BINARY, "--list-columns", str(path)], capture_output=True,
                             text=True, check=True).stdout
    assert listing.splitlines()[1:] == ["  1\ttime\ts", "  2\tV1\tV", "  3\tI2\tA"]


def rs_metadata(samples):
    props = {"SignalFormat": "eRS_SIGNAL_FORMAT_FLOAT", "SignalHardwareRecordLength": samples,
             "SignalRecordLength": samples, "XStart": "-1e-06", "SignalResolution": "1e-06",
             "Source": "eRS_SIGNAL_SOURCE_CH2_TR1", "BaseUnit": "eRS_UNIT_LEVEL_A"}
    lines = ['<Prop Name="%s" Value="%s"/>' % item for item in props.items()]
    return ('<?xml version="1.0"?>\n<Database>\n<Group Name="ReferenceCurveAttributes">\n'
            + "\n".join(lines) + "\n</Group>\n</Database>\n").encode()


def test_an_rs_export_reads_its_samples_file_beside_it(tmp_path):
    path = tmp_path / "RefCurve_1.bin"
    path.write_bytes(rs_metadata(3))
    message = r"RefCurve_1.bin: its samples file .*RefCurve_1.Wfm.bin: No such file or directory$"
    with pytest.raises(rerorev.Error, match=message):
        rerorev.read(path)
    (tmp_path / "RefCurve_1.Wfm.bin").write_bytes(struct.pack("<2I3f", 4, 3, 1.0, 2.0, 0.5))
    got = rerorev.read(path)
    assert {k: v.tolist() for k, v in got.items()} == {
        "time": [-1e-6, 0.0, 1e-6], "CH2_TR1": [1.0, 2.0, 0.5]}
