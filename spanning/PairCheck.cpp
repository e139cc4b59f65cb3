#include "spanning/PairCheck.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

#include "spanning/DisjointSets.h"
#include "spanning/EdgeTable.h"

namespace {

// An axis-aligned box around some points.
struct CBox {
  float minX, maxX, minY, maxY;

  constexpr CBox(float x0, float x1, float y0, float y1) : minX(x0), maxX(x1), minY(y0), maxY(y1) {}
  explicit CBox(const FPOINT& p) : minX(p.x), maxX(p.x), minY(p.y), maxY(p.y) {}
  void Add(const CBox& other) {
    minX = std::min(minX, other.minX);
    maxX = std::max(maxX, other.maxX);
    minY = std::min(minY, other.minY);
    maxY = std::max(maxY, other.maxY);
  }
  // Computed as SquaredDistance computes it, so by monotone rounding never above the
  // SquaredDistance from p to a point inside.
  double SquaredGap(const FPOINT& p) const {
    const double gx =
        std::max({static_cast<double>(minX) - p.x, p.x - static_cast<double>(maxX), 0.0});
    const double gy =
        std::max({static_cast<double>(minY) - p.y, p.y - static_cast<double>(maxY), 0.0});
    return gx * gx + gy * gy;
  }
};

// The nodes in the order of the tree's merge history: replaying the tree in increasing order and
// appending the second component's list to the first's makes every component of the replay a
// run of consecutive ranks.
std::vector<int> MergeOrder(int count, const std::vector<CTreeEdge>& tree) {
  CDisjointSets roots(count);
  std::vector<int> head(count), tail(count), next(count, -1);
  std::iota(head.begin(), head.end(), 0);
  std::iota(tail.begin(), tail.end(), 0);
  int root = 0;
  for (const CTreeEdge& e : tree) {
    const int first = roots.Find(e.a);
    const int second = roots.Find(e.b);
    next[tail[first]] = head[second];
    tail[first] = tail[second];
    roots.Link(first, second);
    root = first;
  }
  std::vector<int> order;
  order.reserve(count);
  for (int i = head[root]; i >= 0; i = next[i]) order.push_back(i);
  return order;
}

// A static tree of boxes over the nodes in rank order: finds the nodes of a run of ranks that lie
// near a point, skipping whole blocks of ranks whose box is out of reach. Blocks of kBlock ranks
// are its leaves and every inner box covers an aligned power of two of them, so it stays balanced
// whatever the points look like, and the smallest box around a run is found at once.
class CRankBoxes {
 public:
  explicit CRankBoxes(std::vector<FPOINT> byRank) : m_at(std::move(byRank)) {
    const int blocks = (static_cast<int>(m_at.size()) + kBlock - 1) / kBlock;
    m_leaves = 1;
    while (m_leaves < blocks) m_leaves *= 2;
    m_box.assign(2 * static_cast<size_t>(m_leaves), kEmpty);
    for (int t = 0; t < static_cast<int>(m_at.size()); ++t)
      m_box[m_leaves + t / kBlock].Add(CBox(m_at[t]));
    for (int i = m_leaves - 1; i >= 1; --i) {
      m_box[i] = m_box[2 * i];
      m_box[i].Add(m_box[2 * i + 1]);
    }
  }

  // Calls visit(rank) for every rank from `first` to `last` whose node's SquaredDistance to q is
  // at most limit, until visit returns false. Each box and node looked at costs a unit of budget.
  // Returns false when visit stopped the search or the budget ran out.
  template <class Visit>
  bool ForEachWithin(const FPOINT& q, double limit, int first, int last, long long& budget,
                     Visit& visit) const {
    const int firstBlock = first / kBlock;
    const int lastBlock = last / kBlock;
    const int level = std::bit_width(static_cast<unsigned>(firstBlock ^ lastBlock));
    const int node = (m_leaves + firstBlock) >> level;
    const Query query{q, limit, first, last};
    return Search(node, (node << level) - m_leaves, level, query, budget, visit);
  }

  const FPOINT& At(int rank) const { return m_at[rank]; }

