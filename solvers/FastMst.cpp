#include "solvers/FastMst.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

#include "framework/Memory.h"
#include "model/QuelvoDoc.h"
#include "solvers/Delaunay.h"
#include "solvers/EdgeTable.h"
#include "solvers/Mst.h"
#include "solvers/PairCheck.h"
#include "solvers/PrunedSort.h"

namespace {

constexpr float kNoFourthEdge = std::numeric_limits<float>::infinity();

struct Controls {
  bool forceFull = false;
  std::function<bool(int, int)> dropCandidate;
  int walkLocations = kWalkLocations;
  CSpanningCounters counters;
};
Controls& Settings() {
  static Controls controls;
  return controls;
}

// A pair's length exactly as the candidate table stores it.
float EdgeLength(const FPOINT& a, const FPOINT& b) {
  return static_cast<float>(SquaredDistance(a, b));
}

struct Candidate {
  float length;
  int a;
  int b;
};

// Union-find with path halving; only connectivity matters to a Kruskal pass, not the labels.
class CDisjointSets {
 public:
  explicit CDisjointSets(int count) : m_parent(count) {
    std::iota(m_parent.begin(), m_parent.end(), 0);
  }
  int Find(int i) {
    while (m_parent[i] != i) {
      m_parent[i] = m_parent[m_parent[i]];
      i = m_parent[i];
    }
    return i;
  }
  // Joins the sets of i and j; false when they are one set already.
  bool Join(int i, int j) {
    i = Find(i);
    j = Find(j);
    if (i == j) return false;
    m_parent[j] = i;
    return true;
  }

 private:
  std::vector<int> m_parent;
};

void ResetNetwork(CSpanningNetwork& net, int count) {
  net.adjacency.assign(4 * static_cast<size_t>(count), static_cast<std::int16_t>(kNoNode));
  net.degree.assign(count, 0);
  net.total = 0.0f;
  net.longest = 0.0f;
  net.edges = 0;
}

// Takes the edge i-j into the network unless an end already holds four neighbours or the edge
// closes a cycle, exactly as the table method's pass does.
bool Offer(CSpanningNetwork& net, CDisjointSets& sets, int i, int j, float length) {
  if (net.degree[i] >= kMaxSlots || net.degree[j] >= kMaxSlots) return false;
  if (!sets.Join(i, j)) return false;
  net.adjacency[4 * i + net.degree[i]] = static_cast<std::int16_t>(j);
  net.adjacency[4 * j + net.degree[j]] = static_cast<std::int16_t>(i);
  ++net.degree[i];
  ++net.degree[j];
  net.total =
      static_cast<float>(static_cast<double>(net.total) + std::sqrt(static_cast<double>(length)));
  net.longest = length;
  ++net.edges;
  return true;
}

bool AllFinite(const FPOINT* nodes, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(nodes[i].x) || !std::isfinite(nodes[i].y)) return false;
  }
  return true;
}

// The first node at each node's location (equal floats, so 0 and -0 are one location).
std::vector<int> FirstAtLocation(const FPOINT* nodes, int count) {
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v == 0.0f ? 0.0f : v); };
  size_t capacity = 16;
  while (capacity < 2 * static_cast<size_t>(count)) capacity *= 2;
  std::vector<int> table(capacity, -1);
  std::vector<int> first(count);
  for (int i = 0; i < count; ++i) {
    const std::uint64_t key =
        (static_cast<std::uint64_t>(bits(nodes[i].x)) << 32) | bits(nodes[i].y);
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
    for (;; slot = (slot + 1) & (capacity - 1)) {
      const int other = table[slot];
      if (other < 0) {
        table[slot] = i;
        first[i] = i;
        break;
      }
      if (nodes[other].x == nodes[i].x && nodes[other].y == nodes[i].y) {
        first[i] = other;
        break;
      }
    }
  }
  return first;
}

// The distinct locations and how the nodes share them: each location is named by its first
// node, and the further nodes at a location are chained behind it.
struct CLocations {
  std::vector<int> first;                     // first node at each node's location
  std::vector<int> nextCopy;                  // next node at the same location, -1 after the last
  std::vector<std::pair<FPOINT, int>> sites;  // one per location, with its first node
};

