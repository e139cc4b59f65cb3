#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

// Bottleneck distances in a spanning tree: the longest tree edge between two nodes.
//
// Kruskal's merges, each joining two runs of nodes end to end, leave the nodes in one row in
// which the edge that joined two neighbours sits in the gap between them; the longest edge
// between two nodes is then the longest gap between their places (the gaps between them are
// the merges below their last common one), a range maximum found in a sparse table.
class CSpanningBottleneck {
 public:
  // `edges` span nodes 0 to nodes - 1 and come in Kruskal's order, shortest first, with their
  // lengths in `lengths`.
  CSpanningBottleneck(int nodes, const std::vector<std::pair<int, int>>& edges,
                      const std::vector<double>& lengths);

  // The longest tree edge between nodes a and b; 0 when they are one node.
  double Bottleneck(int a, int b) const { return BetweenPlaces(m_place[a], m_place[b]); }
  // The same between two places of the row (Place): for many queries among a few nodes.
  int Place(int a) const { return m_place[a]; }
  double BetweenPlaces(std::size_t i, std::size_t j) const {
    if (i > j) std::swap(i, j);
    if (i == j) return 0.0;
    // The gaps i to j - 1, as two runs of a power of two that overlap.
    const int level = std::bit_width(j - i) - 1;
    const std::size_t row = static_cast<std::size_t>(level) * m_width;
    return std::max(m_table[row + i], m_table[row + j - (std::size_t{1} << level)]);
  }

 private:
  std::vector<int> m_place;
  std::size_t m_width = 0;
  std::vector<double> m_table;  // level k holds the largest of 2^k gaps from each place
};
