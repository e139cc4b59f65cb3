"""map_fields gives the serial results, in seed order, on a process pool and on a Dask cluster."""

import concurrent.futures
import multiprocessing

import distributed
import pytest
import quelvo


def savings(field):
    field.generate(80, 1000, 1000)
    field.mst()
    field.fst()
    field.smt(0)
    mst = field.network("mst").length
    return (field.seed, mst, field.network("fst").length, field.network("smt").length)


def refuses_seed_3(field):
    if field.seed == 3:
        field.generate(0)
    return field.seed


SEEDS = [5, 1, 4, 2, 3]


@pytest.fixture(scope="module")
def serial():
    return quelvo.map_fields(savings, SEEDS)


def test_serial_results_come_in_seed_order(serial):
    assert [r[0] for r in serial] == SEEDS
    assert all(smt <= fst < mst for _, mst, fst, smt in serial)


def test_a_process_pool_gives_the_serial_results(serial):
    context = multiprocessing.get_context("fork")
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=context) as pool:
        assert quelvo.map_fields(savings, SEEDS, executor=pool) == serial
        with pytest.raises(ValueError, match="entre 1 y 10000"):
            quelvo.map_fields(refuses_seed_3, SEEDS, executor=pool)


def test_threads_of_one_process_give_the_serial_results(serial):
    # The core's services are the process's: steps of fields on other threads take turns.
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert quelvo.map_fields(savings, SEEDS * 3, executor=pool) == serial * 3


def test_a_dask_cluster_gives_the_serial_results(serial):
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        client.wait_for_workers(2, timeout=60)
        # A lambda travels too: Dask pickles it by value.
        assert quelvo.map_fields(lambda f: savings(f), SEEDS, executor=client) == serial
