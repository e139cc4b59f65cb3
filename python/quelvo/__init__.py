"""quelvo: Euclidean Steiner trees in the plane, from Python.

The networks of an ``(n, 2)`` array of points::

    >>> import numpy as np, quelvo
    >>> square = np.array([[0, 0], [1, 0], [1, 1], [0, 1]], dtype=np.float64)
    >>> quelvo.mst(square).length
    3.0
    >>> round(quelvo.steiner_minimal_tree(square).length, 6)  # 1 + sqrt(3)
    2.732051

A :class:`Field` is the program's document, driven step for step as ``quelvo-cli`` drives it;
:func:`map_fields` runs a function over many seeded fields through any executor, and
:func:`plot` draws points and networks with matplotlib in the program's colours.
"""

from . import _quelvo
from ._experiments import map_fields
from ._field import Field
from ._networks import Network, SteinerMinimalTree
from ._plot import plot
from ._solve import fst_network, mst, steiner_minimal_tree

MAX_POINTS = _quelvo.MAX_POINTS
__version__ = _quelvo.VERSION

__all__ = [
    "Field",
    "MAX_POINTS",
    "Network",
    "SteinerMinimalTree",
    "fst_network",
    "map_fields",
    "mst",
    "plot",
    "steiner_minimal_tree",
]
