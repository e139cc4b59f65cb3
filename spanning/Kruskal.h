#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/Progress.h"
#include "spanning/EdgeTable.h"
#include "spanning/Slots.h"

// The four-slot tables a Kruskal pass fills: node i's neighbours in adjacency[4i...4i + 3] in
// the order their edges are accepted, degree[i] of them. They start empty (-1, 0).
struct CSlotTables {
  std::int16_t* adjacency;
  std::int8_t* degree;
};

// What a pass has taken so far.
struct CKruskalTally {
  float total = 0.0f;  // square roots of the accepted lengths, rounded to float at every step
  int edges = 0;
};

// The result of a pass in its own storage: the four-slot tables and the tally.
struct CSpanningNetwork : CKruskalTally {
  std::vector<std::int16_t> adjacency;
  std::vector<std::int8_t> degree;  // used slots per node

  // Empty tables for `count` nodes and a zero tally.
  void Reset(int count) {
    adjacency.assign(4 * static_cast<size_t>(count), static_cast<std::int16_t>(kNoNode));
    degree.assign(count, 0);
    static_cast<CKruskalTally&>(*this) = CKruskalTally{};
  }
  CSlotTables Slots() { return {adjacency.data(), degree.data()}; }
};

// The accept step of every Kruskal pass (the table method, the replayed method and the fast
// path's candidates): the edge i-j is taken unless an end already holds four neighbours or the
// edge closes a cycle. The slot test comes first, so no slot outside a node's own four is written
// and `components` never records a join that has no edge. `components.Join(i, j)` joins the two
// components and returns false when they are one already.
template <class Components>
bool OfferEdge(CSlotTables tables, CKruskalTally& tally, Components& components, int i, int j,
               float length) {
  if (tables.degree[i] >= kMaxSlots || tables.degree[j] >= kMaxSlots) return false;
  if (!components.Join(i, j)) return false;
  tables.adjacency[4 * i + tables.degree[i]] = static_cast<std::int16_t>(j);
  tables.adjacency[4 * j + tables.degree[j]] = static_cast<std::int16_t>(i);
  ++tables.degree[i];
  ++tables.degree[j];
  tally.total =
      static_cast<float>(static_cast<double>(tally.total) + std::sqrt(static_cast<double>(length)));
  ++tally.edges;
  return true;
}

// Entries a pass examines between two looks at the user's cancel, less one.
constexpr int kCancelStride = 1023;

// The pass over the first `entries` entries of an ordered candidate table of `nodes` nodes. Once
// nodes - 1 edges are taken every node lies in one component, so every later entry would be
// refused without a write: the pass stops there and its result is the whole table's.
template <class Components>
void KruskalOverTable(const float* length, const std::uint32_t* key, int entries, int nodes,
                      Components& components, CSlotTables tables, CKruskalTally& tally) {
  for (int e = 0; e < entries && tally.edges < nodes - 1; ++e) {
    if ((e & kCancelStride) == 0) fw::CheckCancel();
    OfferEdge(tables, tally, components, KeyFirst(key[e]), KeySecond(key[e]), length[e]);
  }
}
