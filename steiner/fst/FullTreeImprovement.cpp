#include "steiner/fst/FullTreeImprovement.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace {

// Components are rebuilt whole; past this many terminals a rebuild costs more than it gives.
constexpr int kMaxComponentTerminals = 48;
// A component this small whose own topology gives nothing is tried with every full topology.
constexpr int kMaxExhaustiveTerminals = 5;
// A terminal is looked at again after each change at it, up to this many times in all.
constexpr int kVisitsPerTerminal = 6;
constexpr double kAngle120 = 2.0 * std::numbers::pi / 3.0;
// A rebuilt component must save more than this share of its length.
constexpr double kMinSavingShare = 1e-12;

// Coordinates come from floats, so the squares cannot overflow or vanish in double.
double Distance(DPOINT a, DPOINT b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Direction of b seen from a, in (-pi, pi].
double Direction(DPOINT a, DPOINT b) {
  return std::atan2(b.y - a.y, b.x - a.x);
}

// How far counter-clockwise from `from` the direction `to` lies, in [0, 2 pi).
double TurnFrom(double from, double to) {
  double turn = to - from;
  while (turn < 0.0) turn += 2.0 * std::numbers::pi;
  while (turn >= 2.0 * std::numbers::pi) turn -= 2.0 * std::numbers::pi;
  return turn;
}

// A full component: Steiner points reached from one through Steiner points only, and the
// terminals around them.
struct Component {
  std::vector<int> steiner;
  std::vector<int> terminals;
};

class CComponentBuilder {
 public:
  explicit CComponentBuilder(CNetwork& network) : m_net(network) {}

  Component Collect(int start) {
    Component c;
    ++m_stamp;
    m_mark.resize(m_net.position.size(), 0);
    std::vector<int> stack{start};
    m_mark[start] = m_stamp;
    while (!stack.empty()) {
      const int u = stack.back();
      stack.pop_back();
      c.steiner.push_back(u);
      for (int w : m_net.neighbours[u]) {
        if (m_mark[w] == m_stamp) continue;
        m_mark[w] = m_stamp;
        if (m_net.IsTerminal(w))
          c.terminals.push_back(w);
        else
          stack.push_back(w);
      }
    }
    return c;
  }

  // Melzak's construction on the component's topology rooted at `root` (one of its terminals,
  // next to `top`), each equilateral point on the side the present embedding gives it.
  // Returns the tree and, per Steiner point of the tree, its network node.
  std::optional<SmallFullTree> Rebuild(const Component& c, int root, int top,
                                       std::vector<int>& steinerNodes) {
    m_local.clear();
    std::vector<DPOINT> at;
    for (int t : c.terminals)
      if (t != root) {
        m_local.emplace_back(t, static_cast<int>(at.size()));
        at.push_back(m_net.position[t]);
      }
    at.push_back(m_net.position[root]);
    m_k = static_cast<int>(at.size());
    m_topology.merges.clear();
    m_sides.clear();
    steinerNodes.clear();
    Merge(top, root, steinerNodes);
    return BuildFullSteinerTree(at, m_topology, m_sides);
  }

 private:
  int LocalTerminal(int t) const {
    for (auto [node, local] : m_local)
      if (node == t) return local;
    return -1;
  }

  // The node id of `u`'s subtree away from `parent`. With the parent first, the two children
  // come counter-clockwise; the equilateral point of the first towards the second then lies on
  // its right, across the arc from the Steiner point.
  int Merge(int u, int parent, std::vector<int>& steinerNodes) {
    if (m_net.IsTerminal(u)) return LocalTerminal(u);
    int children[2];
    int n = 0;
    for (int w : m_net.neighbours[u])
      if (w != parent) children[n++] = w;
    const DPOINT p = m_net.position[u];
    const double back = Direction(p, m_net.position[parent]);
    if (TurnFrom(back, Direction(p, m_net.position[children[0]])) >
        TurnFrom(back, Direction(p, m_net.position[children[1]])))
      std::swap(children[0], children[1]);
    const int first = Merge(children[0], u, steinerNodes);
    const int second = Merge(children[1], u, steinerNodes);
    m_topology.merges.push_back({first, second});
    m_sides.push_back(0);
    steinerNodes.push_back(u);
    return m_k + static_cast<int>(m_topology.merges.size()) - 1;
  }

  CNetwork& m_net;
  std::vector<int> m_mark;
  int m_stamp = 0;
  std::vector<std::pair<int, int>> m_local;
  int m_k = 0;
  FullTopology m_topology;
  std::vector<char> m_sides;
};

// Gives the component the tree `fst`, whose Steiner point j goes into node nodes[j]. A tree of
// the component's own topology only moves its Steiner points; one of another topology brings
// its own edges, over the component's terminals in their order.
void Place(CNetwork& net, const Component& c, const SmallFullTree& fst,
           const std::vector<int>& nodes, bool rewire) {
  for (size_t j = 0; j < nodes.size(); ++j) net.position[nodes[j]] = fst.steinerPoints[j];
  if (!rewire) return;
  for (int u : c.steiner)
    while (!net.neighbours[u].empty()) net.RemoveEdge(u, net.neighbours[u].back());
  const int k = static_cast<int>(c.terminals.size());
  auto node = [&](int local) { return local < k ? c.terminals[local] : nodes[local - k]; };
  for (auto [a, b] : fst.edges) net.AddEdge(node(a), node(b));
}

// Puts a Steiner point in place of the edges v-a and v-b; keeps it when the component it joins
// comes out valid and shorter.
bool TryInsert(CNetwork& net, CComponentBuilder& builder, int v, int a, int b) {
  const DPOINT pv = net.position[v], pa = net.position[a], pb = net.position[b];
  const double la = Distance(pv, pa), lb = Distance(pv, pb);
  // Near v inside the angle: the cyclic order of edges at a, b and the new point is the one the
  // rebuilt tree will have.
  const double nudge = 1e-3 * std::min(la, lb);
  const DPOINT start = {pv.x + nudge * ((pa.x - pv.x) / la + (pb.x - pv.x) / lb),
                        pv.y + nudge * ((pa.y - pv.y) / la + (pb.y - pv.y) / lb)};
  net.RemoveEdge(v, a);
  net.RemoveEdge(v, b);
  const int s = net.AddSteinerPoint(start);
  net.AddEdge(s, v);
  net.AddEdge(s, a);
  net.AddEdge(s, b);

  const Component c = builder.Collect(s);
  bool kept = false;
  if (static_cast<int>(c.terminals.size()) <= kMaxComponentTerminals) {
    double before = la + lb;
    for (int u : c.steiner)
      for (int w : net.neighbours[u])
        if (u != s && w != s && (net.IsTerminal(w) || u < w))
          before += Distance(net.position[u], net.position[w]);
    std::vector<int> nodes;
    auto fst = builder.Rebuild(c, v, s, nodes);
    auto shorter = [&] { return fst && fst->length < before - kMinSavingShare * before; };
    // A small component whose own topology gives nothing (or too little) may do better with
    // another: a full tree over k terminals has k - 2 Steiner points, as many as it has now.
    bool rewire = false;
    if (!shorter() && static_cast<int>(c.terminals.size()) <= kMaxExhaustiveTerminals) {
      std::vector<DPOINT> at;
      for (int t : c.terminals) at.push_back(net.position[t]);
      fst = ShortestFullSteinerTree(at);
      nodes = c.steiner;
      rewire = true;
    }
    if (shorter()) {
      Place(net, c, *fst, nodes, rewire);
      kept = true;
    }
  }
  if (!kept) {
    net.RemoveEdge(s, v);
    net.RemoveEdge(s, a);
    net.RemoveEdge(s, b);
    net.position.pop_back();
    net.neighbours.pop_back();
    net.AddEdge(v, a);
    net.AddEdge(v, b);
  }
  return kept;
}

// The pairs of edges at v that meet under 120 degrees, narrowest first.
std::vector<std::pair<int, int>> NarrowPairs(const CNetwork& net, int v) {
  std::vector<std::pair<double, int>> around;
  for (int w : net.neighbours[v])
    around.emplace_back(Direction(net.position[v], net.position[w]), w);
  std::sort(around.begin(), around.end());
  std::vector<std::pair<double, std::pair<int, int>>> narrow;
  const size_t n = around.size();
  for (size_t i = 0; i < n && n >= 2; ++i) {
    const auto& [d0, w0] = around[i];
    const auto& [d1, w1] = around[(i + 1) % n];
    const double angle = TurnFrom(d0, d1);
    if (angle < kAngle120) narrow.push_back({angle, {w0, w1}});
  }
  std::sort(narrow.begin(), narrow.end());
  std::vector<std::pair<int, int>> pairs;
  for (const auto& entry : narrow) pairs.push_back(entry.second);
  return pairs;
}

}  // namespace

