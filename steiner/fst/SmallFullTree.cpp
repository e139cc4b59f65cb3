#include "steiner/fst/SmallFullTree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kSin60 = 0.86602540378443864676;
// An edge shorter than this share of its tree has a direction that rounding blurs past the
// angle tolerance; such a tree is all but the tree with that Steiner point on a terminal.
constexpr double kMinEdgeShare = 1e-7;
// The unit vectors at a constructed Steiner point add up to no more than this.
constexpr double kAngleTolerance = 1e-9;
constexpr int kCachedTopologySize = 6;
// Trying both sides of every merge is for small trees only.
constexpr int kMaxSideChoices = 20;

DPOINT Minus(DPOINT a, DPOINT b) {
  return {a.x - b.x, a.y - b.y};
}
double Cross(DPOINT a, DPOINT b) {
  return a.x * b.y - a.y * b.x;
}
double Dot(DPOINT a, DPOINT b) {
  return a.x * b.x + a.y * b.y;
}
// Coordinates come from floats, so the squares cannot overflow or vanish in double.
double Distance(DPOINT a, DPOINT b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The third corner of the equilateral triangle on a-b: a-b turned by 60 degrees about a, to
// the left when `left`.
DPOINT EquilateralPoint(DPOINT a, DPOINT b, bool left) {
  const DPOINT d = Minus(b, a);
  const double s = left ? kSin60 : -kSin60;
  return {a.x + 0.5 * d.x - s * d.y, a.y + s * d.x + 0.5 * d.y};
}

// Where the segment from `above` to the equilateral point e of a and b crosses the Steiner arc
// of a-b (the arc of the circle through a, b and e on the far side of a-b from e): the Steiner
// point. Nothing when the segment misses the arc.
std::optional<DPOINT> SteinerArcCrossing(DPOINT above, DPOINT a, DPOINT b, DPOINT e) {
  const DPOINT centre = {(a.x + b.x + e.x) / 3.0, (a.y + b.y + e.y) / 3.0};
  const DPOINT d = Minus(above, e);
  const double dd = Dot(d, d);
  if (!(dd > 0.0)) return std::nullopt;
  // The line e + t d meets the circle at t = 0 (at e) and here.
  const double t = -2.0 * Dot(d, Minus(e, centre)) / dd;
  if (!(t > 0.0 && t < 1.0)) return std::nullopt;
  const DPOINT x = {e.x + t * d.x, e.y + t * d.y};
  const DPOINT chord = Minus(b, a);
  if (!(Cross(chord, Minus(x, a)) * Cross(chord, Minus(e, a)) < 0.0)) return std::nullopt;
  return x;
}

struct RootedTree {
  std::vector<std::array<int, 2>> merges;
  int top;  // a terminal, or k + the index of the last merge
};

// Every rooted binary tree over `leaves` (node ids as in FullTopology, for k terminals).
std::vector<RootedTree> RootedTrees(const std::vector<int>& leaves, int k) {
  if (leaves.size() == 1) return {RootedTree{{}, leaves[0]}};
  std::vector<RootedTree> trees;
  const int rest = static_cast<int>(leaves.size()) - 1;
  // The first leaf goes left, with every proper subset of the others; the right side is never
  // empty, so each unordered split comes once.
  for (unsigned mask = 0; mask + 1 < (1u << rest); ++mask) {
    std::vector<int> left{leaves[0]}, right;
    for (int i = 0; i < rest; ++i) (mask >> i & 1u ? left : right).push_back(leaves[i + 1]);
    const auto lefts = RootedTrees(left, k);
    const auto rights = RootedTrees(right, k);
    for (const RootedTree& l : lefts) {
      for (const RootedTree& r : rights) {
        RootedTree tree{l.merges, 0};
        const int shift = static_cast<int>(l.merges.size());
        auto moved = [&](int node) { return node >= k ? node + shift : node; };
        for (const auto& m : r.merges) tree.merges.push_back({moved(m[0]), moved(m[1])});
        tree.merges.push_back({l.top, moved(r.top)});
        tree.top = k + static_cast<int>(tree.merges.size()) - 1;
        trees.push_back(std::move(tree));
      }
    }
  }
  return trees;
}

// Room for one construction over `nodes` nodes: equilateral points, positions and, per node,
// the position of the node above it; on the stack for the small trees of the candidates.
class Scratch {
 public:
  explicit Scratch(int nodes) : m_nodes(nodes) {
    if (nodes > kInlineNodes) m_heap.resize(3 * static_cast<size_t>(nodes));
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::span<DPOINT> equilateral() { return {Base(), static_cast<size_t>(m_nodes)}; }
  std::span<DPOINT> position() { return {Base() + m_nodes, static_cast<size_t>(m_nodes)}; }
  std::span<DPOINT> above() { return {Base() + 2 * m_nodes, static_cast<size_t>(m_nodes)}; }

 private:
  static constexpr int kInlineNodes = 14;
  DPOINT* Base() { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
  std::array<DPOINT, 3 * kInlineNodes> m_inline;
  std::vector<DPOINT> m_heap;
  int m_nodes;
};

// Melzak's construction: the tree's length, its Steiner points in scratch.position() after the
// terminals; nothing when it does not close.
std::optional<double> Construct(std::span<const DPOINT> terminals, const FullTopology& topology,
                                std::span<const char> leftSides, Scratch& scratch) {
  const int k = static_cast<int>(terminals.size());
  const int merges = k - 2;
  if (k == 2) {
    const double length = Distance(terminals[0], terminals[1]);
    if (!(length > 0.0)) return std::nullopt;
    return length;
  }
  const auto equilateral = scratch.equilateral();
  const auto position = scratch.position();
  const auto above = scratch.above();
  std::copy(terminals.begin(), terminals.end(), equilateral.begin());
  std::copy(terminals.begin(), terminals.end(), position.begin());

  // Bottom-up: each merge stands for its subtree by its equilateral point.
  for (int j = 0; j < merges; ++j) {
    const auto [a, b] = topology.merges[j];
    equilateral[k + j] = EquilateralPoint(equilateral[a], equilateral[b], leftSides[j] != 0);
  }

  // Top-down: each Steiner point lies where the line from the node above meets its arc.
  above[k + merges - 1] = terminals[k - 1];
  for (int j = merges - 1; j >= 0; --j) {
    const int node = k + j;
    const auto [a, b] = topology.merges[j];
    const auto x =
        SteinerArcCrossing(above[node], equilateral[a], equilateral[b], equilateral[node]);
    if (!x) return std::nullopt;
    position[node] = above[a] = above[b] = *x;
  }

  // Each Steiner point's edges: to its two merged nodes and to the node above.
  double length = 0.0, shortest = INFINITY;
  for (int j = 0; j < merges; ++j) {
    const int node = k + j;
    const auto [a, b] = topology.merges[j];
    for (int child : {a, b}) {
      const double edge = Distance(position[node], position[child]);
      shortest = std::min(shortest, edge);
      length += edge;
    }
  }
  const double top = Distance(position[k + merges - 1], terminals[k - 1]);
  shortest = std::min(shortest, top);
  length += top;
  if (!(shortest > kMinEdgeShare * length)) return std::nullopt;
  for (int j = 0; j < merges; ++j) {
    const auto [a, b] = topology.merges[j];
    if (!MeetsAt120(position[k + j], position[a], position[b], above[k + j], kAngleTolerance))
      return std::nullopt;
  }
  return length;
}

SmallFullTree Assemble(int k, const FullTopology& topology, std::span<const DPOINT> position,
                       double length) {
  SmallFullTree tree;
  tree.length = length;
  const int merges = k - 2;
  if (k == 2) {
    tree.edges = {{0, 1}};
    return tree;
  }
  for (int j = 0; j < merges; ++j) {
    tree.edges.emplace_back(k + j, topology.merges[j][0]);
    tree.edges.emplace_back(k + j, topology.merges[j][1]);
  }
  tree.edges.emplace_back(k + merges - 1, k - 1);
  tree.steinerPoints.assign(position.begin() + k, position.begin() + k + merges);
  return tree;
}

}  // namespace

bool MeetsAt120(DPOINT centre, DPOINT a, DPOINT b, DPOINT c, double tolerance) {
  double sx = 0.0, sy = 0.0;
  for (DPOINT p : {a, b, c}) {
    const double length = Distance(p, centre);
    if (!(length > 0.0)) return false;
    sx += (p.x - centre.x) / length;
    sy += (p.y - centre.y) / length;
  }
  return std::sqrt(sx * sx + sy * sy) <= tolerance;
}

std::vector<FullTopology> FullTopologies(int k) {
  if (k < 2) return {};
  std::vector<int> leaves;
  for (int i = 0; i + 1 < k; ++i) leaves.push_back(i);
  std::vector<FullTopology> topologies;
  for (RootedTree& tree : RootedTrees(leaves, k)) topologies.push_back({std::move(tree.merges)});
  return topologies;
}

std::optional<SmallFullTree> BuildFullSteinerTree(std::span<const DPOINT> terminals,
                                                  const FullTopology& topology,
                                                  unsigned leftSides) {
  std::array<char, 32> sides{};
  const size_t merges = std::min(topology.merges.size(), sides.size());
  for (size_t j = 0; j < merges; ++j) sides[j] = static_cast<char>(leftSides >> j & 1u);
  if (topology.merges.size() > sides.size()) return std::nullopt;
  return BuildFullSteinerTree(terminals, topology, std::span<const char>(sides.data(), merges));
}

std::optional<SmallFullTree> BuildFullSteinerTree(std::span<const DPOINT> terminals,
                                                  const FullTopology& topology,
                                                  std::span<const char> leftSides) {
  const int k = static_cast<int>(terminals.size());
  if (k < 2 || topology.merges.size() != static_cast<size_t>(k - 2) ||
      leftSides.size() != topology.merges.size())
    return std::nullopt;
  Scratch scratch(2 * k - 2);
  const auto length = Construct(terminals, topology, leftSides, scratch);
  if (!length) return std::nullopt;
  return Assemble(k, topology, scratch.position(), *length);
}

std::optional<SmallFullTree> BuildFullSteinerTree(std::span<const DPOINT> terminals,
                                                  const FullTopology& topology) {
  const int k = static_cast<int>(terminals.size());
  const int merges = k - 2;
  if (k < 2 || topology.merges.size() != static_cast<size_t>(merges) || merges > kMaxSideChoices)
    return std::nullopt;
  // The tree of a topology is unique, so the first side assignment that closes gives it. The
  // search starts from each equilateral point away from the root: right at the top merge and
  // mostly right below it.
  std::array<char, kMaxSideChoices> guess{}, flips{}, sides{};
  std::array<DPOINT, 2 * kMaxSideChoices + 2> equilateral;
  std::copy(terminals.begin(), terminals.end(), equilateral.begin());
  for (int j = 0; j < merges; ++j) {
    const auto [a, b] = topology.merges[j];
    const DPOINT chord = Minus(equilateral[b], equilateral[a]);
    guess[j] = Cross(chord, Minus(terminals[k - 1], equilateral[a])) < 0.0;
    equilateral[k + j] = EquilateralPoint(equilateral[a], equilateral[b], guess[j] != 0);
  }
  Scratch scratch(2 * k - 2);
  for (;;) {
    for (int j = 0; j < merges; ++j) sides[j] = guess[j] ^ flips[j];
    const auto length =
        Construct(terminals, topology, std::span<const char>(sides.data(), merges), scratch);
    if (length) return Assemble(k, topology, scratch.position(), *length);
    // The next set of flips, as a binary counter.
    int j = 0;
    while (j < merges && flips[j]) flips[j++] = 0;
    if (j == merges) return std::nullopt;
    flips[j] = 1;
  }
}

std::optional<SmallFullTree> ShortestFullSteinerTree(std::span<const DPOINT> terminals) {
  // The small sizes come up once per candidate: their topologies are listed once.
  static const std::vector<std::vector<FullTopology>> kSmall = [] {
    std::vector<std::vector<FullTopology>> lists;
    for (int k = 0; k <= kCachedTopologySize; ++k) lists.push_back(FullTopologies(k));
    return lists;
  }();
  const int k = static_cast<int>(terminals.size());
  const std::vector<FullTopology> other =
      k > kCachedTopologySize ? FullTopologies(k) : std::vector<FullTopology>{};
  std::optional<SmallFullTree> best;
  for (const FullTopology& topology : k > kCachedTopologySize ? other : kSmall[k]) {
    auto tree = BuildFullSteinerTree(terminals, topology);
    if (tree && (!best || tree->length < best->length)) best = std::move(tree);
  }
  return best;
}
