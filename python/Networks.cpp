#include "python/Networks.h"

#include <pybind11/numpy.h>

#include <utility>
#include <vector>

#include "model/QuelvoDoc.h"

namespace py = pybind11;

namespace {

using Edge = std::pair<int, int>;

// Each edge of a four-slot table once, from its lower end, in node order.
std::vector<Edge> SlotEdges(const std::int16_t* slots, int nodes) {
  std::vector<Edge> edges;
  for (int i = 0; i < nodes; ++i) {
    for (int s = 0; s < 4; ++s) {
      const int j = slots[4 * i + s];
      if (j != kNoNode && j > i) edges.emplace_back(i, j);
    }
  }
  return edges;
}

py::array_t<std::int32_t> EdgeArray(const std::vector<Edge>& edges) {
  py::array_t<std::int32_t> array({static_cast<py::ssize_t>(edges.size()), py::ssize_t{2}});
  auto out = array.mutable_unchecked<2>();
  for (size_t e = 0; e < edges.size(); ++e) {
    out(e, 0) = edges[e].first;
    out(e, 1) = edges[e].second;
  }
  return array;
}

template <class Point>
py::array_t<double> DoubleArray(const Point* points, size_t count) {
  py::array_t<double> array({static_cast<py::ssize_t>(count), py::ssize_t{2}});
  auto out = array.mutable_unchecked<2>();
  for (size_t i = 0; i < count; ++i) {
    out(i, 0) = points[i].x;
    out(i, 1) = points[i].y;
  }
  return array;
}

// `time` is None where the document keeps no time.
py::dict Network(double length, py::array steiner, const std::vector<Edge>& edges,
                 py::object time) {
  py::dict d;
  d["length"] = length;
  d["steiner_points"] = std::move(steiner);
  d["edges"] = EdgeArray(edges);
  d["time"] = std::move(time);
  return d;
}

py::object Seconds(std::uint32_t ms) {
  return py::float_(ms / 1000.0);
}

}  // namespace

py::array PointArray(const FPOINT* points, int count) {
  py::array_t<float> array({static_cast<py::ssize_t>(count), py::ssize_t{2}});
  auto out = array.mutable_unchecked<2>();
  for (int i = 0; i < count; ++i) {
    out(i, 0) = points[i].x;
    out(i, 1) = points[i].y;
  }
  return array;
}

py::dict MstNetwork(const CQuelvoDoc& doc) {
  return Network(doc.m_fMstLength, DoubleArray(static_cast<const DPOINT*>(nullptr), 0),
                 SlotEdges(doc.m_pMstAdj.get(), doc.m_nPoints), Seconds(doc.m_dwCalcTime));
}

// The Steiner points of the random search and of A1 are the document's 32-bit floats.
py::dict SteinerNetwork(const CQuelvoDoc& doc) {
  const int steiner = doc.m_pSteinerPoints ? doc.m_nSteinerPoints : 0;
  return Network(doc.m_fSteinerLength, PointArray(doc.m_pSteinerPoints.get(), steiner),
                 SlotEdges(doc.m_pSteinerAdj.get(), doc.m_nPoints + steiner), py::none());
}

py::dict TreeNetwork(const SteinerTree& tree) {
  return Network(tree.length, DoubleArray(tree.steinerPoints.data(), tree.steinerPoints.size()),
                 tree.edges, Seconds(tree.timeMs));
}

py::dict OptimalNetwork(const OptimalSteinerTree& tree) {
  py::dict d = TreeNetwork(tree);
  d["lower_bound"] = tree.lowerBound;
  d["optimal"] = tree.optimal;
  d["full_trees"] = tree.fsts;
  return d;
}
