#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

// The solvers over an array of points, each through a document of its own holding just those
// points, so every result is the document's (the MST bit for bit as quelvo-cli gives it).
// `points` is an (n, 2) float32 array; the package checks it before.
using PointInput = pybind11::array_t<float, pybind11::array::c_style>;

pybind11::dict SolveMst(const PointInput& points);
pybind11::dict SolveFstNetwork(const PointInput& points);
pybind11::dict SolveSteinerMinimalTree(const PointInput& points, int seconds, int threads);

// For the benchmark of the binding: the seconds each of `repeats` solves of `kind` ("mst" or
// "fst") takes inside the core, timed around the document's own call.
pybind11::list CoreSeconds(const std::string& kind, const PointInput& points, int repeats);
