#include "spanning/Certificate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/Delaunay.h"
#include "geometry/Locations.h"
#include "geometry/SpatialOrder.h"
#include "spanning/DisjointSets.h"
#include "spanning/EdgeTable.h"
#include "spanning/PairCheck.h"
#include "spanning/Slots.h"

namespace {

constexpr float kNoFourthEdge = std::numeric_limits<float>::infinity();

struct Candidate {
  float length;
  int a;
  int b;
};

bool AllFinite(const FPOINT* nodes, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(nodes[i].x) || !std::isfinite(nodes[i].y)) return false;
  }
  return true;
}

// A pair's length exactly as the candidate table stores it.
float EdgeLength(const FPOINT& a, const FPOINT& b) {
  return static_cast<float>(SquaredDistance(a, b));
}

// Delaunay edges between locations, and zero-length edges chaining the nodes at each location
// (a chain rather than a star, so that a crowded location does not run out of slots).
std::vector<Candidate> BuildCandidates(const FPOINT* nodes, int count, const CLocations& locations,
                                       const std::vector<std::pair<int, int>>& delaunay,
                                       const std::vector<int>& original,
                                       const CSpanningOptions& options) {
  std::vector<Candidate> candidates;
  candidates.reserve(delaunay.size() + (count - locations.sites.size()));
  for (auto [a, b] : delaunay) {
    candidates.push_back({EdgeLength(nodes[a], nodes[b]), std::min(a, b), std::max(a, b)});
  }
  for (const auto& site : locations.sites) {
    for (int a = site.second, b = locations.nextCopy[a]; b >= 0; a = b, b = locations.nextCopy[b]) {
      candidates.push_back({EdgeLength(nodes[a], nodes[b]), a, b});
    }
  }
  if (const auto& drop = options.dropCandidate) {
    std::erase_if(candidates, [&](const Candidate& c) {
      return drop(std::min(original[c.a], original[c.b]), std::max(original[c.a], original[c.b]));
    });
  }
  return candidates;
}

// Candidate numbers in increasing length (ties in any order: the certificate does not depend on
// it). Squared lengths are not negative, so their bit patterns order like the values.
std::vector<std::uint32_t> ByLength(const std::vector<Candidate>& candidates) {
  const size_t m = candidates.size();
  std::vector<std::uint64_t> items(m);
  for (size_t k = 0; k < m; ++k) {
    items[k] =
        (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(candidates[k].length)) << 32) | k;
  }
  SortByUpperHalf(items);
  std::vector<std::uint32_t> order(m);
  for (size_t k = 0; k < m; ++k) order[k] = static_cast<std::uint32_t>(items[k]);
  return order;
}

// Kruskal pass over the candidates in increasing length; returns the tree's edges in the order
// they were taken.
std::vector<CTreeEdge> CandidateTree(int count, const std::vector<Candidate>& candidates,
                                     CSpanningNetwork& net) {
  const std::vector<std::uint32_t> order = ByLength(candidates);
  net.Reset(count);
  CDisjointSets sets(count);
  std::vector<CTreeEdge> tree;
  tree.reserve(count > 0 ? count - 1 : 0);
  for (std::uint32_t k : order) {
    const Candidate& c = candidates[k];
    if (OfferEdge(net.Slots(), net, sets, c.a, c.b, c.length)) tree.push_back({c.a, c.b, c.length});
    if (net.edges == count - 1) break;
  }
  return tree;
}

// Part (1) of the proof: no node holds two tree edges of equal length. Each node's slots are
// filled in acceptance order, so their lengths never decrease and equal ones are neighbours.
// Returns each node's fourth tree edge (infinite with fewer), the bound of part (2).
bool DistinctAtEveryNode(int count, const std::vector<CTreeEdge>& tree, const CSpanningNetwork& net,
                         std::vector<float>& fourth) {
  std::vector<float> slotLength(4 * static_cast<size_t>(count), kNoFourthEdge);
  std::vector<std::int8_t> filled(count, 0);
  for (const CTreeEdge& e : tree) {
    slotLength[4 * e.a + filled[e.a]++] = e.length;
    slotLength[4 * e.b + filled[e.b]++] = e.length;
  }
  for (int i = 0; i < count; ++i) {
    for (int s = 1; s < net.degree[i]; ++s) {
      if (slotLength[4 * i + s] == slotLength[4 * i + s - 1]) return false;
    }
  }
  fourth.assign(count, kNoFourthEdge);
  for (int i = 0; i < count; ++i) {
    if (net.degree[i] == kMaxSlots) fourth[i] = slotLength[4 * i + 3];
  }
  return true;
}

// Work allowed for the pair check before the replayed method is cheaper anyway.
long long PairCheckBudget(int count) {
  return std::max<long long>(1ll << 20, static_cast<long long>(count) * count / 4);
}

// The fast path over nodes renumbered in spatial order; `original` gives each node's number in
// the caller's numbering.
ECertificate CertifyInSpatialOrder(const FPOINT* nodes, int count, const std::vector<int>& original,
                                   const CSpanningOptions& options, CSpanningNetwork& net) {
  const CLocations locations = GroupLocations(nodes, count);
  std::vector<std::pair<int, int>> delaunay;
  if (locations.sites.size() >= 2) delaunay = DelaunayEdgesInOrder(locations.sites);
  const std::vector<Candidate> candidates =
      BuildCandidates(nodes, count, locations, delaunay, original, options);
  for (const Candidate& c : candidates) {
    if (!std::isfinite(c.length)) return ECertificate::kUnsupportedInput;
  }
  const std::vector<CTreeEdge> tree = CandidateTree(count, candidates, net);
  if (net.edges != count - 1) return ECertificate::kNotSpanning;

  std::vector<float> fourth;
  if (!DistinctAtEveryNode(count, tree, net, fourth)) return ECertificate::kEqualAtNode;

  CDelaunayWalk walk(nodes, count, locations.first, locations.nextCopy, delaunay);
  switch (CheckPairsOutsideTree(nodes, count, tree, fourth, walk, options.walkLocations,
                                PairCheckBudget(count))) {
    case EPairCheck::kAllLonger:
      return ECertificate::kCertified;
    case EPairCheck::kPairNotLonger:
      return ECertificate::kPairNotLonger;
    case EPairCheck::kWorkCap:
      break;
  }
  return ECertificate::kWorkCap;
}

}  // namespace

ECertificate CertifiedSpanningNetwork(const FPOINT* nodes, int count, CSpanningNetwork& net,
                                      const CSpanningOptions& options) {
  net.Reset(count);
  if (count <= 1) return ECertificate::kCertified;
  if (count > kMaxNodes || !AllFinite(nodes, count)) return ECertificate::kUnsupportedInput;

  const std::vector<int> order = SpatialOrder(nodes, count);
  std::vector<FPOINT> local(count);
  for (int r = 0; r < count; ++r) local[r] = nodes[order[r]];
  CSpanningNetwork found;
  found.Reset(count);
  const ECertificate verdict = CertifyInSpatialOrder(local.data(), count, order, options, found);
  // Back to the caller's numbering; each node's slots keep their order.
  for (int r = 0; r < count; ++r) {
    const int i = order[r];
    net.degree[i] = found.degree[r];
    for (int s = 0; s < found.degree[r]; ++s) {
      net.adjacency[4 * i + s] = static_cast<std::int16_t>(order[found.adjacency[4 * r + s]]);
    }
  }
  static_cast<CKruskalTally&>(net) = found;
  return verdict;
}
