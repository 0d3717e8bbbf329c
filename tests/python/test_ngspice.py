# The module against the program on what ngspice writes from the shipped netlists: its text
# table and its binary raw file, with and without the breakdown.
import shutil
import subprocess
import warnings

import pytest

import rerorev
from conftest import NGSPICE, SOURCE, binary_json

pytestmark = pytest.mark.external


@pytest.fixture(scope="module", params=["llc_zvs", "llc_hard"])
def simulated(request, tmp_path_factory):
    folder = tmp_path_factory.mktemp(request.param)
    shutil.copy(SOURCE / "examples" / f"{request.param}.cir", folder)
    run = subprocess.run([NGSPICE, "-b", f"{request.param}.cir"], cwd=folder,
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stdout + run.stderr
    return folder / request.param


@pytest.mark.parametrize("extension", [".txt", ".raw"])
@pytest.mark.parametrize("rule", ["legacy", "trapezoid"])
def test_the_netlists_figures_are_the_programs(simulated, extension, rule):
    table = str(simulated) + extension
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        got = rerorev.analyse(table, rule=rule, breakdown=True)
    assert got == binary_json(table, "--rule", rule, "--breakdown")
    assert got[0]["breakdown"]["low_side"]["cycles"] > 0