CNetwork::CNetwork(std::vector<DPOINT> terminalPositions)
    : terminals(static_cast<int>(terminalPositions.size())),
      position(std::move(terminalPositions)),
      neighbours(position.size()) {}

void CNetwork::AddEdge(int a, int b) {
  neighbours[a].push_back(b);
  neighbours[b].push_back(a);
}

void CNetwork::RemoveEdge(int a, int b) {
  std::erase(neighbours[a], b);
  std::erase(neighbours[b], a);
}

int CNetwork::AddSteinerPoint(DPOINT at) {
  position.push_back(at);
  neighbours.emplace_back();
  return static_cast<int>(position.size()) - 1;
}

void CNetwork::AddFullTree(const SmallFullTree& fst, std::span<const int> terminalNodes) {
  const int k = static_cast<int>(terminalNodes.size());
  const int base = static_cast<int>(position.size());
  for (DPOINT p : fst.steinerPoints) AddSteinerPoint(p);
  auto node = [&](int local) { return local < k ? terminalNodes[local] : base + (local - k); };
  for (auto [a, b] : fst.edges) AddEdge(node(a), node(b));
}

std::vector<std::pair<int, int>> CNetwork::Edges() const {
  std::vector<std::pair<int, int>> edges;
  for (int a = 0; a < static_cast<int>(neighbours.size()); ++a)
    for (int b : neighbours[a])
      if (a < b) edges.emplace_back(a, b);
  return edges;
}

bool ImproveNetwork(CNetwork& net, const std::function<bool()>& step) {
  CComponentBuilder builder(net);
  std::deque<int> queue;
  std::vector<int> visits(net.terminals, 0);
  for (int v = 0; v < net.terminals; ++v)
    if (net.neighbours[v].size() >= 2) queue.push_back(v);
  while (!queue.empty()) {
    const int v = queue.front();
    queue.pop_front();
    if (++visits[v] > kVisitsPerTerminal) continue;
    for (auto [a, b] : NarrowPairs(net, v)) {
      if (!step()) return false;
      if (!TryInsert(net, builder, v, a, b)) continue;
      queue.push_back(v);
      for (int w : {a, b})
        if (net.IsTerminal(w)) queue.push_back(w);
      break;
    }
  }
  return true;
}
