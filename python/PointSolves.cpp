/*
 * Runs the document's solvers on an array of points from Python. Each solve checks the array and
 * copies it into a vector, loads that into a local document and solves inside RunInCore. Messages
 * from the core are raised as a Python exception once the call has ended; otherwise the result is
 * copied into a dictionary or list. The array is read before the core call, so the callbacks work
 * on plain C++ data.
 */
#include "python/PointSolves.h"

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "model/QuelvoDoc.h"
#include "python/CoreCall.h"
#include "python/Networks.h"

namespace py = pybind11;

namespace {

std::vector<FPOINT> ReadPoints(const PointInput& points) {
  // The element access below tests no index, so the shape has to be settled here.
  if (points.ndim() != 2 || points.shape(1) != 2)
    RaisePython(PyExc_ValueError, "los puntos deben formar una tabla de forma (n, 2)");
  // The document counts its points in an int; the solvers refuse far fewer in their own words.
  if (points.shape(0) > std::numeric_limits<int>::max())
    RaisePython(PyExc_ValueError, "demasiados puntos: el máximo es " + std::to_string(kMaxNodes));
  const auto in = points.unchecked<2>();
  std::vector<FPOINT> out(static_cast<size_t>(points.shape(0)));
  for (size_t i = 0; i < out.size(); ++i) out[i] = {in(i, 0), in(i, 1)};
  return out;
}

// Copies the points, so CoreSeconds can load the same vector again for every repeat.
void LoadPoints(CQuelvoDoc& doc, const std::vector<FPOINT>& points) {
  doc.ReleasePointSet();
  doc.m_pPoints = std::make_unique<FPOINT[]>(points.size());
  std::copy(points.begin(), points.end(), doc.m_pPoints.get());
  // The cast cannot overflow: ReadPoints has already refused more rows than an int holds.
  doc.m_nPoints = static_cast<int>(points.size());
}

// Solves `points` by `solve` on a document of their own; raises what the core says.
void SolveOnPoints(CQuelvoDoc& doc, const PointInput& points,
                   const std::function<void(CQuelvoDoc&)>& solve) {
  const std::vector<FPOINT> input = ReadPoints(points);
  const std::vector<CoreMessage> messages = RunInCore({}, [&](const CCoreCall&) {
    LoadPoints(doc, input);
    solve(doc);
  });
  if (!messages.empty()) RaiseMessages(messages);
}

// CoreSeconds calls this before it reads the points, so an unknown kind is reported ahead of a bad
// array.
std::function<void(CQuelvoDoc&)> SolverOf(const std::string& kind) {
  if (kind == "mst") return [](CQuelvoDoc& doc) { doc.OnSolveMst(); };
  if (kind == "fst") return [](CQuelvoDoc& doc) { doc.OnSolveFstNetwork(); };
  RaisePython(PyExc_ValueError, "red desconocida: " + kind);
}

}  // namespace

py::dict SolveMst(const PointInput& points) {
  CQuelvoDoc doc;
  SolveOnPoints(doc, points, SolverOf("mst"));
  // A solve can end without a message and still leave no network; raising here keeps MstData from
  // reading a null table.
  if (!doc.m_pMstAdj) RaisePython(PyExc_RuntimeError, "la red mínima no se ha construido");
  return NetworkDict(MstData(doc));
}

py::dict SolveFstNetwork(const PointInput& points) {
  CQuelvoDoc doc;
  SolveOnPoints(doc, points, SolverOf("fst"));
  if (!doc.m_pFstNetwork) RaisePython(PyExc_RuntimeError, "la red FST no se ha construido");
  return NetworkDict(TreeData(*doc.m_pFstNetwork));
}

py::dict SolveSteinerMinimalTree(const PointInput& points, int seconds, int threads) {
  if (seconds < 0) RaisePython(PyExc_ValueError, "el límite de tiempo no puede ser negativo");
  if (threads < 0) RaisePython(PyExc_ValueError, "threads no puede ser negativo");
  CQuelvoDoc doc;
  // Set ahead of the solve, which runs inside the next call.
  doc.m_nOptimalThreads = threads;
  SolveOnPoints(doc, points, [seconds](CQuelvoDoc& d) { d.SolveOptimalSteiner(seconds); });
  if (!doc.m_pOptimalTree) RaisePython(PyExc_RuntimeError, "el árbol óptimo no se ha construido");
  return NetworkDict(OptimalData(*doc.m_pOptimalTree));
}

py::list CoreSeconds(const std::string& kind, const PointInput& points, int repeats) {
  const std::function<void(CQuelvoDoc&)> solve = SolverOf(kind);
  const std::vector<FPOINT> input = ReadPoints(points);
  std::vector<double> seconds;
  const std::vector<CoreMessage> messages = RunInCore({}, [&](const CCoreCall&) {
    for (int r = 0; r < repeats; ++r) {
      // A new document for each repeat keeps one solve from finding the results of the one before.
      CQuelvoDoc doc;
      LoadPoints(doc, input);
      // Loading stays outside the timed span, and so does the document's destruction, which comes
      // after the seconds are stored.
      const auto start = std::chrono::steady_clock::now();
      solve(doc);
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  });
  // One message from any repeat discards all the timings; with repeats at zero or below the list
  // is empty.
  if (!messages.empty()) RaiseMessages(messages);
  py::list out;
  for (double s : seconds) out.append(s);
  return out;
}
