"""plot draws a Field's layers and a result's network with the view's colours."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
import quelvo  # noqa: E402
from matplotlib.collections import LineCollection  # noqa: E402
from matplotlib.colors import to_rgb  # noqa: E402


def rgb(r, g, b):
    return (r / 255, g / 255, b / 255)


def lines_by_label(ax):
    return {c.get_label(): c for c in ax.collections if isinstance(c, LineCollection)}


def test_a_field_draws_every_layer_it_holds_in_the_views_colours():
    field = quelvo.Field(seed=6)
    field.generate(60, 300, 200)
    field.mst()
    field.a1(100, 0.8)
    field.contour()
    field.fst()
    field.smt(0)
    fig, ax = plt.subplots()
    assert quelvo.plot(field, ax=ax) is ax
    lines = lines_by_label(ax)
    expected = {"MST": rgb(0, 0, 0), "red de Steiner": rgb(255, 0, 0),
                "red FST": rgb(255, 128, 0), "red óptima": rgb(0, 160, 0)}
    assert set(lines) == set(expected)
    for label, colour in expected.items():
        assert tuple(lines[label].get_colors()[0][:3]) == pytest.approx(colour)
    assert len(lines["MST"].get_segments()) == 59
    smt = field.network("smt")
    assert len(lines["red óptima"].get_segments()) == len(smt.edges)
    (contour,) = [line for line in ax.get_lines() if line.get_label() == "contorno"]
    assert to_rgb(contour.get_color()) == rgb(0, 0, 255)
    (frame,) = [p for p in ax.patches if p.get_label() == "campo"]
    assert (frame.get_width(), frame.get_height()) == (300, 200)
    points = [c for c in ax.collections if c.get_label() == "puntos"][0]
    assert len(points.get_offsets()) == 60
    plt.close(fig)


@pytest.mark.parametrize("solve, label, colour", [
    (quelvo.mst, "MST", rgb(0, 0, 0)),
    (quelvo.fst_network, "red FST", rgb(255, 128, 0)),
    (quelvo.steiner_minimal_tree, "red óptima", rgb(0, 160, 0)),
])
def test_a_result_draws_its_points_and_network(solve, label, colour):
    points = np.array([[0.0, 0.0], [2.0, 0.0], [1.0, 1.7], [1.0, -1.7]])
    net = solve(points)
    fig = plt.figure()
    ax = quelvo.plot(net)
    assert ax is plt.gca()
    lines = lines_by_label(ax)
    assert list(lines) == [label]
    segments = lines[label].get_segments()
    assert len(segments) == len(net.edges)
    np.testing.assert_allclose(segments[0], net.nodes()[net.edges[0]])
    assert tuple(lines[label].get_colors()[0][:3]) == pytest.approx(colour)
    marked = [c for c in ax.collections if c.get_label().endswith("puntos de Steiner")]
    assert sum(len(c.get_offsets()) for c in marked) == len(net.steiner_points)
    plt.close(fig)
