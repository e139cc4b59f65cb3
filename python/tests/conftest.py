"""Shared helpers of the Python tests: quelvo-cli runs to compare with, and a time bound on
every test."""

import faulthandler
import os
import subprocess

import pytest

# No test may hang the suite: past this, the stacks are printed and the run ends.
TEST_SECONDS = 240


@pytest.fixture(autouse=True)
def bounded_time():
    faulthandler.dump_traceback_later(TEST_SECONDS, exit=True)
    yield
    faulthandler.cancel_dump_traceback_later()


def cli_path():
    path = os.environ.get("QUELVO_CLI")
    if not path or not os.path.exists(path):
        pytest.fail("QUELVO_CLI must name the quelvo-cli program (CTest sets it)")
    return path


def run_cli(steps, seed=None):
    """quelvo-cli --frozen-clock [--seed N] STEP... with `steps` a list of (name, args...)
    tuples; returns the completed process (text output)."""
    args = [cli_path(), "--frozen-clock"]
    if seed is not None:
        args += ["--seed", str(seed)]
    for name, *values in steps:
        args += [name] + [str(v) for v in values]
    return subprocess.run(args, capture_output=True, text=True, timeout=200)
