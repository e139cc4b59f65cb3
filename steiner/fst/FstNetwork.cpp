#include "steiner/fst/FstNetwork.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numeric>
#include <queue>
#include <span>
#include <vector>

#include "geometry/Delaunay.h"
#include "geometry/Locations.h"
#include "spanning/Slots.h"
#include "steiner/fst/FullTreeImprovement.h"
#include "steiner/fst/LinkCutTree.h"
#include "steiner/fst/SmallFullTree.h"
#include "steiner/fst/SpanningBottleneck.h"

namespace {

constexpr int kMaxCandidateTerminals = 5;
constexpr double kHalfSqrt3 = 0.86602540378443864676;
// A candidate must save more than this share of its own length: what rounding can fake is far
// below it.
constexpr double kMinGainShare = 1e-12;
// How many units of work pass between two looks at the cancel flag.
constexpr int kPollInterval = 256;

// Coordinates come from floats, so the squares cannot overflow or vanish in double.
double Distance(DPOINT a, DPOINT b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

int Find(std::vector<int>& parent, int v) {
  while (parent[v] != v) v = parent[v] = parent[parent[v]];
  return v;
}

// The minimum spanning tree of the locations over the Delaunay edges, in double, its edges in
// Kruskal's order.
std::vector<std::pair<int, int>> SpanningEdges(const std::vector<DPOINT>& position,
                                               std::vector<std::pair<int, int>> edges) {
  std::vector<double> length(edges.size());
  for (size_t e = 0; e < edges.size(); ++e) {
    if (edges[e].first > edges[e].second) std::swap(edges[e].first, edges[e].second);
    length[e] = Distance(position[edges[e].first], position[edges[e].second]);
  }
  std::vector<int> order(edges.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return length[a] != length[b] ? length[a] < length[b] : edges[a] < edges[b];
  });
  std::vector<int> parent(position.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<std::pair<int, int>> tree;
  for (int e : order) {
    const int a = Find(parent, edges[e].first), b = Find(parent, edges[e].second);
    if (a == b) continue;
    parent[a] = b;
    tree.push_back(edges[e]);
  }
  return tree;
}

struct Candidate {
  std::array<int, kMaxCandidateTerminals> terminals;
  int size;
  double length;
};

// Terminal sets around each Delaunay triangle: the triangle, with the far corner of one
// neighbour, and with those of two.
std::vector<Candidate> NeighbourhoodSets(const DelaunayMesh& mesh, int maxTerminals) {
  std::vector<Candidate> sets;
  const int triangles = static_cast<int>(mesh.triangles.size());
  auto farCorner = [&](int t, int side) {
    const int u = mesh.neighbours[t][side];
    for (int v : mesh.triangles[u])
      if (v != mesh.triangles[t][0] && v != mesh.triangles[t][1] && v != mesh.triangles[t][2])
        return v;
    return -1;
  };
  for (int t = 0; t < triangles; ++t) {
    const auto& tri = mesh.triangles[t];
    sets.push_back({{tri[0], tri[1], tri[2]}, 3, 0.0});
    if (maxTerminals < 4) continue;
    for (int i = 0; i < 3; ++i) {
      const int u = mesh.neighbours[t][i];
      // In order around the quadrilateral: a corner, the shared edge's ends on either side.
      if (u > t)
        sets.push_back({{tri[(i + 1) % 3], tri[i], tri[(i + 2) % 3], farCorner(t, i)}, 4, 0.0});
    }
    if (maxTerminals < 5) continue;
    for (int i = 0; i < 3; ++i) {
      for (int j = i + 1; j < 3; ++j) {
        if (mesh.neighbours[t][i] < 0 || mesh.neighbours[t][j] < 0) continue;
        const int a = farCorner(t, i), b = farCorner(t, j);
        if (a != b) sets.push_back({{tri[0], tri[1], tri[2], a, b}, 5, 0.0});
      }
    }
  }
  return sets;
}

double Cross(DPOINT o, DPOINT a, DPOINT b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether the four points, in order around a quadrilateral whose diagonal 0-2 has 1 and 3 on
// either side, are in convex position: 0 and 2 also lie on either side of 1-3.
bool IsConvexQuadrilateral(const std::array<DPOINT, kMaxCandidateTerminals>& at) {
  return Cross(at[1], at[3], at[0]) * Cross(at[1], at[3], at[2]) < 0.0;
}

std::optional<SmallFullTree> CandidateTree(const Candidate& c,
                                           const std::vector<DPOINT>& position) {
  std::array<DPOINT, kMaxCandidateTerminals> at;
  for (int i = 0; i < c.size; ++i) at[i] = position[c.terminals[i]];
  const std::span<const DPOINT> terminals(at.data(), c.size);
  if (c.size != 4 || !IsConvexQuadrilateral(at)) return ShortestFullSteinerTree(terminals);
  // Four corners in convex position: a full tree pairs neighbours around the quadrilateral,
  // since pairing opposite corners would make its edges cross.
  static const FullTopology kAroundFirst{{{0, 1}, {4, 2}}};
  static const FullTopology kAroundSecond{{{1, 2}, {4, 0}}};
  auto first = BuildFullSteinerTree(terminals, kAroundFirst);
  auto second = BuildFullSteinerTree(terminals, kAroundSecond);
  if (first && (!second || first->length <= second->length)) return first;
  return second;
}

// The minimum spanning tree of c's terminals under the bottleneck distance (the longest edge
// between two of them in the spanning tree): what taking c removes from it.
template <class Bottleneck>
double BottleneckTreeLength(const Candidate& c, Bottleneck&& bottleneck) {
  double distance[kMaxCandidateTerminals][kMaxCandidateTerminals];
  for (int i = 0; i < c.size; ++i)
    for (int j = i + 1; j < c.size; ++j)
      distance[i][j] = distance[j][i] = bottleneck(c.terminals[i], c.terminals[j]);
  double reach[kMaxCandidateTerminals];
  bool in[kMaxCandidateTerminals] = {true};
  for (int j = 1; j < c.size; ++j) reach[j] = distance[0][j];
  double total = 0.0;
  for (int step = 1; step < c.size; ++step) {
    int next = -1;
    for (int j = 1; j < c.size; ++j)
      if (!in[j] && (next < 0 || reach[j] < reach[next])) next = j;
    in[next] = true;
    total += reach[next];
    for (int j = 1; j < c.size; ++j)
      if (!in[j]) reach[j] = std::min(reach[j], distance[next][j]);
  }
  return total;
}

// No tree over c's terminals is shorter than this: not than the longest distance between two
// of them, and for up to four terminals not than sqrt 3 / 2 of their spanning tree (the Steiner
// ratio, proven for three and four points).
double ShortestTreeBound(const Candidate& c, const std::vector<DPOINT>& position) {
  double diameter = 0.0;
  for (int i = 0; i < c.size; ++i)
    for (int j = i + 1; j < c.size; ++j)
      diameter = std::max(diameter, Distance(position[c.terminals[i]], position[c.terminals[j]]));
  if (c.size > 4) return diameter;
  const double spanning =
      BottleneckTreeLength(c, [&](int a, int b) { return Distance(position[a], position[b]); });
  return std::max(diameter, kHalfSqrt3 * spanning);
}

// The current tree: the locations, the spanning edges still in it and, for each full tree
// taken, edges of weight zero joining its terminals; every edge is a node of the dynamic tree
// between its two ends, so the longest edge between two locations is a path query.
class CCurrentTree {
 public:
  CCurrentTree(int locations, const std::vector<std::pair<int, int>>& spanning,
               const std::vector<DPOINT>& position)
      : m_locations(locations),
        m_tree(locations + 2 * std::max(locations - 1, 0)),
        m_ends(m_tree.Nodes()),
        m_cluster(locations),
        m_next(locations + static_cast<int>(spanning.size())) {
    for (int v = 0; v < locations; ++v) m_tree.SetValue(v, -1.0);
    std::iota(m_cluster.begin(), m_cluster.end(), 0);
    for (size_t e = 0; e < spanning.size(); ++e) {
      const int node = locations + static_cast<int>(e);
      const auto [a, b] = spanning[e];
      m_tree.SetValue(node, Distance(position[a], position[b]));
      Join(node, a, b);
    }
  }

  // Whether no two terminals of c are joined through full trees already taken.
  bool Separate(const Candidate& c) {
    for (int i = 0; i < c.size; ++i)
      for (int j = i + 1; j < c.size; ++j)
        if (Find(m_cluster, c.terminals[i]) == Find(m_cluster, c.terminals[j])) return false;
    return true;
  }

  // The length of the edges that taking c would remove.
  double ReplacedLength(const Candidate& c) {
    return BottleneckTreeLength(c,
                                [&](int a, int b) { return m_tree.Value(m_tree.PathMax(a, b)); });
  }

  // Takes c: each further terminal's longest edge towards the first goes, an edge of weight
  // zero comes.
  void Take(const Candidate& c) {
    const int first = c.terminals[0];
    for (int i = 1; i < c.size; ++i) {
      const int edge = m_tree.PathMax(first, c.terminals[i]);
      m_tree.Cut(edge, m_ends[edge].first);
      m_tree.Cut(edge, m_ends[edge].second);
      const int zero = m_next++;
      m_tree.SetValue(zero, 0.0);
      Join(zero, first, c.terminals[i]);
      m_cluster[Find(m_cluster, c.terminals[i])] = Find(m_cluster, first);
      m_ends[edge] = {-1, -1};
    }
  }

  // Whether spanning edge e is still in the tree.
  bool Kept(int e) const { return m_ends[m_locations + e].first >= 0; }

 private:
  void Join(int node, int a, int b) {
    m_ends[node] = {a, b};
    m_tree.Link(node, a);
    m_tree.Link(node, b);
  }

  int m_locations;
  CLinkCutTree m_tree;
  std::vector<std::pair<int, int>> m_ends;
  std::vector<int> m_cluster;
  int m_next;
};

class CWork {
 public:
  explicit CWork(const FstControl& control) : m_control(control) {}
  // Counts one unit; false when the solve is to stop.
  bool Step() {
    if (m_control.progress) m_control.progress->fetch_add(1, std::memory_order_relaxed);
    if (++m_sincePoll < kPollInterval) return true;
    m_sincePoll = 0;
    return !(m_control.cancel && m_control.cancel->load(std::memory_order_relaxed));
  }

 private:
  const FstControl& m_control;
  int m_sincePoll = 0;
};

double RankKey(double gain, const Candidate& c, EFstRanking ranking) {
  return ranking == EFstRanking::kRatio ? gain / c.length : gain;
}

EFstStatus BuildWithRanking(const FPOINT* points, int count, SteinerTree& tree,
                            const FstOptions& options, CWork& work) {
  const CRelativeLocations loc = RelativeLocations(points, count);
  const int locations = static_cast<int>(loc.position.size());
  std::vector<std::pair<FPOINT, int>> sites;
  for (int v = 0; v < locations; ++v) sites.push_back({points[loc.firstPoint[v]], v});
  const DelaunayMesh mesh = DelaunayTriangulation(sites);
  const auto spanning = SpanningEdges(loc.position, mesh.edges);
  CCurrentTree current(locations, spanning, loc.position);
  std::vector<double> spanningLength;
  for (const auto& [a, b] : spanning)
    spanningLength.push_back(Distance(loc.position[a], loc.position[b]));
  // Bottleneck distances before any full tree is taken.
  const CSpanningBottleneck bottleneck(locations, spanning, spanningLength);

  // Candidates that save something over the spanning tree as it stands.
  std::vector<Candidate> candidates;
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry> heap;
  for (Candidate& c : NeighbourhoodSets(mesh, std::min(options.maxTerminals, 5))) {
    if (!work.Step()) return EFstStatus::kCancelled;
    const double replaced =
        BottleneckTreeLength(c, [&](int a, int b) { return bottleneck.Bottleneck(a, b); });
    if (!(replaced > ShortestTreeBound(c, loc.position))) continue;
    const auto fst = CandidateTree(c, loc.position);
    if (!fst) continue;
    c.length = fst->length;
    const double gain = replaced - c.length;
    if (!(gain > kMinGainShare * c.length)) continue;
    heap.emplace(RankKey(gain, c, options.ranking), static_cast<int>(candidates.size()));
    candidates.push_back(c);
  }

  // Greedy concatenation. Taking a tree only shortens bottleneck distances, so a saving
  // computed earlier bounds the present one: a candidate whose saving is fresh and still on
  // top is the best there is. Each taken tree makes every other saving stale.
  std::vector<int> version(candidates.size(), 0);
  std::vector<int> taken;
  int now = 0;
  while (!heap.empty()) {
    if (!work.Step()) return EFstStatus::kCancelled;
    const int i = heap.top().second;
    heap.pop();
    const Candidate& c = candidates[i];
    if (!current.Separate(c)) continue;
    if (version[i] != now) {
      const double gain = current.ReplacedLength(c) - c.length;
      if (!(gain > kMinGainShare * c.length)) continue;
      version[i] = now;
      heap.emplace(RankKey(gain, c, options.ranking), i);
      continue;
    }
    current.Take(c);
    taken.push_back(i);
    ++now;
  }

  // The network over the locations: the full trees taken and the spanning edges left.
  CNetwork network(loc.position);
  for (int i : taken) {
    const Candidate& c = candidates[i];
    const auto fst = CandidateTree(c, loc.position);
    network.AddFullTree(*fst, std::span<const int>(c.terminals.data(), c.size));
  }
  for (size_t e = 0; e < spanning.size(); ++e)
    if (current.Kept(static_cast<int>(e))) network.AddEdge(spanning[e].first, spanning[e].second);
  if (options.improve && !ImproveNetwork(network, [&] { return work.Step(); }))
    return EFstStatus::kCancelled;

  // Terminal nodes are the points at each location; the copies hang on the first by edges of
  // length zero.
  // The length is summed over the relative positions, so it too is the same wherever the field
  // lies; the Steiner points return to the field's coordinates.
  SteinerTree result;
  auto node = [&](int v) { return v < locations ? loc.firstPoint[v] : count + (v - locations); };
  for (auto [a, b] : network.Edges()) {
    result.edges.emplace_back(node(a), node(b));
    result.length += Distance(network.position[a], network.position[b]);
  }
  for (int p = 0; p < count; ++p)
    if (loc.firstPoint[loc.ofPoint[p]] != p)
      result.edges.emplace_back(p, loc.firstPoint[loc.ofPoint[p]]);
  for (auto s = network.position.begin() + locations; s != network.position.end(); ++s)
    result.steinerPoints.push_back({s->x + loc.origin.x, s->y + loc.origin.y});
  tree = std::move(result);
  return EFstStatus::kDone;
}

}  // namespace

EFstStatus BuildFstNetwork(const FPOINT* points, int count, SteinerTree& tree,
                           const FstOptions& options, const FstControl& control) {
  if (count > kMaxNodes) return EFstStatus::kTooManyPoints;
  CWork work(control);
  SteinerTree best;
  const EFstStatus status = BuildWithRanking(points, count, best, options, work);
  if (status != EFstStatus::kDone) return status;
  if (options.bothRankingsUpTo >= count) {
    // On a small set one early choice decides much of the tree, and either ranking can make
    // the wrong one; the shorter of the two networks is kept.
    FstOptions other = options;
    other.ranking =
        options.ranking == EFstRanking::kRatio ? EFstRanking::kGain : EFstRanking::kRatio;
    SteinerTree second;
    const EFstStatus again = BuildWithRanking(points, count, second, other, work);
    if (again != EFstStatus::kDone) return again;
    if (second.length < best.length) best = std::move(second);
  }
  tree = std::move(best);
  return EFstStatus::kDone;
}
