"""The result objects of the solvers and of a Field's networks."""

from dataclasses import dataclass
from typing import Optional

import numpy as np


@dataclass(frozen=True, eq=False)
class Network:
    """A network over ``points``: its ``length``, its ``steiner_points`` (an ``(s, 2)`` array)
    and its ``edges`` (an ``(m, 2)`` int array of node indices: 0 to n - 1 the points, n and up
    the Steiner points). ``kind`` is ``"mst"``, ``"steiner"`` (random search or A1), ``"fst"`` or
    ``"smt"``; ``time`` is the solve's time in seconds (None where the program keeps none).

    >>> import numpy as np, quelvo
    >>> net = quelvo.mst(np.array([[0.0, 0.0], [3.0, 4.0]]))
    >>> net.length, net.edges.tolist(), net.steiner_points.shape
    (5.0, [[0, 1]], (0, 2))
    """

    kind: str
    points: np.ndarray
    length: float
    steiner_points: np.ndarray
    edges: np.ndarray
    time: Optional[float]

    def nodes(self):
        """The positions of every node, the points first and then the Steiner points, as one
        ``(n + s, 2)`` float64 array that ``edges`` index.

        >>> import numpy as np, quelvo
        >>> quelvo.mst(np.array([[0.0, 0.0], [1.0, 0.0]])).nodes().shape
        (2, 2)
        """
        return np.concatenate([self.points.astype(np.float64), self.steiner_points], axis=0)


@dataclass(frozen=True, eq=False)
class SteinerMinimalTree(Network):
    """The exact Steiner minimal tree, with what is proven about it: ``lower_bound`` (no tree
    over the points is shorter), ``optimal`` (the bound meets the length: the tree is the
    optimum; False when the time limit stopped the search) and ``full_trees`` (the full Steiner
    trees the concatenation chose from).

    >>> import numpy as np, quelvo
    >>> tree = quelvo.steiner_minimal_tree(np.array([[0.0, 0.0], [2.0, 0.0], [1.0, 1.7]]))
    >>> tree.optimal, len(tree.steiner_points), tree.lower_bound <= tree.length
    (True, 1, True)
    """

    lower_bound: float = 0.0
    optimal: bool = False
    full_trees: int = 0


def network_of(kind, points, fields):
    """The result object of the compiled part's dictionary ``fields``."""
    if kind == "smt":
        return SteinerMinimalTree(kind=kind, points=points, **fields)
    return Network(kind=kind, points=points, **fields)