 private:
  static constexpr int kBlock = 8;
  static constexpr CBox kEmpty{
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  struct Query {
    const FPOINT& q;
    double limit;
    int first;
    int last;
  };

  // Box `node` covers 2^level blocks from `block` on.
  template <class Visit>
  bool Search(int node, int block, int level, const Query& query, long long& budget,
              Visit& visit) const {
    if (--budget < 0) return false;
    if (m_box[node].SquaredGap(query.q) > query.limit) return true;
    if (level == 0) {
      const int from = std::max(block * kBlock, query.first);
      const int to = std::min(block * kBlock + kBlock - 1, query.last);
      budget -= to - from + 1;
      for (int t = from; t <= to; ++t) {
        if (SquaredDistance(query.q, m_at[t]) <= query.limit && !visit(t)) return false;
      }
      return budget >= 0;
    }
    const int half = 1 << (level - 1);
    const int firstBlock = query.first / kBlock;
    const int lastBlock = query.last / kBlock;
    if (block + half > firstBlock && !Search(2 * node, block, level - 1, query, budget, visit)) {
      return false;
    }
    if (block + half <= lastBlock &&
        !Search(2 * node + 1, block + half, level - 1, query, budget, visit)) {
      return false;
    }
    return true;
  }

  std::vector<FPOINT> m_at;  // node position per rank
  int m_leaves = 1;          // blocks, rounded up to a power of two
  std::vector<CBox> m_box;   // heap order: box i holds boxes 2i and 2i + 1
};

}  // namespace

CDelaunayWalk::CDelaunayWalk(const FPOINT* nodes, int count, const std::vector<int>& first,
                             const std::vector<int>& nextCopy,
                             const std::vector<std::pair<int, int>>& delaunay)
    : m_nodes(nodes),
      m_first(first),
      m_nextCopy(nextCopy),
      m_start(count + 1, 0),
      m_neighbour(2 * delaunay.size()),
      m_seen(count, -1),
      m_queue(count + 1) {
  for (auto [a, b] : delaunay) {
    ++m_start[a + 1];
    ++m_start[b + 1];
  }
  for (int i = 0; i < count; ++i) m_start[i + 1] += m_start[i];
  std::vector<int> fill(m_start.begin(), m_start.end() - 1);
  for (auto [a, b] : delaunay) {
    m_neighbour[fill[a]++] = b;
    m_neighbour[fill[b]++] = a;
  }
}

// The tree is replayed in increasing order. The edge that joins components A and B is the longest
// on the path of every a in A and b in B, so each a of the smaller side looks for the b of the
// other side within that length (and within its own fourth edge), unless B's box is out of reach.
// The Delaunay walk finds them cheaply where few nodes are in reach; where many are (a cluster
// meeting another), the boxes over the merge order look at B's nodes only.
EPairCheck CheckPairsOutsideTree(const FPOINT* nodes, int count, const std::vector<CTreeEdge>& tree,
                                 const std::vector<float>& fourth, CDelaunayWalk& walk,
                                 int walkLocations, long long budget) {
  const std::vector<int> nodeAt = MergeOrder(count, tree);
  std::vector<int> rankOf(count);
  for (int t = 0; t < count; ++t) rankOf[nodeAt[t]] = t;
  std::optional<CRankBoxes> boxes;  // built when a walk first finds a crowd

  // Per component root: its run of ranks and its box.
  CDisjointSets roots(count);
  std::vector<int> first(count), last(count);
  for (int i = 0; i < count; ++i) first[i] = last[i] = rankOf[i];
  std::vector<CBox> box(nodes, nodes + count);

  for (const CTreeEdge& e : tree) {
    const int ra = roots.Find(e.a);
    const int rb = roots.Find(e.b);
    const bool aSmaller = last[ra] - first[ra] <= last[rb] - first[rb];
    const int small = aSmaller ? ra : rb;
    const int large = aSmaller ? rb : ra;
    bool crowded = walkLocations <= 0;  // once a walk of this merge meets a crowd, boxes only
    for (int t = first[small]; t <= last[small]; ++t) {
      const int a = nodeAt[t];
      const FPOINT& p = nodes[a];
      const float reach = std::min(e.length, fourth[a]);
      // A float length at most `reach` comes from a double at most half an ulp above it, or
      // below 2^-149 when it flushes to 0; the walk passes only through nodes nearer than the
      // ones it looks for, whose computed distances may round a few double ulps apart.
      const double limit = static_cast<double>(reach) * (1.0 + 0x1p-20) + 0x1p-140;
      if (box[large].SquaredGap(p) > limit) continue;
      bool violated = false;
      auto check = [&](int b) {
        if (rankOf[b] < first[large] || rankOf[b] > last[large]) return true;
        const float length = static_cast<float>(SquaredDistance(p, nodes[b]));
        if (length > e.length || length > fourth[a] || length > fourth[b]) return true;
        if ((a == e.a && b == e.b) || (a == e.b && b == e.a)) return true;
        violated = true;
        return false;
      };
      if (!crowded) {
        const CDelaunayWalk::EWalk walked =
            walk.ForEachWithin(a, limit, walkLocations, budget, check);
        if (walked == CDelaunayWalk::EWalk::kDone) continue;
        if (walked == CDelaunayWalk::EWalk::kStopped) {
          return violated ? EPairCheck::kPairNotLonger : EPairCheck::kWorkCap;
        }
        crowded = true;
      }
      if (!boxes) {
        std::vector<FPOINT> byRank(count);
        for (int r = 0; r < count; ++r) byRank[r] = nodes[nodeAt[r]];
        boxes.emplace(std::move(byRank));
        budget -= count;
      }
      auto checkRank = [&](int rank) { return check(nodeAt[rank]); };
      if (!boxes->ForEachWithin(p, limit, first[large], last[large], budget, checkRank)) {
        return violated ? EPairCheck::kPairNotLonger : EPairCheck::kWorkCap;
      }
    }
    // The same joins as MergeOrder's, so the runs stay consecutive: ra's run, then rb's.
    roots.Link(ra, rb);
    last[ra] = last[rb];
    box[ra].Add(box[rb]);
  }
  return EPairCheck::kAllLonger;
}
