#include "steiner/exact/SubtourSeparation.h"

#include <algorithm>
#include <limits>
#include <set>

#include "spanning/DisjointSets.h"

namespace {

constexpr double kSupport = 1e-9;
constexpr double kViolation = 1e-6;
constexpr double kWhole = 1e-9;  // a tree this close to 1 counts as whole
// Rows added per round: kMinCuts, or one for every kTerminalsPerCut terminals when that is more.
// In a large field the violated sets of a round lie apart, each row over its own few trees.
constexpr std::size_t kMinCuts = 30;
constexpr int kTerminalsPerCut = 32;

// Maximum flow by Dinic's method over a small graph built per cut.
class MaxFlow {
 public:
  explicit MaxFlow(int nodes) : head_(nodes, -1), level_(nodes), it_(nodes) {}
  void Add(int u, int v, double cap) {
    edges_.push_back({v, head_[u], cap});
    head_[u] = static_cast<int>(edges_.size()) - 1;
    edges_.push_back({u, head_[v], 0.0});
    head_[v] = static_cast<int>(edges_.size()) - 1;
  }
  void Run(int s, int t) {
    // Each phase saturates a blocking flow, at most as many phases as nodes.
    for (std::size_t phase = 0; phase < head_.size() && Levels(s, t); ++phase) {
      it_ = head_;
      while (Push(s, t, std::numeric_limits<double>::infinity()) > kEps) {
      }
    }
  }
  // After Run: the nodes still reachable from s in the residual graph.
  bool SourceSide(int v) const { return level_[v] >= 0; }

 private:
  struct Edge {
    int to, next;
    double cap;
  };
  static constexpr double kEps = 1e-12;
  bool Levels(int s, int t) {
    std::fill(level_.begin(), level_.end(), -1);
    std::vector<int> queue{s};
    level_[s] = 0;
    for (std::size_t i = 0; i < queue.size(); ++i)
      for (int e = head_[queue[i]]; e >= 0; e = edges_[e].next)
        if (edges_[e].cap > kEps && level_[edges_[e].to] < 0) {
          level_[edges_[e].to] = level_[queue[i]] + 1;
          queue.push_back(edges_[e].to);
        }
    return level_[t] >= 0;
  }
  double Push(int u, int t, double f) {
    if (u == t) return f;
    for (int& e = it_[u]; e >= 0; e = edges_[e].next) {
      Edge& ed = edges_[e];
      if (ed.cap <= kEps || level_[ed.to] != level_[u] + 1) continue;
      const double pushed = Push(ed.to, t, std::min(f, ed.cap));
      if (pushed > kEps) {
        ed.cap -= pushed;
        edges_[e ^ 1].cap += pushed;
        return pushed;
      }
    }
    return 0.0;
  }
  std::vector<int> head_, level_, it_;
  std::vector<Edge> edges_;
};

}  // namespace

SubtourSeparation::SubtourSeparation(int terminals, const std::vector<FullSteinerTree>& fsts)
    : n_(terminals),
      fsts_(fsts),
      byTerminal_(terminals),
      inside_(fsts.size(), 0),
      local_(terminals, -1) {
  for (int i = 0; i < static_cast<int>(fsts.size()); ++i)
    for (int t : fsts[i].terminals) byTerminal_[t].push_back(i);
}

std::vector<std::pair<int, double>> SubtourSeparation::Row(const std::vector<int>& set) {
  std::vector<int> touched;
  for (int t : set)
    for (int f : byTerminal_[t])
      if (inside_[f]++ == 0) touched.push_back(f);
  std::vector<std::pair<int, double>> row;
  for (int f : touched) {
    if (inside_[f] >= 2) row.push_back({f, inside_[f] - 1.0});
    inside_[f] = 0;
  }
  return row;
}

SubtourSeparation::SparseRow SubtourSeparation::Sparsest(const std::vector<int>& set) {
  std::vector<int> touched;
  for (int t : set)
    for (int f : byTerminal_[t])
      if (inside_[f]++ == 0) touched.push_back(f);
  std::size_t crossing = 0, within = 0;
  for (int f : touched) {
    crossing += inside_[f] >= 2;
    within += inside_[f] == static_cast<int>(fsts_[f].terminals.size());
  }
  SparseRow row;
  row.atLeast = fsts_.size() - within < crossing;
  if (row.atLeast) {
    row.bound = static_cast<double>(n_) - static_cast<double>(set.size());
    for (std::size_t f = 0; f < fsts_.size(); ++f) {
      const int k = static_cast<int>(fsts_[f].terminals.size());
      if (inside_[f] < k) row.terms.push_back({static_cast<int>(f), k - std::max(1, inside_[f])});
    }
  } else {
    row.bound = static_cast<double>(set.size()) - 1.0;
    for (int f : touched)
      if (inside_[f] >= 2) row.terms.push_back({f, inside_[f] - 1.0});
  }
  for (int f : touched) inside_[f] = 0;
  return row;
}