CLocations GroupLocations(const FPOINT* nodes, int count) {
  CLocations locations;
  locations.first = FirstAtLocation(nodes, count);
  locations.nextCopy.assign(count, -1);
  std::vector<int> last(count);
  for (int i = 0; i < count; ++i) {
    const int f = locations.first[i];
    if (f == i) {
      locations.sites.emplace_back(nodes[i], i);
      last[i] = i;
    } else {
      locations.nextCopy[last[f]] = i;
      last[f] = i;
    }
  }
  return locations;
}

// Delaunay edges between locations, and zero-length edges chaining the nodes at each location
// (a chain rather than a star, so that a crowded location does not run out of slots).
std::vector<Candidate> BuildCandidates(const FPOINT* nodes, int count, const CLocations& locations,
                                       const std::vector<std::pair<int, int>>& delaunay,
                                       const std::vector<int>& original) {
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
  if (const auto& drop = Settings().dropCandidate) {
    std::erase_if(candidates, [&](const Candidate& c) {
      return drop(std::min(original[c.a], original[c.b]), std::max(original[c.a], original[c.b]));
    });
  }
  return candidates;
}

// Sorts by the upper 32 bits (a radix sort, stable, so equal keys keep their order).
void SortByUpperHalf(std::vector<std::uint64_t>& items) {
  constexpr int kDigitBits = 11;
  constexpr std::uint64_t kDigitMask = (1u << kDigitBits) - 1;
  std::vector<std::uint64_t> spare(items.size());
  for (int shift = 32; shift < 64; shift += kDigitBits) {
    std::vector<size_t> start((1u << kDigitBits) + 1, 0);
    for (std::uint64_t item : items) ++start[((item >> shift) & kDigitMask) + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (std::uint64_t item : items) spare[start[(item >> shift) & kDigitMask]++] = item;
    items.swap(spare);
  }
}

// Candidate numbers in increasing length (ties in any order). Squared lengths are not negative,
// so their bit patterns order like the values.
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

// Kruskal pass over the candidates in increasing length.
std::vector<CTreeEdge> CandidateTree(int count, const std::vector<Candidate>& candidates,
                                     CSpanningNetwork& net) {
  const std::vector<std::uint32_t> order = ByLength(candidates);
  ResetNetwork(net, count);
  CDisjointSets sets(count);
  std::vector<CTreeEdge> tree;
  tree.reserve(count > 0 ? count - 1 : 0);
  for (std::uint32_t k : order) {
    const Candidate& c = candidates[k];
    if (Offer(net, sets, c.a, c.b, c.length)) tree.push_back({c.a, c.b, c.length});
    if (net.edges == count - 1) break;
  }
  return tree;
}

// Work allowed for the pair check before the pruned method is cheaper anyway.
long long PairCheckBudget(int count) {
  return std::max<long long>(1ll << 20, static_cast<long long>(count) * count / 4);
}

// The fast path over nodes renumbered in spatial order; `original` gives each node's number in
// the caller's numbering.
ECertificate CertifyInSpatialOrder(const FPOINT* nodes, int count, const std::vector<int>& original,
                                   CSpanningNetwork& net) {
  const CLocations locations = GroupLocations(nodes, count);
  std::vector<std::pair<int, int>> delaunay;
  if (locations.sites.size() >= 2) delaunay = DelaunayEdgesInOrder(locations.sites);
  const std::vector<Candidate> candidates =
      BuildCandidates(nodes, count, locations, delaunay, original);
  for (const Candidate& c : candidates) {
    if (!std::isfinite(c.length)) return ECertificate::kUnsupportedInput;
  }
  const std::vector<CTreeEdge> tree = CandidateTree(count, candidates, net);
  if (net.edges != count - 1) return ECertificate::kNotSpanning;

  // Lengths of each node's slots, in acceptance order and so never decreasing.
  std::vector<float> slotLength(4 * static_cast<size_t>(count), kNoFourthEdge);
  std::vector<std::int8_t> filled(count, 0);
  for (const CTreeEdge& e : tree) {
    slotLength[4 * e.a + filled[e.a]++] = e.length;
    slotLength[4 * e.b + filled[e.b]++] = e.length;
  }
  for (int i = 0; i < count; ++i) {
    for (int s = 1; s < net.degree[i]; ++s) {
      if (slotLength[4 * i + s] == slotLength[4 * i + s - 1]) return ECertificate::kEqualAtNode;
    }
  }
  std::vector<float> fourth(count, kNoFourthEdge);
  for (int i = 0; i < count; ++i) {
    if (net.degree[i] == kMaxSlots) fourth[i] = slotLength[4 * i + 3];
  }
  CDelaunayWalk walk(nodes, count, locations.first, locations.nextCopy, delaunay);
  switch (CheckPairsOutsideTree(nodes, count, tree, fourth, walk, Settings().walkLocations,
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

// Interleaves the bits of two 16-bit values.
std::uint32_t MortonCode(std::uint32_t x, std::uint32_t y) {
  auto spread = [](std::uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
  };
  return spread(x) | (spread(y) << 1);
}

// The nodes along a Z-order curve over their bounding box: near nodes get near numbers, so the
// pair check's walks stay within a few cache lines.
std::vector<int> SpatialOrder(const FPOINT* nodes, int count) {
  float minX = nodes[0].x, maxX = minX, minY = nodes[0].y, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, nodes[i].x);
    maxX = std::max(maxX, nodes[i].x);
    minY = std::min(minY, nodes[i].y);
    maxY = std::max(maxY, nodes[i].y);
  }
  const double spanX = static_cast<double>(maxX) - minX;
  const double spanY = static_cast<double>(maxY) - minY;
  const double scaleX = spanX > 0.0 ? 65535.0 / spanX : 0.0;
  const double scaleY = spanY > 0.0 ? 65535.0 / spanY : 0.0;
  std::vector<std::uint64_t> keys(count);
  for (int i = 0; i < count; ++i) {
    const auto qx = static_cast<std::uint32_t>((nodes[i].x - static_cast<double>(minX)) * scaleX);
    const auto qy = static_cast<std::uint32_t>((nodes[i].y - static_cast<double>(minY)) * scaleY);
    keys[i] =
        (static_cast<std::uint64_t>(MortonCode(qx, qy)) << 32) | static_cast<std::uint32_t>(i);
  }
  SortByUpperHalf(keys);
  std::vector<int> order(count);
  for (int r = 0; r < count; ++r) order[r] = static_cast<int>(static_cast<std::uint32_t>(keys[r]));
  return order;
}

}  // namespace

ECertificate CertifiedSpanningNetwork(const FPOINT* nodes, int count, CSpanningNetwork& net) {
  ResetNetwork(net, count);
  if (count <= 1) return ECertificate::kCertified;
  if (count > kMaxNodes || !AllFinite(nodes, count)) return ECertificate::kUnsupportedInput;

  const std::vector<int> order = SpatialOrder(nodes, count);
  std::vector<FPOINT> local(count);
  for (int r = 0; r < count; ++r) local[r] = nodes[order[r]];
  CSpanningNetwork found;
  ResetNetwork(found, count);
  const ECertificate verdict = CertifyInSpatialOrder(local.data(), count, order, found);
  // Back to the caller's numbering; each node's slots keep their order.
  for (int r = 0; r < count; ++r) {
    const int i = order[r];
    net.degree[i] = found.degree[r];
    for (int s = 0; s < found.degree[r]; ++s) {
      net.adjacency[4 * i + s] = static_cast<std::int16_t>(order[found.adjacency[4 * r + s]]);
    }
  }
  net.total = found.total;
  net.longest = found.longest;
  net.edges = found.edges;
  return verdict;
}

namespace {

// The pruned method's ordering and Kruskal pass over a table filled as the table method fills it.
bool PrunedPass(float* length, std::uint32_t* key, int count, float bound, CSpanningNetwork& net) {
  ResetNetwork(net, count);
  const int prefix = SortEdgePrefix(length, key, EdgeCount(count), bound);
  CDisjointSets sets(count);
  // Once every node is joined the table method rejects every later entry.
  for (int k = 0; k < prefix && net.edges < count - 1; ++k) {
    Offer(net, sets, KeyFirst(key[k]), KeySecond(key[k]), length[k]);
  }
  return net.edges == count - 1 || count <= 1;
}

// Verdicts after which the candidates' tree spans all nodes, so its longest edge bounds the
// pruned method.
bool Spans(ECertificate verdict) {
  return verdict != ECertificate::kNotSpanning && verdict != ECertificate::kUnsupportedInput;
}

}  // namespace

bool PrunedSpanningNetwork(const FPOINT* nodes, int count, float bound, CSpanningNetwork& net) {
  const int entries = EdgeCount(count);
  auto length = std::make_unique_for_overwrite<float[]>(entries);
  auto key = std::make_unique_for_overwrite<std::uint32_t[]>(entries);
  int k = 0;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      length[k] = EdgeLength(nodes[i], nodes[j]);
      key[k] = PackEdgeKey(i, j);
      ++k;
    }
  }
  return PrunedPass(length.get(), key.get(), count, bound, net);
}

