"""examples/steiner_ratio.py runs and gives the same savings serially and on a pool."""

import pathlib
import subprocess
import sys

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "steiner_ratio.py"


def run_example(tmp_path, *extra):
    out = tmp_path / "ratio.png"
    run = subprocess.run(
        [sys.executable, str(EXAMPLE), "--fields", "6", "--points", "30", "--output", str(out),
         *extra],
        capture_output=True, text=True, timeout=200,
    )
    assert run.returncode == 0, run.stderr
    assert out.stat().st_size > 0
    return run.stdout


def test_the_example_prints_the_savings_and_draws_them(tmp_path):
    serial = run_example(tmp_path)
    lines = serial.splitlines()
    assert lines[0] == "Ahorro sobre la MST, 6 campos de 30 puntos:"
    assert [line.split()[1] for line in lines[1:4]] == ["óptimo", "FST", "A1"]
    assert run_example(tmp_path, "--workers", "2") == serial