double SubtourSeparation::Excess(const std::vector<int>& set, const std::vector<double>& x) {
  double lhs = 0.0;
  for (auto [f, c] : Row(set)) lhs += c * x[f];
  return lhs - (static_cast<double>(set.size()) - 1.0);
}

std::vector<std::vector<int>> SubtourSeparation::SupportParts(const std::vector<double>& x,
                                                              double least) const {
  std::vector<int> parent(n_);
  for (int i = 0; i < n_; ++i) parent[i] = i;
  auto find = [&](int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (std::size_t i = 0; i < fsts_.size(); ++i) {
    if (x[i] <= least) continue;
    const int root = find(fsts_[i].terminals[0]);
    for (int t : fsts_[i].terminals) parent[find(t)] = root;
  }
  std::vector<std::vector<int>> parts(n_);
  for (int t = 0; t < n_; ++t) parts[find(t)].push_back(t);
  std::vector<std::vector<int>> out;
  for (auto& part : parts)
    if (part.size() >= 2) out.push_back(std::move(part));
  return out;
}

// The set S through r that maximises sum over t in S of (sum of x over trees through t, - 1),
// less the x of every tree touching S: a closure, found by a minimum cut. S violates its row
// exactly when that value exceeds -1. Adding a terminal that a tree at x = 1 joins to S never
// lowers the value, so the terminals such trees join are taken as one (a group), and a group
// already tried is kept out of the later sets. Once a set is found, groups inside a found set
// are not tried again: one violated set is enough to go on.
void SubtourSeparation::CutsThrough(const std::vector<int>& part, const std::vector<double>& x,
                                    std::vector<std::vector<int>>& out) {
  const int k = static_cast<int>(part.size());
  for (int i = 0; i < k; ++i) local_[part[i]] = i;
  CDisjointSets sets(k);
  std::vector<int> trees;
  for (int t : part)
    for (int f : byTerminal_[t])
      if (x[f] > kSupport && inside_[f]++ == 0) trees.push_back(f);
  for (int f : trees) {
    inside_[f] = 0;
    if (x[f] < 1.0 - kWhole) continue;
    for (int t : fsts_[f].terminals) sets.Join(local_[fsts_[f].terminals[0]], local_[t]);
  }
  std::vector<int> groupOf(k, -1);
  std::vector<std::vector<int>> members;
  for (int i = 0; i < k; ++i) {
    const int root = sets.Find(i);
    if (groupOf[root] < 0) groupOf[root] = static_cast<int>(members.size()), members.emplace_back();
    groupOf[i] = groupOf[root];
    members[groupOf[i]].push_back(part[i]);
  }
  const int g = static_cast<int>(members.size());
  // A group's weight: its terminals' sums less one, less the trees within it, which touch S
  // exactly when the group is in S. The other trees join two or more groups.
  std::vector<double> weight(g, 0.0);
  for (int i = 0; i < k; ++i) {
    weight[groupOf[i]] -= 1.0;
    for (int f : byTerminal_[part[i]]) weight[groupOf[i]] += x[f];
  }
  std::vector<int> joining;
  std::vector<std::vector<int>> groupsOf;
  for (int f : trees) {
    std::vector<int> touched;
    for (int t : fsts_[f].terminals) touched.push_back(groupOf[local_[t]]);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    if (touched.size() == 1) {
      weight[touched[0]] -= x[f];
    } else {
      joining.push_back(f);
      groupsOf.push_back(std::move(touched));
    }
  }
  for (int t : part) local_[t] = -1;
  const int source = g + static_cast<int>(joining.size()), sink = source + 1;
  const double big = 1e9;
  std::set<std::vector<int>> found;
  std::vector<char> covered(g, 0);
  for (int r = 0; r < g; ++r) {
    if (covered[r]) continue;
    MaxFlow flow(sink + 1);
    for (int i = 0; i < g; ++i) {
      if (i == r)
        flow.Add(source, i, big);
      else if (i < r)
        flow.Add(i, sink, big);
      if (weight[i] > 0.0)
        flow.Add(source, i, weight[i]);
      else if (weight[i] < 0.0)
        flow.Add(i, sink, -weight[i]);
    }
    for (std::size_t j = 0; j < joining.size(); ++j) {
      flow.Add(g + static_cast<int>(j), sink, x[joining[j]]);
      for (int i : groupsOf[j]) flow.Add(i, g + static_cast<int>(j), big);
    }
    flow.Run(source, sink);
    std::vector<int> set;
    std::vector<int> chosenGroups;
    for (int i = 0; i < g; ++i)
      if (flow.SourceSide(i)) {
        chosenGroups.push_back(i);
        set.insert(set.end(), members[i].begin(), members[i].end());
      }
    std::sort(set.begin(), set.end());
    if (set.size() < 2 || Excess(set, x) <= kViolation) continue;
    for (int i : chosenGroups) covered[i] = 1;
    for (std::vector<int>& piece : Pieces(set, x))
      if (piece.size() >= 2 && Excess(piece, x) > kViolation && found.insert(piece).second)
        out.push_back(std::move(piece));
  }
}

// The value of S, its row's excess less one, adds up over the pieces that no tree of the
// support joins (a tree meets one piece at most in two or more terminals), so a violated set
// has a violated piece; the pieces are smaller and sparser rows.
std::vector<std::vector<int>> SubtourSeparation::Pieces(const std::vector<int>& set,
                                                        const std::vector<double>& x) {
  const int k = static_cast<int>(set.size());
  for (int i = 0; i < k; ++i) local_[set[i]] = i;
  CDisjointSets sets(k);
  for (int i = 0; i < k; ++i)
    for (int f : byTerminal_[set[i]]) {
      if (x[f] <= kSupport) continue;
      for (int t : fsts_[f].terminals)
        if (local_[t] >= 0) sets.Join(i, local_[t]);
    }
  std::vector<std::vector<int>> byRoot(k);
  for (int i = 0; i < k; ++i) byRoot[sets.Find(i)].push_back(set[i]);
  for (int t : set) local_[t] = -1;
  std::vector<std::vector<int>> pieces;
  for (auto& piece : byRoot)
    if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// The row of V \ T less the equation, over the trees that touch T: each tree within T counts its
// pairs, each other tree its terminals in T. Its excess is |T| less that, as T's outside is less
// attached to T than a tree needs; with the equation's own excess `pairs` added it is the
// excess of the row of V \ T itself.
double SubtourSeparation::ComplementExcess(const std::vector<int>& set,
                                           const std::vector<double>& x) {
  std::vector<int> touched;
  for (int t : set)
    for (int f : byTerminal_[t])
      if (inside_[f]++ == 0) touched.push_back(f);
  double attached = 0.0;
  for (int f : touched) {
    const int k = static_cast<int>(fsts_[f].terminals.size());
    attached += (inside_[f] == k ? k - 1 : inside_[f]) * x[f];
    inside_[f] = 0;
  }
  return static_cast<double>(set.size()) - attached;
}

std::vector<std::vector<int>> SubtourSeparation::Violated(const std::vector<double>& x,
                                                          bool exact) {
  struct Found {
    std::vector<int> set;  // or, when `outside`, the terminals the set leaves out
    bool outside;
    double excess;
  };
  std::vector<Found> found;
  std::set<std::pair<bool, std::vector<int>>> seen;
  auto take = [&](const std::vector<int>& set, bool outside, double excess) {
    if (excess > kViolation && seen.insert({outside, set}).second)
      found.push_back({set, outside, excess});
  };
  const std::vector<std::vector<int>> parts = SupportParts(x, kSupport);
  for (const auto& part : parts) take(part, false, Excess(part, x));
  if (exact) {
    // How far the trees' pairs exceed n - 1 (zero in a solution of the relaxation, but for its
    // tolerance).
    double pairs = 1.0 - n_;
    for (std::size_t f = 0; f < fsts_.size(); ++f)
      pairs += (fsts_[f].terminals.size() - 1.0) * x[f];
    // The parts joined by the heavier trees alone: smaller sets, often violated too, found as
    // cheaply. And each part's outside: where the relaxation leaves a part too loosely attached
    // to the rest, the row of all but the part is violated, and in its sparse form it is over
    // the trees at the part only. Many such places lie apart in a large field, where the large
    // sets made of all of them at once would fix only one a round.
    for (double least : {kSupport, 0.25, 0.5, 0.75, 1.0 - 1e-6}) {
      const std::vector<std::vector<int>> level =
          least == kSupport ? parts : SupportParts(x, least);
      for (const std::vector<int>& part : level) {
        if (least != kSupport) take(part, false, Excess(part, x));
        if (2 * part.size() <= static_cast<std::size_t>(n_))
          take(part, true, ComplementExcess(part, x) + std::min(0.0, pairs));
      }
    }
  }
  if (found.empty() && exact) {
    std::vector<std::vector<int>> cuts;
    for (const auto& part : parts) CutsThrough(part, x, cuts);
    for (const std::vector<int>& set : cuts) take(set, false, Excess(set, x));
  }
  // Dense rows slow every later solve: keep the most violated for the terminals their rows are
  // over (a set's own, or those it leaves out).
  std::vector<std::pair<double, std::size_t>> rank;
  for (std::size_t i = 0; i < found.size(); ++i)
    rank.push_back({-found[i].excess / static_cast<double>(found[i].set.size()), i});
  const std::size_t most = std::max(kMinCuts, static_cast<std::size_t>(n_ / kTerminalsPerCut));
  if (found.size() > most) {
    std::sort(rank.begin(), rank.end());
    rank.resize(most);
  }
  std::vector<std::vector<int>> out;
  for (auto [key, i] : rank) {
    if (!found[i].outside) {
      out.push_back(std::move(found[i].set));
      continue;
    }
    for (int t : found[i].set) local_[t] = 0;
    std::vector<int>& set = out.emplace_back();
    for (int t = 0; t < n_; ++t)
      if (local_[t] < 0) set.push_back(t);
    for (int t : found[i].set) local_[t] = -1;
  }
  return out;
}