ESpanningMethod SolveSpanningNetwork(const FPOINT* nodes, int count, CSpanningNetwork& net) {
  Controls& settings = Settings();
  if (settings.forceFull) {
    ++settings.counters.full;
    return ESpanningMethod::kFull;
  }
  const ECertificate outcome = CertifiedSpanningNetwork(nodes, count, net);
  if (outcome == ECertificate::kCertified) {
    ++settings.counters.fast;
    return ESpanningMethod::kFast;
  }
  if (Spans(outcome) && PrunedSpanningNetwork(nodes, count, net.longest, net)) {
    ++settings.counters.pruned;
    return ESpanningMethod::kPruned;
  }
  ++settings.counters.full;
  return ESpanningMethod::kFull;
}

namespace {

// SolveSpanningNetwork for a pass of the document: the pruned method works on the document's own
// table, which `fillTable` allocates when needed and fills as the table method does.
bool SolveOverDocumentTable(CQuelvoDoc& doc, const FPOINT* nodes, int count,
                            const std::function<void()>& fillTable, CSpanningNetwork& net) {
  Controls& settings = Settings();
  if (!settings.forceFull) {
    const ECertificate verdict = CertifiedSpanningNetwork(nodes, count, net);
    if (verdict == ECertificate::kCertified) {
      ++settings.counters.fast;
      return true;
    }
    if (Spans(verdict)) {
      fillTable();
      if (PrunedPass(doc.m_pEdgeLength.get(), doc.m_pEdgeKey.get(), count, net.longest, net)) {
        ++settings.counters.pruned;
        return true;
      }
    }
  }
  ++settings.counters.full;
  return false;
}

}  // namespace

