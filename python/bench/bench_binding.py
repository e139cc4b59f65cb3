"""The Python binding's cost: mst and fst_network on 10000 points from Python against the same
document call timed inside the core, and map_fields over many fields on 1, 2 and all local
workers.

    make bench-python            # or: PYTHONPATH=build/python /usr/bin/python3 python/bench/bench_binding.py
    ... bench_binding.py --fields 30 --exact --skip-overhead     # the optimum of each field too
"""

import argparse
import concurrent.futures
import functools
import multiprocessing
import os
import statistics
import time

import quelvo
from quelvo import _quelvo


def field_points(seed, count):
    field = quelvo.Field(seed=seed)
    field.generate(count, 1000, 1000)
    return field.points


def python_seconds(solve, points, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        solve(points)
        times.append(time.perf_counter() - start)
    return times


def binding_overhead(points, repeats):
    print(f"Binding overhead, {len(points)} points, median of {repeats} runs each (interleaved):")
    for kind, solve in (("mst", quelvo.mst), ("fst", quelvo.fst_network)):
        py, core = [], []
        solve(points)
        # Interleaved, so a load that comes and goes on a shared machine hits both alike.
        for _ in range(repeats):
            py += python_seconds(solve, points, 1)
            core += _quelvo.core_seconds(kind, points, 1)
        p, c = statistics.median(py), statistics.median(core)
        print(f"  {solve.__name__:12s} Python {p * 1e3:8.3f} ms   core {c * 1e3:8.3f} ms   "
              f"overhead {100 * (p - c) / c:+6.2f}%  (min: {100 * (min(py) - min(core)) / min(core):+.2f}%)")


def field_networks(field, points, exact):
    """One field's experiment: its MST, Steiner A1 and FST network lengths, and the optimum's
    with `exact`."""
    field.generate(points, 1000, 1000)
    field.mst()
    field.a1(100, 0.8)
    field.fst()
    if exact:
        field.smt(0)
    return tuple(field.network(kind).length
                 for kind in ("mst", "steiner", "fst") + (("smt",) if exact else ()))


def map_fields_scaling(fields, points, exact):
    what = "generate, mst, a1 100 0.8, fst" + (", smt" if exact else "")
    print(f"map_fields over {fields} fields of {points} points ({what}):")
    seeds = range(fields)
    experiment = functools.partial(field_networks, points=points, exact=exact)
    start = time.perf_counter()
    serial = quelvo.map_fields(experiment, seeds)
    base = time.perf_counter() - start
    print(f"  serial, no executor     {base:7.2f} s")
    context = multiprocessing.get_context("fork")
    for workers in sorted({1, 2, os.cpu_count()}):
        with concurrent.futures.ProcessPoolExecutor(workers, mp_context=context) as pool:
            start = time.perf_counter()
            results = quelvo.map_fields(experiment, seeds, executor=pool)
            took = time.perf_counter() - start
        assert results == serial, "a pool gave other results than the serial run"
        print(f"  {workers:2d} process workers      {took:7.2f} s   speed-up {base / took:5.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=10000)
    parser.add_argument("--repeats", type=int, default=30)
    parser.add_argument("--fields", type=int, default=200)
    parser.add_argument("--field-points", type=int, default=1000)
    parser.add_argument("--exact", action="store_true", help="solve each field's optimum too")
    parser.add_argument("--skip-overhead", action="store_true")
    args = parser.parse_args()
    if not args.skip_overhead:
        binding_overhead(field_points(1, args.points), args.repeats)
    map_fields_scaling(args.fields, args.field_points, args.exact)


if __name__ == "__main__":
    main()
