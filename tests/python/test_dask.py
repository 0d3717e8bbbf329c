# rerorev.dask on a distributed.LocalCluster of four worker processes: the tables analysed
# on the workers give the in-process sweep's frame, with the meta's dtypes.
import warnings

import pytest

import rerorev

distributed = pytest.importorskip("distributed")
pandas = pytest.importorskip("pandas")
rerorev_dask = pytest.importorskip("rerorev.dask")


@pytest.fixture(scope="module")
def client():
    # Worker processes are started afresh and import rerorev from PYTHONPATH.
    with distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as c:
        yield c


def test_workers_give_the_in_process_frame(client, example):
    table = str(example / "wave_llc.txt")
    tables = [table] * 10 + [str(example / "missing.txt")] + [table] * 3
    keywords = {"control": str(example / "input.txt"), "breakdown": True, "start": "120u"}
    got = rerorev_dask.analyse_bag(tables, npartitions=4, **keywords)
    assert list(got.dtypes) == list(rerorev_dask.meta(breakdown=True).dtypes)
    with distributed.get_task_stream(client) as stream:
        got = got.compute()
    # The four parts ran on the workers, more than one of them.
    assert len(client.scheduler_info()["workers"]) == 4
    assert len({task["worker"] for task in stream.data}) > 1
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rerorev.AnalysisWarning)
        want = rerorev.analyse_many(tables, as_frame=True, **keywords)
    got = got.reset_index(drop=True)
    assert len(got) == 2 * 13 + 1 and got["error"].notna().sum() == 1
    pandas.testing.assert_frame_equal(got, want.astype(got.dtypes), check_exact=True)
    with pytest.raises(TypeError, match="takes no 'sweep'"):
        rerorev_dask.analyse_bag(tables, sweep="s.csv")