bool SolveMstFast(CQuelvoDoc& doc) {
  const int n = doc.m_nPoints;
  CSpanningNetwork net;
  if (!SolveOverDocumentTable(
          doc, doc.m_pPoints.get(), n, [&doc] { doc.BuildMstEdges(); }, net)) {
    // A table left partly ordered is no use to the full method, which builds its own.
    doc.FreeEdgeLengths();
    doc.FreeEdgeKeys();
    return false;
  }
  auto adjacency = std::make_unique_for_overwrite<std::int16_t[]>(4 * static_cast<size_t>(n));
  std::copy(net.adjacency.begin(), net.adjacency.end(), adjacency.get());
  doc.m_pMstAdj = std::move(adjacency);
  doc.m_fMstLength = net.total;
  return true;
}

void AllocateEdgeTable(CQuelvoDoc& doc, int nodes) {
  if (doc.m_pEdgeLength && doc.m_pEdgeKey) return;
  const int entries = EdgeCount(nodes);
  fw::ReserveMemory(kEdgeEntryBytes * static_cast<std::uint64_t>(entries));
  doc.m_pEdgeLength = std::make_unique_for_overwrite<float[]>(entries);
  doc.m_pEdgeKey = std::make_unique_for_overwrite<std::uint32_t[]>(entries);
}

bool SolveSteinerPassFast(CQuelvoDoc& doc) {
  const int nodes = doc.m_nPoints + doc.m_nSteinerPoints;
  std::vector<FPOINT> positions(nodes);
  for (int i = 0; i < nodes; ++i) positions[i] = doc.NodePosition(i);
  CSpanningNetwork net;
  const auto fillTable = [&doc, nodes] {
    AllocateEdgeTable(doc, nodes);
    doc.BuildCombinedEdges();
  };
  if (!SolveOverDocumentTable(doc, positions.data(), nodes, fillTable, net)) return false;
  std::copy(net.adjacency.begin(), net.adjacency.end(), doc.m_pSteinerAdj.get());
  std::copy(net.degree.begin(), net.degree.end(), doc.m_pDegree.get());
  doc.m_fSteinerLength = net.total;
  return true;
}

void SetForceFullMethod(bool force) {
  Settings().forceFull = force;
}
bool ForceFullMethod() {
  return Settings().forceFull;
}
void SetCandidateDropHook(std::function<bool(int a, int b)> hook) {
  Settings().dropCandidate = std::move(hook);
}
void SetPairCheckWalkLimit(int locations) {
  Settings().walkLocations = locations;
}
CSpanningCounters& SpanningCounters() {
  return Settings().counters;
}
