"""Experiments over many fields, on one core or through an executor."""

from ._field import Field


def _run_one(function, seed, frozen_clock):
    return function(Field(seed=seed, frozen_clock=frozen_clock))


def map_fields(function, seeds, executor=None, frozen_clock=False):
    """``function(Field(seed=s))`` for every seed ``s`` of ``seeds``, the results in seed order.

    Without ``executor`` the fields are solved one after the other here. With one, each field
    is a task of its own: any object with ``submit(fn, *args)`` returning a future with
    ``result()`` does, such as a ``concurrent.futures.ProcessPoolExecutor`` or a Dask
    ``distributed.Client`` (a ``LocalCluster``, or a real cluster's scheduler address). The
    results are those of a serial run, whatever runs them: each field depends only on its seed.
    ``function`` and what it returns must pickle for an executor of other processes (a function
    defined at the top of a module; Dask also takes lambdas). The first task that raised
    raises here, once every task has ended.

    >>> import quelvo
    >>> def saving(field):
    ...     field.generate(30, 1000, 1000)
    ...     field.mst(); field.fst()
    ...     return 1 - field.network("fst").length / field.network("mst").length
    >>> savings = quelvo.map_fields(saving, range(3))
    >>> len(savings), all(0 < s < 0.2 for s in savings)
    (3, True)
    """
    seeds = list(seeds)
    if executor is None:
        return [_run_one(function, seed, frozen_clock) for seed in seeds]
    futures = [executor.submit(_run_one, function, seed, frozen_clock) for seed in seeds]
    results = []
    failure = None
    for future in futures:
        try:
            results.append(future.result())
        except BaseException as error:  # noqa: B902 - re-raised below, after every task ended
            if failure is None:
                failure = error
            results.append(None)
    if failure is not None:
        raise failure
    return results
