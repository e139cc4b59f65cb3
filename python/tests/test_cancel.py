"""Ctrl+C stops a solve at its next checkpoint and leaves nothing behind; the GIL is free while a
solver runs."""

import _thread
import threading
import time

import numpy as np
import pytest
import quelvo

# Long enough that the interrupt comes in the middle of the search.
SLOW_POINTS = np.random.default_rng(3).uniform(0, 1000, size=(2500, 2))


def interrupted_after(seconds, call):
    """Runs `call` with a KeyboardInterrupt raised in this thread after `seconds`, as Ctrl+C
    would; returns how long after the interrupt the call ended."""
    timer = threading.Timer(seconds, _thread.interrupt_main)
    start = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
    finally:
        timer.cancel()
    return time.monotonic() - start - seconds


def test_keyboard_interrupt_cancels_the_exact_solve():
    late = interrupted_after(0.5, lambda: quelvo.steiner_minimal_tree(SLOW_POINTS, seconds=100))
    assert late < 5


def test_keyboard_interrupt_leaves_the_field_as_it_was():
    field = quelvo.Field(seed=9, frozen_clock=True)
    field.generate(2500, 1000, 1000)
    field.mst()
    before = field.to_json()
    interrupted_after(0.5, lambda: field.smt(100))
    assert field.to_json() == before
    interrupted_after(0.3, lambda: field.random_search(1000, 10000))
    assert field.to_json() == before
    # The field goes on as usual afterwards.
    field.fst()
    assert field.network("fst") is not None


def test_keyboard_interrupt_stops_the_optimum_a_move_solves_again():
    field = quelvo.Field(seed=9, frozen_clock=True)
    field.generate(2500, 1000, 1000)
    field.smt(2)
    before = field.to_json()
    late = interrupted_after(0.3, lambda: field.move(0, 1, 1))
    assert late < 5
    assert field.to_json() == before


def test_the_gil_is_released_while_a_solver_runs():
    points = np.random.default_rng(4).uniform(0, 1, size=(30000, 2))
    done = threading.Event()
    ticks = 0

    def solve():
        quelvo.fst_network(points)
        done.set()

    worker = threading.Thread(target=solve)
    worker.start()
    while not done.is_set():
        ticks += 1
        time.sleep(0.001)
    worker.join()
    assert ticks > 10
