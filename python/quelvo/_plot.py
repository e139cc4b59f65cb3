"""Drawing points and networks with matplotlib, in the program's colours."""

import json

import numpy as np

# The view's pens.
COLOURS = {
    "points": (0, 0, 0),
    "frame": (255, 0, 0),
    "mst": (0, 0, 0),
    "steiner": (255, 0, 0),
    "contour": (0, 0, 255),
    "fst": (255, 128, 0),
    "smt": (0, 160, 0),
}


def _rgb(name):
    return tuple(c / 255 for c in COLOURS[name])


def _draw_network(ax, kind, nodes, edges, steiner_points, label):
    from matplotlib.collections import LineCollection

    edges = np.asarray(edges, dtype=np.int64).reshape(-1, 2)
    nodes = np.asarray(nodes, dtype=np.float64).reshape(-1, 2)
    segments = nodes[edges] if len(edges) else np.zeros((0, 2, 2))
    ax.add_collection(LineCollection(segments, colors=[_rgb(kind)], linewidths=1, label=label))
    steiner_points = np.asarray(steiner_points, dtype=np.float64).reshape(-1, 2)
    if len(steiner_points):
        ax.scatter(steiner_points[:, 0], steiner_points[:, 1], s=9, marker="s",
                   facecolors="none", edgecolors=[_rgb(kind)], linewidths=1,
                   label=f"{label}: puntos de Steiner")


def _draw_points(ax, points):
    points = np.asarray(points, dtype=np.float64).reshape(-1, 2)
    ax.scatter(points[:, 0], points[:, 1], s=9, marker="s", facecolors="none",
               edgecolors=[_rgb("points")], linewidths=1, label="puntos")


def _slot_edges(adjacency):
    return [(i, j) for i, slots in enumerate(adjacency) for j in slots if j > i]


LABELS = {"mst": "MST", "steiner": "red de Steiner", "fst": "red FST", "smt": "red óptima"}


def plot(field_or_result, ax=None):
    """Draws a :class:`Field` (its frame, points and every network it holds, in the view's
    order and colours: MST black, Steiner network red, contour blue, FST network orange,
    optimal tree green) or a result object (its points and network) on the matplotlib axes
    ``ax`` (None: the current axes). Returns the axes; each network is a ``LineCollection``
    labelled with its name, each set of points a scatter.

    >>> import matplotlib; matplotlib.use("Agg")
    >>> import numpy as np, quelvo
    >>> ax = quelvo.plot(quelvo.fst_network(np.array([[0.0, 0.0], [2.0, 0.0], [1.0, 1.7]])))
    >>> [c.get_label() for c in ax.collections]
    ['puntos', 'red FST', 'red FST: puntos de Steiner']
    """
    import matplotlib.pyplot as plt
    from matplotlib.patches import Rectangle

    if ax is None:
        ax = plt.gca()
    from ._field import Field

    if isinstance(field_or_result, Field):
        doc = json.loads(field_or_result.to_json())
        points = np.asarray(doc["points"], dtype=np.float64).reshape(-1, 2)
        ax.add_patch(Rectangle((0, 0), doc["width"], doc["height"], fill=False,
                               edgecolor=_rgb("frame"), linewidth=1, label="campo"))
        _draw_points(ax, points)
        if doc["mst"]:
            _draw_network(ax, "mst", points, _slot_edges(doc["mst"]["adj"]), [], LABELS["mst"])
        if doc["steiner"]:
            steiner = np.asarray(doc["steiner"]["points"], dtype=np.float64).reshape(-1, 2)
            nodes = np.concatenate([points, steiner])
            _draw_network(ax, "steiner", nodes, _slot_edges(doc["steiner"]["adj"]), steiner,
                          LABELS["steiner"])
        if doc["contour"]:
            ring = points[doc["contour"]]
            ax.plot(ring[:, 0], ring[:, 1], color=_rgb("contour"), linewidth=1, label="contorno")
        for kind in ("fst", "smt"):
            tree = doc[kind]
            if tree:
                steiner = np.asarray(tree["points"], dtype=np.float64).reshape(-1, 2)
                _draw_network(ax, kind, np.concatenate([points, steiner]), tree["edges"],
                              steiner, LABELS[kind])
    else:
        result = field_or_result
        _draw_points(ax, result.points)
        _draw_network(ax, result.kind, result.nodes(), result.edges, result.steiner_points,
                      LABELS[result.kind])
    ax.set_aspect("equal")
    ax.autoscale_view()
    return ax
