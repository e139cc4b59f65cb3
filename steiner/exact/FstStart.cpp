#include "steiner/exact/FstStart.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "spanning/DisjointSets.h"

namespace {

constexpr double kInSupport = 1e-9;

// The terminal sets of the tree's full components: split at its terminals, each set of Steiner
// points joined by edges with the terminals next to them, and each edge between two terminals.
std::vector<std::vector<int>> FullComponents(const SteinerTree& tree,
                                             const std::vector<int>& terminalOf) {
  const int n = static_cast<int>(terminalOf.size());
  const int nodes = n + static_cast<int>(tree.steinerPoints.size());
  std::vector<std::vector<int>> next(nodes);
  std::vector<std::vector<int>> components;
  for (auto [a, b] : tree.edges) {
    if (a < 0 || b < 0 || a >= nodes || b >= nodes) return {};
    next[a].push_back(b);
    next[b].push_back(a);
    if (a < n && b < n && terminalOf[a] != terminalOf[b])
      components.push_back({terminalOf[a], terminalOf[b]});
  }
  std::vector<char> seen(nodes, 0);
  for (int s = n; s < nodes; ++s) {
    if (seen[s]) continue;
    std::vector<int> terminals, stack{s};
    seen[s] = 1;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      for (int w : next[v]) {
        if (w < n) {
          terminals.push_back(terminalOf[w]);
        } else if (!seen[w]) {
          seen[w] = 1;
          stack.push_back(w);
        }
      }
    }
    std::sort(terminals.begin(), terminals.end());
    terminals.erase(std::unique(terminals.begin(), terminals.end()), terminals.end());
    components.push_back(std::move(terminals));
  }
  return components;
}

// A tree is taken when its terminals lie in separate parts so far: no cycle forms.
bool TakeIfAcyclic(CDisjointSets& sets, const std::vector<int>& terminals) {
  std::vector<int> roots;
  for (int t : terminals) roots.push_back(sets.Find(t));
  std::sort(roots.begin(), roots.end());
  if (std::adjacent_find(roots.begin(), roots.end()) != roots.end()) return false;
  for (int t : terminals) sets.Join(terminals[0], t);
  return true;
}

}  // namespace

std::vector<int> StartFromTree(const SteinerTree& tree, const std::vector<int>& terminalOf,
                               int distinct, const std::vector<FullSteinerTree>& fsts) {
  std::map<std::vector<int>, int> shortest;
  for (int f = 0; f < static_cast<int>(fsts.size()); ++f) {
    auto [it, added] = shortest.try_emplace(fsts[f].terminals, f);
    if (!added && fsts[f].length < fsts[it->second].length) it->second = f;
  }
  CDisjointSets sets(distinct);
  std::vector<int> chosen;
  auto take = [&](int f) {
    if (TakeIfAcyclic(sets, fsts[f].terminals)) chosen.push_back(f);
  };
  for (const std::vector<int>& terminals : FullComponents(tree, terminalOf)) {
    const auto it = shortest.find(terminals);
    if (it != shortest.end()) take(it->second);
  }
  const int edges = std::min(distinct - 1, static_cast<int>(fsts.size()));
  std::vector<int> order(edges);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return fsts[a].length < fsts[b].length; });
  for (int f : order) take(f);
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

std::vector<int> RoundToTree(int terminals, const std::vector<FullSteinerTree>& fsts,
                             const std::vector<double>& x) {
  const int m = static_cast<int>(fsts.size());
  auto perPair = [&](int f) {
    return fsts[f].length / (static_cast<double>(fsts[f].terminals.size()) - 1.0);
  };
  std::vector<int> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const bool inA = x[a] > kInSupport, inB = x[b] > kInSupport;
    if (inA != inB) return inA;
    if (inA && x[a] != x[b]) return x[a] > x[b];
    if (perPair(a) != perPair(b)) return perPair(a) < perPair(b);
    return a < b;
  });
  CDisjointSets sets(terminals);
  std::vector<int> chosen;
  int joined = 0;
  for (int f : order) {
    if (joined == terminals - 1) break;
    if (!TakeIfAcyclic(sets, fsts[f].terminals)) continue;
    chosen.push_back(f);
    joined += static_cast<int>(fsts[f].terminals.size()) - 1;
  }
  if (joined != terminals - 1) return {};
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}
