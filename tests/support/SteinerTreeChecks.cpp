#include "tests/support/SteinerTreeChecks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

DPOINT Position(const std::vector<FPOINT>& terminals, const SteinerTree& tree, int node) {
  const int n = static_cast<int>(terminals.size());
  if (node < n) return {terminals[node].x, terminals[node].y};
  return tree.steinerPoints[node - n];
}

int Find(std::vector<int>& parent, int v) {
  while (parent[v] != v) v = parent[v] = parent[parent[v]];
  return v;
}

}  // namespace

double RecomputedLength(const std::vector<FPOINT>& terminals, const SteinerTree& tree) {
  double length = 0.0;
  for (auto [a, b] : tree.edges) {
    const DPOINT p = Position(terminals, tree, a);
    const DPOINT q = Position(terminals, tree, b);
    length += std::hypot(p.x - q.x, p.y - q.y);
  }
  return length;
}

std::vector<std::string> CheckSteinerTree(const std::vector<FPOINT>& terminals,
                                          const SteinerTree& tree, double angleTolerance,
                                          double lengthTolerance) {
  std::vector<std::string> faults;
  const int n = static_cast<int>(terminals.size());
  const int nodes = n + static_cast<int>(tree.steinerPoints.size());
  for (auto [a, b] : tree.edges) {
    if (a < 0 || a >= nodes || b < 0 || b >= nodes || a == b) {
      faults.push_back("edge (" + std::to_string(a) + ", " + std::to_string(b) +
                       ") names no pair of nodes");
      return faults;
    }
  }
  if (nodes > 0 && static_cast<int>(tree.edges.size()) != nodes - 1)
    faults.push_back(std::to_string(tree.edges.size()) + " edges over " + std::to_string(nodes) +
                     " nodes");

  std::vector<int> parent(nodes);
  std::iota(parent.begin(), parent.end(), 0);
  for (auto [a, b] : tree.edges) {
    const int ra = Find(parent, a), rb = Find(parent, b);
    if (ra == rb)
      faults.push_back("edge (" + std::to_string(a) + ", " + std::to_string(b) +
                       ") closes a cycle");
    parent[ra] = rb;
  }
  for (int v = 1; v < nodes; ++v)
    if (Find(parent, v) != Find(parent, 0)) {
      faults.push_back("node " + std::to_string(v) + " is not connected to node 0");
      break;
    }

  std::vector<std::vector<int>> neighbours(nodes);
  for (auto [a, b] : tree.edges) {
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  for (int s = n; s < nodes; ++s) {
    if (neighbours[s].size() != 3) {
      faults.push_back("Steiner point " + std::to_string(s) + " has " +
                       std::to_string(neighbours[s].size()) + " neighbours");
      continue;
    }
    const DPOINT c = Position(terminals, tree, s);
    double direction[3];
    for (int k = 0; k < 3; ++k) {
      const DPOINT p = Position(terminals, tree, neighbours[s][k]);
      direction[k] = std::atan2(p.y - c.y, p.x - c.x);
    }
    for (int k = 0; k < 3; ++k) {
      const double angle =
          std::remainder(direction[k] - direction[(k + 1) % 3], 2.0 * std::numbers::pi);
      if (std::abs(std::abs(angle) - 2.0 * std::numbers::pi / 3.0) > angleTolerance) {
        faults.push_back("Steiner point " + std::to_string(s) + " has an angle of " +
                         std::to_string(std::abs(angle) * 180.0 / std::numbers::pi) + " degrees");
        break;
      }
    }
  }

  const double recomputed = RecomputedLength(terminals, tree);
  if (!(std::abs(recomputed - tree.length) <= lengthTolerance * recomputed))
    faults.push_back("reported length " + std::to_string(tree.length) +
                     " but the edges add up to " + std::to_string(recomputed));
  return faults;
}
