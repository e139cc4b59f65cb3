/*
 * Copies a solved network out of the document, or out of a finished tree, into NetworkData, then
 * shapes that into numpy arrays and a dictionary. The copying functions touch no Python object;
 * the array and dictionary builders do. Edges are index pairs throughout: a point keeps its own
 * index and Steiner point k is numbered after the last point.
 */
#include "python/Networks.h"

#include "model/QuelvoDoc.h"

namespace py = pybind11;

namespace {

// Each edge of a four-slot table once, from its lower end, in node order.
std::vector<std::pair<int, int>> SlotEdges(const std::int16_t* slots, int nodes) {
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < nodes; ++i) {
    for (int s = 0; s < 4; ++s) {
      const int j = slots[4 * i + s];
      // An edge sits in the slots of both its ends, so j > i keeps one of the two: 2-5 is emitted
      // while visiting 2 and passed over while visiting 5.
      if (j != kNoNode && j > i) edges.emplace_back(i, j);
    }
  }
  return edges;
}

}  // namespace

NetworkData MstData(const CQuelvoDoc& doc) {
  NetworkData network;
  network.length = doc.m_fMstLength;
  network.edges = SlotEdges(doc.m_pMstAdj.get(), doc.m_nPoints);
  network.timeMs = doc.m_dwCalcTime;
  return network;
}

NetworkData SteinerData(const CQuelvoDoc& doc) {
  NetworkData network;
  // Without the array the count is taken as zero, so neither the copy nor the node total below
  // relies on it.
  const int steiner = doc.m_pSteinerPoints ? doc.m_nSteinerPoints : 0;
  network.length = doc.m_fSteinerLength;
  for (int k = 0; k < steiner; ++k)
    network.steinerPoints.push_back({doc.m_pSteinerPoints[k].x, doc.m_pSteinerPoints[k].y});
  // With 10 points and 3 Steiner points, rows 10 to 12 of the table belong to the Steiner points.
  network.edges = SlotEdges(doc.m_pSteinerAdj.get(), doc.m_nPoints + steiner);
  return network;
}

NetworkData TreeData(const SteinerTree& tree) {
  NetworkData network;
  network.length = tree.length;
  network.steinerPoints = tree.steinerPoints;
  network.edges = tree.edges;
  network.timeMs = tree.timeMs;
  return network;
}

NetworkData OptimalData(const OptimalSteinerTree& tree) {
  NetworkData network = TreeData(tree);
  // Makes NetworkDict emit the bound and the other proof keys, even when the tree was not proved
  // optimal.
  network.exact = true;
  network.lowerBound = tree.lowerBound;
  network.optimal = tree.optimal;
  network.fullTrees = tree.fsts;
  return network;
}

py::dict NetworkDict(const NetworkData& network) {
  const auto s = static_cast<py::ssize_t>(network.steinerPoints.size());
  // With no Steiner points the shape is (0, 2), so the array still has two columns.
  py::array_t<double> steiner({s, py::ssize_t{2}});
  auto sp = steiner.mutable_unchecked<2>();
  for (py::ssize_t k = 0; k < s; ++k) {
    sp(k, 0) = network.steinerPoints[k].x;
    sp(k, 1) = network.steinerPoints[k].y;
  }
  const auto m = static_cast<py::ssize_t>(network.edges.size());
  py::array_t<std::int32_t> edges({m, py::ssize_t{2}});
  auto ep = edges.mutable_unchecked<2>();
  for (py::ssize_t e = 0; e < m; ++e) {
    ep(e, 0) = network.edges[e].first;
    ep(e, 1) = network.edges[e].second;
  }
  py::dict d;
  d["length"] = network.length;
  d["steiner_points"] = steiner;
  d["edges"] = edges;
  // 1500 ms becomes 1.5; a network without a time, such as SteinerData's, gives None.
  d["time"] = network.timeMs ? py::object(py::float_(*network.timeMs / 1000.0)) : py::none();
  if (network.exact) {
    d["lower_bound"] = network.lowerBound;
    d["optimal"] = network.optimal;
    d["full_trees"] = network.fullTrees;
  }
  return d;
}

py::array PointArray(const std::vector<FPOINT>& points) {
  const auto n = static_cast<py::ssize_t>(points.size());
  py::array_t<float> array({n, py::ssize_t{2}});
  auto out = array.mutable_unchecked<2>();
  for (py::ssize_t i = 0; i < n; ++i) {
    out(i, 0) = points[i].x;
    out(i, 1) = points[i].y;
  }
  return array;
}
