"""The program's document, driven step for step as quelvo-cli drives it."""

import numbers
import os

from . import _quelvo
from ._networks import network_of


def _typed(value, what):
    """A step's argument as text typed into a dialog field, as quelvo-cli passes it: a string
    as it stands, an integer in decimal, any other real number in its shortest round-trip form.
    """
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{what}: se esperaba un número o un texto, no {value!r}")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    return repr(float(value))


def _integer(value, what, expected="un entero"):
    """``value`` as an int; TypeError naming ``what`` for anything but an integer (a bool is
    not one)."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{what} debe ser {expected}, no {value!r}")
    return int(value)


class Field:
    """A field of points with every network the program computes, as one document.

    Each method is the ``quelvo-cli`` step of the same name (``import_table``/``export_table``
    are ``import``/``export``, ``random_search`` is ``random``): the dialogs are answered with
    the arguments, typed as the command line types them, and the results are the command
    line's, bit for bit. ``seed`` fixes the seed of the generating commands as ``--seed`` does
    (None: the calendar time); ``frozen_clock`` stops the millisecond clock as
    ``--frozen-clock`` does, so the times in :meth:`to_json` are 0.

    A step the program refuses raises (ValueError with the program's message; MemoryError,
    OSError, IndexError where they fit) and leaves the field exactly as it was; so does Ctrl+C
    (KeyboardInterrupt), which stops a long step at its next checkpoint. The GIL is released
    while a step runs.

    >>> import quelvo
    >>> field = quelvo.Field(seed=7)
    >>> field.generate(50, 1000, 1000)
    >>> field.mst(); field.fst()
    >>> field.network("fst").length < field.network("mst").length
    True
    >>> print(field.stats().splitlines()[0].split("=")[0])
    Longitud total MST
    """

    def __init__(self, seed=None, frozen_clock=False):
        if seed is not None:
            seed = _integer(seed, "seed")
            if not 0 <= seed <= 0xFFFFFFFF:
                raise ValueError(f"semilla no válida: {seed}")
        self._doc = _quelvo.Document(seed, bool(frozen_clock))

    @property
    def seed(self):
        """The fixed seed of the generating commands, or None.

        >>> import quelvo
        >>> quelvo.Field(seed=4).seed
        4
        """
        return self._doc.seed

    @property
    def points(self):
        """The points, an ``(n, 2)`` float32 array (a copy).

        >>> import quelvo
        >>> f = quelvo.Field(); f.add(1.5, 2); f.points.tolist()
        [[1.5, 2.0]]
        """
        return self._doc.points()

    @property
    def width(self):
        """The field's width (float32, as the program holds it).

        >>> import quelvo
        >>> f = quelvo.Field(seed=1); f.generate(3, 0.1, 5); f.width
        0.10000000149011612
        """
        return self._doc.width()

    @property
    def height(self):
        """The field's height.

        >>> import quelvo
        >>> quelvo.Field().height
        1.0
        """
        return self._doc.height()

    def generate(self, count, width=None, height=None):
        """"Generar puntos...": ``count`` random points (1 to 10000) in a field ``width`` wide
        and ``height`` high (left out: as they are, 1 by 1 at first).

        >>> import quelvo
        >>> f = quelvo.Field(seed=1); f.generate(10, 100, 50); f.points.shape
        (10, 2)
        """
        self._doc.generate(
            _typed(count, "count"),
            None if width is None else _typed(width, "width"),
            None if height is None else _typed(height, "height"),
        )

    def add(self, x, y):
        """A point at (x, y), as a click in the field adds it; the networks that exist follow.

        >>> import quelvo
        >>> f = quelvo.Field(); f.add(0, 0); f.add(3, 4); f.mst(); f.network("mst").length
        5.0
        """
        self._doc.add(_typed(x, "x"), _typed(y, "y"))

    def move(self, index, dx, dy):
        """One drag step: point ``index`` moves by (dx, dy); IndexError when there is no such
        point.

        >>> import quelvo
        >>> f = quelvo.Field(); f.add(0, 0); f.move(0, 1, 2); f.points.tolist()
        [[1.0, 2.0]]
        """
        index = _integer(index, "index")
        if not -(2**31) <= index < 2**31:
            raise IndexError(f"move: no hay ningún punto {index}")
        self._doc.move(index, _typed(dx, "dx"), _typed(dy, "dy"))

    def clear(self):
        """"Borrar puntos": no points, no networks.

        >>> import quelvo
        >>> f = quelvo.Field(seed=1); f.generate(5, 10, 10); f.clear(); len(f.points)
        0
        """
        self._doc.clear()

    def import_table(self, path):
        """"Importar puntos...": reads the point table at ``path``; a table that cannot be read
        whole raises ValueError naming the line, a file that does not open OSError.

        >>> import os, tempfile, quelvo
        >>> path = os.path.join(tempfile.mkdtemp(), "campo.txt")
        >>> a = quelvo.Field(seed=2); a.generate(8, 10, 10); a.export_table(path)
        >>> b = quelvo.Field(); b.import_table(path); len(b.points)
        8
        """
        self._doc.import_table(os.fspath(path))

    def export_table(self, path):
        """"Exportar puntos...": writes the point table to ``path``, whole or not at all.

        >>> import os, tempfile, quelvo
        >>> path = os.path.join(tempfile.mkdtemp(), "campo.txt")
        >>> f = quelvo.Field(); f.add(1, 2); f.export_table(path)
        >>> open(path, newline="").read().splitlines()[:2]
        ['NUMERO DE PUNTOS', '1']
        """
        self._doc.export_table(os.fspath(path))

    def mst(self):
        """"Resolver MST": the minimum spanning network.

        >>> import quelvo
        >>> f = quelvo.Field(); f.add(0, 0); f.add(1, 0); f.add(1, 1); f.mst()
        >>> f.network("mst").edges.tolist()
        [[0, 1], [1, 2]]
        """
        self._doc.mst()

    def random_search(self, iterations, candidates):
        """"Resolver Steiner aleatorio...": ``iterations`` (1 to 1000) passes of ``candidates``
        (0 to 10000) random candidate Steiner points.

        >>> import quelvo
        >>> f = quelvo.Field(seed=5); f.generate(30, 100, 100); f.random_search(5, 50)
        >>> f.network("steiner") is not None
        True
        """
        self._doc.random_search(_typed(iterations, "iterations"), _typed(candidates, "candidates"))

    def a1(self, max_iterations=None, factor=None):
        """"Resolver Steiner A1...": the iteration limit and the factor k (left out: what the
        dialog offers, the last values given, 1 and 0.8 at first). Needs the MST.

        >>> import quelvo
        >>> f = quelvo.Field(seed=3); f.generate(40, 100, 100); f.mst(); f.a1(100, 0.8)
        >>> f.network("steiner").length < f.network("mst").length
        True
        """
        self._doc.a1(
            None if max_iterations is None else _typed(max_iterations, "max_iterations"),
            None if factor is None else _typed(factor, "factor"),
        )

    def contour(self):
        """"Resolver contorno": the convex contour (the ``"contour"`` of :meth:`to_json`).

        >>> import json, quelvo
        >>> f = quelvo.Field()
        >>> for x, y in [(0, 0), (2, 0), (1, 1), (2, 2), (0, 2)]: f.add(x, y)
        >>> f.contour(); sorted(set(json.loads(f.to_json())["contour"]))
        [0, 1, 3, 4]
        """
        self._doc.contour()

    def fst(self):
        """"Resolver Steiner FST": the FST network.

        >>> import quelvo
        >>> f = quelvo.Field(); f.add(0, 0); f.add(2, 0); f.add(1, 1.7); f.fst()
        >>> len(f.network("fst").steiner_points)
        1
        """
        self._doc.fst()

    def smt(self, seconds=0):
        """The exact Steiner minimal tree, searched for at most ``seconds`` seconds (0: no
        limit). Stopped by the limit it keeps the best tree found, not marked optimal.

        >>> import quelvo
        >>> f = quelvo.Field(seed=8); f.generate(20, 100, 100); f.smt(10)
        >>> f.network("smt").optimal
        True
        """
        seconds = _integer(seconds, "seconds", "un número entero de segundos")
        self._doc.smt(min(seconds, 2**31 - 1))

    def stats(self):
        """The statistics lines the view draws, centre lines first, one per line (``stats``).

        >>> import quelvo
        >>> f = quelvo.Field(frozen_clock=True); f.add(0, 0); f.add(3, 4); f.mst()
        >>> f.stats().splitlines()[0]
        'Longitud total MST= 5.000000  Tiempo calculo= 0.000000'
        """
        return self._doc.stats()

    def to_json(self):
        """The document as one line of JSON, the same text as the ``json`` step prints
        (without its new line).

        >>> import quelvo
        >>> quelvo.Field().to_json()[:40]
        '{"width":1,"height":1,"points":[],"mst":'
        """
        return self._doc.to_json()

    def render(self, path, width, height):
        """Draws what the view draws in a ``width`` x ``height`` client area to a PNG file, or
        SVG when ``path`` ends in ``.svg`` (``render``).

        >>> import os, tempfile, quelvo
        >>> path = os.path.join(tempfile.mkdtemp(), "campo.png")
        >>> f = quelvo.Field(seed=3); f.generate(20, 10, 10); f.mst(); f.render(path, 200, 150)
        >>> open(path, "rb").read(4)[1:]
        b'PNG'
        """
        width = _integer(width, "width")
        height = _integer(height, "height")
        self._doc.render(os.fspath(path), width, height)

    def network(self, kind):
        """The network ``kind`` of the field as a result object, or None when it is not
        computed: ``"mst"``, ``"steiner"`` (random search or A1), ``"fst"`` or ``"smt"`` (a
        :class:`SteinerMinimalTree`).

        >>> import quelvo
        >>> f = quelvo.Field(); f.add(0, 0); f.add(1, 0)
        >>> f.network("mst") is None
        True
        >>> f.mst(); f.network("mst").length
        1.0
        """
        fields = self._doc.network(kind)
        return None if fields is None else network_of(kind, self.points, fields)

    def __repr__(self):
        return f"<quelvo.Field of {len(self.points)} points, seed {self.seed}>"
