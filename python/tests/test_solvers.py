"""The solvers over arrays: the document's results, the same bits as quelvo-cli's JSON, and a
clear exception for every input they cannot take."""

import json
import re

import numpy as np
import pytest
import quelvo
from conftest import run_cli


def cli_field(seed, count, steps):
    """The points quelvo-cli generates from `seed` and the JSON after `steps`."""
    run = run_cli([("generate", count, 1000, 1000)] + steps + [("json",)], seed=seed)
    assert run.returncode == 0, run.stderr
    doc = json.loads(run.stdout)
    return np.array(doc["points"], dtype=np.float32), doc


@pytest.mark.parametrize("seed, count", [(1, 2), (2, 7), (3, 200), (4, 1500)])
def test_networks_are_the_command_lines(seed, count):
    points, doc = cli_field(seed, count, [("mst",), ("fst",), ("smt", 0)])

    mst = quelvo.mst(points)
    assert mst.length == np.float32(doc["mst"]["length"])
    slots = {(i, j) for i, row in enumerate(doc["mst"]["adj"]) for j in row if j > i}
    assert {tuple(e) for e in mst.edges.tolist()} == slots
    assert mst.steiner_points.shape == (0, 2)

    fst = quelvo.fst_network(points)
    assert fst.length == doc["fst"]["length"]
    assert fst.edges.tolist() == doc["fst"]["edges"]
    assert fst.steiner_points.tolist() == doc["fst"]["points"]

    smt = quelvo.steiner_minimal_tree(points, seconds=0, threads=2)
    assert (smt.length, smt.lower_bound) == (doc["smt"]["length"], doc["smt"]["lower_bound"])
    assert smt.optimal and doc["smt"]["optimal"]
    assert smt.full_trees == doc["smt"]["fsts"]
    assert smt.edges.tolist() == doc["smt"]["edges"]
    assert smt.steiner_points.tolist() == doc["smt"]["points"]
    assert smt.edges.dtype.kind == "i" and smt.edges.shape == (len(points) + len(smt.steiner_points) - 1, 2)
    assert smt.time >= 0
    # The command line solves on every core; one core gives the same tree.
    one = quelvo.steiner_minimal_tree(points, seconds=0, threads=1)
    assert (one.length, one.edges.tolist(), one.full_trees) == (smt.length, smt.edges.tolist(), smt.full_trees)


def test_float64_points_are_rounded_to_the_programs_float32():
    rng = np.random.default_rng(5)
    points = rng.uniform(0, 100, size=(300, 2))
    as32 = points.astype(np.float32)
    assert quelvo.mst(points).length == quelvo.mst(as32).length
    assert quelvo.fst_network(points).edges.tolist() == quelvo.fst_network(as32).edges.tolist()
    # Non-contiguous and reversed views are read as the values they show.
    view = np.asfortranarray(as32[::-1])
    assert quelvo.mst(view).length == quelvo.mst(as32[::-1].copy()).length


def test_degenerate_sets_just_work():
    same = np.zeros((5, 2), dtype=np.float32)
    line = np.column_stack([np.arange(6.0), np.zeros(6)])
    for points in (same, line):
        for solve in (quelvo.mst, quelvo.fst_network, quelvo.steiner_minimal_tree):
            net = solve(points)
            assert net.length == pytest.approx(5.0 if points is line else 0.0)
            assert len(net.edges) == len(points) + len(net.steiner_points) - 1


BAD_POINTS = [
    ("a flat array", np.zeros(4), ValueError, "forma (n, 2)"),
    ("three columns", np.zeros((3, 3)), ValueError, "forma (n, 2)"),
    ("integers", np.zeros((3, 2), dtype=np.int64), TypeError, "float32 o float64"),
    ("objects", np.array([[None, 1], [2, 3]], dtype=object), TypeError, "float32 o float64"),
    ("empty", np.zeros((0, 2)), ValueError, "al menos dos puntos"),
    ("one point", np.zeros((1, 2)), ValueError, "al menos dos puntos"),
    ("not a number", np.array([[0.0, 0.0], [np.nan, 1.0]]), ValueError, "el punto 1"),
    ("infinite", np.array([[np.inf, 0.0], [1.0, 1.0]]), ValueError, "el punto 0"),
    ("past float32", np.array([[0.0, 0.0], [1e39, 1.0]]), ValueError, "el punto 1"),
]


@pytest.mark.parametrize("what, points, error, words", BAD_POINTS, ids=[b[0] for b in BAD_POINTS])
@pytest.mark.parametrize("solve", [quelvo.mst, quelvo.fst_network, quelvo.steiner_minimal_tree])
def test_bad_points_raise_a_clear_exception(what, points, error, words, solve):
    before = points.copy()
    with pytest.raises(error, match=re.escape(words)):
        solve(points)
    np.testing.assert_array_equal(points, before)


@pytest.mark.parametrize(
    "solve, words",
    [
        (quelvo.mst, "Demasiados puntos para la red mínima: el máximo es 32768."),
        (quelvo.fst_network, "Demasiados puntos para la red mínima: el máximo es 32768."),
        (quelvo.steiner_minimal_tree, "Demasiados puntos para el árbol óptimo: el máximo es 32768."),
    ],
)
def test_more_points_than_the_program_holds_are_refused_in_its_words(solve, words):
    points = np.random.default_rng(0).uniform(0, 1, size=(quelvo.MAX_POINTS + 1, 2))
    with pytest.raises(ValueError) as refused:
        solve(points)
    assert str(refused.value) == words


def test_solver_options_are_checked():
    points = np.array([[0.0, 0.0], [1.0, 1.0]])
    with pytest.raises(ValueError, match="negativo"):
        quelvo.steiner_minimal_tree(points, seconds=-1)
    with pytest.raises(TypeError):
        quelvo.steiner_minimal_tree(points, seconds=1.5)
    for threads in (0, -2, 1.5, True):
        with pytest.raises(ValueError):
            quelvo.steiner_minimal_tree(points, threads=threads)
    # The time limit keeps the best tree with its proven bound.
    big = np.random.default_rng(8).uniform(0, 1, size=(3000, 2))
    stopped = quelvo.steiner_minimal_tree(big, seconds=1)
    assert not stopped.optimal and stopped.lower_bound < stopped.length
