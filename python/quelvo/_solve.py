"""The solvers over an array of points."""

import numpy as np

from . import _quelvo
from ._networks import network_of


def as_points(points):
    """``points`` checked and as the program holds them: an ``(n, 2)`` float32 array with n of
    at least 2 and every coordinate finite. float64 coordinates are rounded to the nearest
    float32, as the program stores a point. Raises TypeError for another dtype, ValueError for
    the rest.

    >>> as_points([[0.5, 1.0], [2.0, 3.0]]).dtype
    dtype('float32')
    """
    array = np.asarray(points)
    if array.dtype not in (np.float32, np.float64):
        raise TypeError(
            f"los puntos deben ser float32 o float64, no {array.dtype} "
            "(np.asarray(points, dtype=np.float64) los convierte)"
        )
    if array.ndim != 2 or array.shape[1] != 2:
        raise ValueError(f"los puntos deben formar una tabla de forma (n, 2), no {array.shape}")
    if len(array) < 2:
        raise ValueError(f"se necesitan al menos dos puntos; hay {len(array)}")
    with np.errstate(over="ignore"):  # a value past float32 becomes infinite, refused below
        points32 = np.ascontiguousarray(array, dtype=np.float32)
    finite = np.isfinite(points32)
    if not finite.all():
        row = int(np.flatnonzero(~finite.all(axis=1))[0])
        raise ValueError(
            f"el punto {row} no tiene coordenadas finitas en 32 bits: {array[row].tolist()}"
        )
    return points32


def mst(points):
    """The minimum spanning network of ``points``: the program's MST, the same bits as
    ``quelvo-cli mst`` gives (its length is the document's 32-bit float sum).

    >>> import numpy as np, quelvo
    >>> quelvo.mst(np.array([[0, 0], [1, 0], [1, 1]], dtype=np.float32)).length
    2.0
    """
    p = as_points(points)
    return network_of("mst", p, _quelvo.mst(p))


def fst_network(points):
    """The FST network of ``points``: a Steiner tree near the optimum at interactive speed, by
    greedy concatenation of small full Steiner trees (the program's "Resolver Steiner FST").

    >>> import numpy as np, quelvo
    >>> round(quelvo.fst_network(np.array([[0.0, 0.0], [2.0, 0.0], [1.0, 1.7]])).length, 4)
    3.4321
    """
    p = as_points(points)
    return network_of("fst", p, _quelvo.fst_network(p))


def steiner_minimal_tree(points, seconds=0, threads=None):
    """The exact Euclidean Steiner minimal tree of ``points``, searched for at most ``seconds``
    seconds (0: no limit). When the limit stops the search, the best tree found comes back with
    its proven ``lower_bound`` and ``optimal`` False. ``threads`` is how many cores the search
    may use for its full trees (None: every core); the result never depends on the number. Ctrl+C (KeyboardInterrupt) stops the solve.

    >>> import numpy as np, quelvo
    >>> tree = quelvo.steiner_minimal_tree(np.array([[0.0, 0.0], [1.0, 0.0], [0.0, 1.0], [1.0, 1.0]]))
    >>> tree.optimal, round(tree.length, 9)
    (True, 2.732050808)
    """
    if isinstance(seconds, bool) or not isinstance(seconds, (int, np.integer)):
        raise TypeError(f"seconds debe ser un número entero de segundos, no {seconds!r}")
    if seconds < 0:
        raise ValueError("el límite de tiempo no puede ser negativo")
    if threads is not None and (
        isinstance(threads, bool) or not isinstance(threads, (int, np.integer)) or threads < 1
    ):
        raise ValueError(f"threads debe ser None o un entero positivo, no {threads!r}")
    p = as_points(points)
    return network_of("smt", p, _quelvo.steiner_minimal_tree(p, int(min(seconds, 2**31 - 1)), int(threads or 0)))
