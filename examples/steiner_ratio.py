#!/usr/bin/env python3
"""How much shorter than the minimum spanning tree are the Steiner networks?

For FIELDS random fields of POINTS points each (the program's generator, seeds 0 to FIELDS - 1)
this solves the MST, Steiner A1 (limit 100, k 0.8), the FST network and the exact Steiner
minimal tree, prints the mean saving of each over the MST, and plots their distributions.

    PYTHONPATH=build/python /usr/bin/python3 examples/steiner_ratio.py
    ... --fields 1000 --points 200 --workers 8           # a local process pool
    ... --scheduler tcp://scheduler:8786                  # a Dask cluster

The default size runs in about a minute on one core.
"""

import argparse
import concurrent.futures
import functools

import numpy as np
import quelvo

NETWORKS = (("smt", "Steiner óptimo"), ("fst", "Steiner FST"), ("steiner", "Steiner A1"))


def savings(field, points):
    """The saving of each network over the field's MST, in percent."""
    field.generate(points, 1000, 1000)
    field.mst()
    field.a1(100, 0.8)
    field.fst()
    field.smt(0)
    mst = field.network("mst").length
    return {kind: 100 * (1 - field.network(kind).length / mst) for kind, _ in NETWORKS}


def executor_of(args):
    if args.scheduler:
        import distributed

        return distributed.Client(args.scheduler)
    if args.workers > 1:
        return concurrent.futures.ProcessPoolExecutor(args.workers)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fields", type=int, default=300)
    parser.add_argument("--points", type=int, default=100)
    parser.add_argument("--workers", type=int, default=1, help="local processes (1: serial)")
    parser.add_argument("--scheduler", help="address of a Dask scheduler")
    parser.add_argument("--output", default="steiner_ratio.png", help="the plot's file")
    args = parser.parse_args()

    executor = executor_of(args)
    try:
        results = quelvo.map_fields(functools.partial(savings, points=args.points),
                                    range(args.fields), executor=executor)
    finally:
        if executor is not None:
            executor.shutdown() if hasattr(executor, "shutdown") else executor.close()

    print(f"Ahorro sobre la MST, {args.fields} campos de {args.points} puntos:")
    for kind, name in NETWORKS:
        values = np.array([r[kind] for r in results])
        print(f"  {name:15s} media {values.mean():6.3f}%  desviación {values.std():6.3f}%  "
              f"mín {values.min():6.3f}%  máx {values.max():6.3f}%")

    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    colours = {"smt": (0, 0.63, 0), "fst": (1, 0.5, 0), "steiner": (1, 0, 0)}
    fig, ax = plt.subplots(figsize=(7, 4))
    bins = np.linspace(0, max(max(r.values()) for r in results) * 1.05, 30)
    for kind, name in NETWORKS:
        ax.hist([r[kind] for r in results], bins=bins, histtype="step", linewidth=1.5,
                color=colours[kind], label=name)
    ax.set_xlabel("ahorro sobre la MST (%)")
    ax.set_ylabel("campos")
    ax.set_title(f"{args.fields} campos de {args.points} puntos")
    ax.legend()
    fig.tight_layout()
    fig.savefig(args.output, dpi=120)
    print(f"Gráfica: {args.output}")


if __name__ == "__main__":
    main()
