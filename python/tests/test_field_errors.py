"""A step the program refuses raises with the program's message and leaves the Field exactly
as it was."""

import numpy as np
import pytest
import quelvo


@pytest.fixture
def field():
    f = quelvo.Field(seed=2, frozen_clock=True)
    f.generate(30, 100, 100)
    f.mst()
    f.fst()
    return f


def write(path, text):
    path.write_text(text)
    return path


REFUSALS = [
    ("count out of range", lambda f, d: f.generate(0, 10, 10), ValueError,
     "Introduzca un número entero entre 1 y 10000."),
    ("count not a number", lambda f, d: f.generate("diez", 10, 10), ValueError,
     "Introduzca un número entero."),
    ("width not a number", lambda f, d: f.generate(10, "ancho", 10), ValueError,
     "Introduzca un número."),
    ("iterations out of range", lambda f, d: f.random_search(0, 10), ValueError,
     "Introduzca un número entero entre 1 y 1000."),
    ("table with fewer points than its count",
     lambda f, d: f.import_table(write(d / "short.txt", "NUMERO DE PUNTOS\n3\nPUNTOS\n1 2\n")),
     ValueError, "línea"),
    ("table that does not open", lambda f, d: f.import_table(d / "missing.txt"), OSError,
     "No se pudo abrir el fichero para importar"),
    ("table in a folder that does not exist",
     lambda f, d: f.export_table(d / "no" / "t.txt"), OSError,
     "No se pudo abrir el fichero para exportar"),
    ("move of a point that does not exist", lambda f, d: f.move(30, 1, 1), IndexError,
     "move: no hay ningún punto 30"),
    ("coordinate that is not a number", lambda f, d: f.add("inf", 1), ValueError,
     "argumento no válido para el paso add: inf"),
    ("negative time limit", lambda f, d: f.smt(-1), ValueError, "negativo"),
    ("picture too large", lambda f, d: f.render(d / "p.png", 20000, 10), ValueError,
     "render: 20000x10"),
    ("picture in a folder that does not exist",
     lambda f, d: f.render(d / "no" / "p.png", 10, 10), OSError, "no se puede escribir"),
    ("unknown network", lambda f, d: f.network("otra"), ValueError, "red desconocida"),
]


@pytest.mark.parametrize("what, step, error, words", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_a_refused_step_raises_and_changes_nothing(field, tmp_path, what, step, error, words):
    before = field.to_json()
    with pytest.raises(error) as refused:
        step(field, tmp_path)
    assert words in str(refused.value)
    assert field.to_json() == before


def test_a1_without_the_mst_says_so_and_changes_nothing():
    f = quelvo.Field(seed=1)
    f.generate(10, 10, 10)
    before = f.to_json()
    with pytest.raises(ValueError, match="Primero genera la MST hombre"):
        f.a1(10, 0.8)
    assert f.to_json() == before


def test_a_full_field_refuses_one_more_point(tmp_path):
    rows = "".join(f"{i % 200}.5 {i // 200}.25\n" for i in range(quelvo.MAX_POINTS))
    table = write(tmp_path / "full.txt", f"NUMERO DE PUNTOS\n{quelvo.MAX_POINTS}\nPUNTOS\n{rows}")
    f = quelvo.Field(frozen_clock=True)
    f.import_table(table)
    assert len(f.points) == quelvo.MAX_POINTS
    with pytest.raises(ValueError) as refused:
        f.add(1, 1)
    assert str(refused.value) == "No se pueden añadir más puntos: el máximo es 32768."
    assert len(f.points) == quelvo.MAX_POINTS


def test_arguments_of_the_wrong_kind_raise_type_errors():
    f = quelvo.Field()
    for step in (lambda: f.generate([10]), lambda: f.add(None, 1), lambda: f.move(0.5, 1, 1),
                 lambda: f.smt(1.5), lambda: f.render("p.png", 10.0, 10)):
        with pytest.raises(TypeError):
            step()
    with pytest.raises(ValueError):
        quelvo.Field(seed=-1)
    with pytest.raises(TypeError):
        quelvo.Field(seed="1")
    # Numbers of numpy types are typed as the values they hold.
    f.add(np.float32(0.1), np.int64(2))
    assert f.points.tolist() == [[np.float32(0.1), 2.0]]


def test_running_out_of_memory_raises_memory_error_and_changes_nothing(field):
    from quelvo import _quelvo

    before = field.to_json()
    points = field.points
    _quelvo.set_available_memory_for_testing(1000)
    try:
        with pytest.raises(MemoryError, match="No hay memoria suficiente"):
            field.fst()
        with pytest.raises(MemoryError, match="No hay memoria suficiente"):
            quelvo.fst_network(points)
    finally:
        _quelvo.set_available_memory_for_testing(None)
    assert field.to_json() == before
    field.fst()
