"""A Field gives quelvo-cli's results step for step: the same JSON text, statistics, tables and
pictures."""

import json

import numpy as np
import pytest
import quelvo
from conftest import run_cli

# Python method of each command-line step.
METHODS = {
    "generate": "generate",
    "add": "add",
    "move": "move",
    "clear": "clear",
    "import": "import_table",
    "export": "export_table",
    "mst": "mst",
    "random": "random_search",
    "a1": "a1",
    "contour": "contour",
    "fst": "fst",
    "smt": "smt",
}

SEQUENCES = {
    "every solver": [
        ("generate", 150, 1000, 800),
        ("mst",),
        ("random", 3, 40),
        ("contour",),
        ("fst",),
        ("smt", 0),
    ],
    "edits follow": [
        ("generate", 120, 500.5, 300),
        ("mst",),
        ("a1", 100, 0.8),
        ("fst",),
        ("move", 3, 10.25, -5),
        ("add", 20, 30.1),
        ("smt", 0),
        ("add", 250, 12),
        ("move", 7, -3.5, 2),
    ],
    "coincident and collinear points": [
        ("add", 0, 0),
        ("add", 0, 0),
        ("add", 1, 1),
        ("add", 2, 2),
        ("add", 2, 0),
        ("mst",),
        ("fst",),
        ("smt", 0),
        ("a1", 10, 0.5),
    ],
    "one point": [("add", 5, 5), ("mst",), ("fst",), ("smt", 0), ("contour",)],
    "regenerate and clear": [
        ("generate", 60, 100, 100),
        ("mst",),
        ("fst",),
        ("generate", 80, 100, 100),
        ("smt", 0),
        ("clear",),
        ("mst",),
    ],
}


def apply_steps(field, steps):
    for name, *args in steps:
        getattr(field, METHODS[name])(*args)


@pytest.mark.parametrize("name", SEQUENCES)
def test_field_gives_the_command_lines_json_and_statistics(name):
    steps = SEQUENCES[name]
    cli = run_cli(steps + [("json",), ("stats",)], seed=11)
    assert cli.returncode == 0, cli.stderr
    field = quelvo.Field(seed=11, frozen_clock=True)
    apply_steps(field, steps)
    assert field.to_json() + "\n" + field.stats() == cli.stdout
    json.loads(field.to_json())


def test_field_networks_are_the_json_networks():
    steps = SEQUENCES["every solver"]
    field = quelvo.Field(seed=4, frozen_clock=True)
    apply_steps(field, steps)
    doc = json.loads(field.to_json())
    for kind in ("fst", "smt"):
        net = field.network(kind)
        assert net.length == doc[kind]["length"]
        assert net.edges.tolist() == doc[kind]["edges"]
        assert net.steiner_points.tolist() == doc[kind]["points"]
    assert field.network("smt").optimal is doc["smt"]["optimal"]
    assert field.network("smt").full_trees == doc["smt"]["fsts"]
    mst = field.network("mst")
    # The JSON writes 32-bit floats in their shortest form; the results hold their exact value.
    assert mst.length == np.float32(doc["mst"]["length"])
    adjacency = {(i, j) for i, slots in enumerate(doc["mst"]["adj"]) for j in slots if j > i}
    assert {tuple(e) for e in mst.edges.tolist()} == adjacency
    steiner = field.network("steiner")
    assert steiner.length == np.float32(doc["steiner"]["length"])
    assert (steiner.steiner_points == np.float32(doc["steiner"]["points"])).all()
    assert (field.points == np.float32(doc["points"])).all()
    assert (field.width, field.height) == (np.float32(doc["width"]), np.float32(doc["height"]))


def test_tables_and_pictures_are_the_command_lines(tmp_path):
    steps = [("generate", 40, 300, 200), ("mst",), ("fst",), ("smt", 0)]
    cli_table, py_table = tmp_path / "cli.txt", tmp_path / "py.txt"
    cli = run_cli(
        steps
        + [("export", cli_table), ("render", tmp_path / "cli.png", "320x240"),
           ("render", tmp_path / "cli.svg", "320x240")],
        seed=5,
    )
    assert cli.returncode == 0, cli.stderr
    field = quelvo.Field(seed=5, frozen_clock=True)
    apply_steps(field, steps)
    field.export_table(py_table)
    field.render(tmp_path / "py.png", 320, 240)
    field.render(str(tmp_path / "py.svg"), 320, 240)
    assert py_table.read_bytes() == cli_table.read_bytes()
    assert (tmp_path / "py.png").read_bytes() == (tmp_path / "cli.png").read_bytes()
    assert (tmp_path / "py.svg").read_bytes() == (tmp_path / "cli.svg").read_bytes()

    # The table read back, as the command line reads it.
    again = quelvo.Field(frozen_clock=True)
    again.import_table(py_table)
    cli = run_cli([("import", py_table), ("mst",), ("json",)])
    again.mst()
    assert again.to_json() + "\n" == cli.stdout
