# The module's tests run against the build's module and program: CTest passes the program
# (RERO_BINARY) and the source tree (RERO_SOURCE_DIR) and puts the module on PYTHONPATH.
import json
import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("RERO_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BINARY = os.environ.get("RERO_BINARY", str(SOURCE / "build" / "rerorev"))
NGSPICE = os.environ.get("RERO_NGSPICE", "ngspice")


def pytest_configure(config):
    config.addinivalue_line("markers", "external: runs ngspice")


def binary_json(*args, cwd=None):
    """The program's JSON output for these arguments, parsed as the module parses it."""
    run = subprocess.run([BINARY, "--format", "json", *args], capture_output=True, text=True,
                         cwd=cwd, check=False)
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout)


@pytest.fixture(scope="session")
def example():
    return SOURCE / "examples"
